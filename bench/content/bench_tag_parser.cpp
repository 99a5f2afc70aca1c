// Parses a large item list (about 50 MB, 200,000 records) with CTagDocument::Parse and with
// pugixml on the same text. Google Benchmark prints the throughput of each.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench/support/AdvisoryFeed.h"
#include "content/TagDocument.h"

namespace {

#ifdef __GLIBC__
// pugixml takes its memory from malloc. glibc maps large blocks afresh and unmaps them when
// freed, unless earlier large frees have raised its thresholds, so pugixml's figure (fresh
// pages faulted in on every iteration or not) would depend on which benchmarks ran before it.
// Fixed thresholds give it warm memory in any order.
const bool kMallocThresholdsFixed = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();
#endif

constexpr int kRecords = 200000;
constexpr int kFieldsPerRecord = 5;

// An item list as the server publishes it: a prolog, then one record per advisory with its
// name, address, group field, severity and date, indented and on separate lines.
std::string MakeItemList() {
    static const char* const kProducts[] = {"Linux Kernel", "Windows Server", "Mail Gateway",
                                            "Web Server",   "Database",       "VPN Client",
                                            "Office Suite", "Print Spooler"};
    static const char* const kFlaws[] = {
        "Buffer overrun", "Integer overflow",  "Cross-site scripting", "Privilege escalation",
        "Use after free", "Denial of service", "Path traversal",       "Information disclosure"};
    static const char* const kSeverities[] = {"Critical", "Important", "Moderate", "Low"};

    DeterministicChoices choose(20260314);
    std::string text = "<?xml version=\"1.0\"?>\n<ItemList>\n";
    text.reserve(56u << 20);
    for (int i = 0; i < kRecords; ++i) {
        const AdvisoryStamp stamp(choose, "SB", i);
        const char* product = choose.Pick(kProducts);
        text += "  <Item>\n";
        AppendField(text, "Name", {stamp.id, ": ", choose.Pick(kFlaws), " in ", product});
        AppendField(text, "URL", {"https://advisories.example.com/bulletins/", stamp.id, ".html"});
        AppendField(text, "Product", {product});
        AppendField(text, "Severity", {choose.Pick(kSeverities)});
        AppendField(text, "Date", {stamp.date});
        text += "  </Item>\n";
    }
    text += "</ItemList>\n";
    return text;
}

const std::string& ItemList() {
    static const std::string text = MakeItemList();
    return text;
}

constexpr int kElements = 1 + kRecords * (1 + kFieldsPerRecord);

void BM_TagDocumentParse(benchmark::State& state) {
    CTagDocument doc;
    doc.m_strText = ItemList();
    for (auto _ : state) {
        doc.Parse();  // also frees the previous iteration's tree, as every Parse does
        benchmark::DoNotOptimize(doc.m_root.m_children.data());
    }
    if (doc.CountNodes() != kElements)
        state.SkipWithError("CTagDocument built the wrong number of elements");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.m_strText.size()));
}
BENCHMARK(BM_TagDocumentParse)->Unit(benchmark::kMillisecond);

// The same without freeing the previous tree, which happens untimed: shows what the building
// of the tree alone costs.
void BM_TagDocumentParseIntoEmpty(benchmark::State& state) {
    CTagDocument doc;
    doc.m_strText = ItemList();
    for (auto _ : state) {
        state.PauseTiming();
        doc.m_root.Clear();
        state.ResumeTiming();
        doc.Parse();
        benchmark::DoNotOptimize(doc.m_root.m_children.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.m_strText.size()));
}
BENCHMARK(BM_TagDocumentParseIntoEmpty)->Unit(benchmark::kMillisecond);

int CountElements(pugi::xml_node root) {
    struct Counter : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node& node) override {
            count += node.type() == pugi::node_element;
            return true;
        }
        int count = 0;
    } counter;
    root.traverse(counter);
    return counter.count;
}

void BM_PugixmlLoadBuffer(benchmark::State& state) {
    const std::string& text = ItemList();
    pugi::xml_document doc;
    for (auto _ : state) {
        const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(result.status);
    }
    if (CountElements(doc) != kElements)
        state.SkipWithError("pugixml built the wrong number of elements");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PugixmlLoadBuffer)->Unit(benchmark::kMillisecond);

// In-place parsing writes into the buffer, so each iteration parses a fresh (untimed) copy.
void BM_PugixmlLoadBufferInplace(benchmark::State& state) {
    const std::string& text = ItemList();
    std::vector<char> buffer(text.size());
    pugi::xml_document doc;
    for (auto _ : state) {
        state.PauseTiming();
        buffer.assign(text.begin(), text.end());
        state.ResumeTiming();
        const pugi::xml_parse_result result = doc.load_buffer_inplace(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(result.status);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PugixmlLoadBufferInplace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
