// One full refresh as the Update button runs it: the redirector and the contents page from the
// loopback server, then the rebuild of a grouped (sub-level 2) folder from an item list of
// 20,000 or 40,000 records with its template, the exclusion and alert steps and the read-state
// restore against the tree of the refresh before (half of it read, a "Saved" folder of the
// user's own). For scale, pugixml parses the same item list text.
//
// Goals: 20,000 records in under 300 ms, and at most 4 times pugixml's parse of that list;
// 40,000 records at most 2.3 times as long as 20,000; a refresh of an unchanged feed moves at
// most 1% of the bytes of the first. The last two benchmarks give both ratios
// from runs taken in turns, which a busy machine disturbs far less than ratios of separate runs.
#include <chrono>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/support/QuietMonitor.h"
#include "bench/support/RecordFeed.h"
#include "support/LoopbackServer.h"

namespace {

// The feed on a loopback server and a monitor whose tree holds the refresh before.
class RefreshFixture {
public:
    // With bStatic the server sends validators and compresses, as a static file server does.
    explicit RefreshFixture(int records, bool bStatic = false) {
        m_itemList = recordfeed::MakeItemList(records);
        m_monitor.m_strContentsUrl = recordfeed::Serve(m_server, m_itemList, {bStatic});
        m_monitor.m_alertKeywords = {"kernel", "ssh"};
        m_monitor.m_excludeKeywords = {"beta"};
        Refresh();
        MarkHalfRead();
        AddSavedItems();
    }

    void Refresh() {
        m_monitor.OnUpdate();
        if (m_monitor.m_messages != 0)
            throw std::runtime_error("the refresh showed a message: " + m_monitor.m_lastMessage);
    }

    const std::string& ItemList() const { return m_itemList; }
    // What the last refresh's downloads moved, headers included.
    double BytesMoved() const { return static_cast<double>(m_monitor.Transfers().BytesMoved()); }
    int TreeCount() const { return m_monitor.m_tree.GetCount(); }

private:
    // Every other advisory has been read, as the user left them.
    void MarkHalfRead() {
        CItemTree& tree = m_monitor.m_tree;
        HTREEITEM folder = tree.GetChildItem(TVI_ROOT);
        folder = tree.GetNextSiblingItem(folder);  // "Advisories"
        int n = 0;
        for (HTREEITEM group = tree.GetChildItem(folder); group;
             group = tree.GetNextSiblingItem(group))
            for (HTREEITEM item = tree.GetChildItem(group); item;
                 item = tree.GetNextSiblingItem(item))
                if (n++ % 2 == 0)
                    tree.SetItemStatus(item, StatusRead, StatusRead, false, 0);
    }

    // The user keeps a few advisories in the "Saved" folder.
    void AddSavedItems() {
        CItemTree& tree = m_monitor.m_tree;
        HTREEITEM saved = tree.GetDropFolder();
        HTREEITEM group = tree.GetChildItem(tree.GetNextSiblingItem(tree.GetChildItem(TVI_ROOT)));
        HTREEITEM item = tree.GetChildItem(group);
        for (int i = 0; i < 25 && item; ++i, item = tree.GetNextSiblingItem(item))
            tree.CopyItem(saved, item);
    }

    TemporaryWorkingDirectory m_workingDirectory;  // first: the monitor notes where it starts
    LoopbackServer m_server;
    QuietMonitor m_monitor;
    std::string m_itemList;
};

void BM_Refresh(benchmark::State& state) {
    RefreshFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        fixture.Refresh();
    state.counters["items"] = fixture.TreeCount();
    state.counters["list_MB"] = static_cast<double>(fixture.ItemList().size()) / (1 << 20);
}
BENCHMARK(BM_Refresh)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A refresh of a feed that has not changed since the one before, served as a static file
// server serves it (ETag, gzip): the server answers 304 and the kept copies are used.
// "second_per_first" is what it moves over what the first refresh of the feed moved (goal: at
// most 1%); "uncompressed_MB" is what the first would have moved without compression.
void BM_UnchangedRefreshBytes(benchmark::State& state) {
    RefreshFixture fixture(static_cast<int>(state.range(0)), true);
    const double first = fixture.BytesMoved();
    double second = 0;
    for (auto _ : state) {
        fixture.Refresh();
        second = fixture.BytesMoved();
    }
    state.counters["uncompressed_MB"] = static_cast<double>(fixture.ItemList().size()) / 1e6;
    state.counters["first_MB"] = first / 1e6;
    state.counters["second_KB"] = second / 1e3;
    state.counters["second_per_first"] = second / first;
}
BENCHMARK(BM_UnchangedRefreshBytes)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PugixmlParse(benchmark::State& state) {
    const std::string list = recordfeed::MakeItemList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(list.data(), list.size()));
    }
}
BENCHMARK(BM_PugixmlParse)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long `work` takes, in seconds.
template <typename Work>
double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The benchmarks above in turns, iteration by iteration, so that both sides of a goal meet
// the same load on a shared machine. "refresh_per_parse" is the refresh of 20,000 records
// over pugixml's parse of their list, each parse timed the second time it runs, with the list
// as warm in the caches as in BM_PugixmlParse.
void BM_RefreshPerParse(benchmark::State& state) {
    RefreshFixture fixture(static_cast<int>(state.range(0)));
    const auto parse = [&fixture] {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(fixture.ItemList().data(), fixture.ItemList().size()));
    };
    double refreshSeconds = 0;
    double parseSeconds = 0;
    for (auto _ : state) {
        refreshSeconds += Seconds([&fixture] { fixture.Refresh(); });
        parse();
        parseSeconds += Seconds(parse);
    }
    state.counters["refresh_per_parse"] = refreshSeconds / parseSeconds;
}
BENCHMARK(BM_RefreshPerParse)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// "double_per_single": a refresh of 40,000 records over one of 20,000.
void BM_DoubleRefreshPerRefresh(benchmark::State& state) {
    RefreshFixture single(20000);
    RefreshFixture twice(40000);
    double singleSeconds = 0;
    double twiceSeconds = 0;
    for (auto _ : state) {
        singleSeconds += Seconds([&single] { single.Refresh(); });
        twiceSeconds += Seconds([&twice] { twice.Refresh(); });
    }
    state.counters["double_per_single"] = twiceSeconds / singleSeconds;
}
BENCHMARK(BM_DoubleRefreshPerRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
