// The tree file at exit and start, and the read-state restore that follows every rebuild.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tree/ItemTree.h"
#include "tree/TreeFile.h"

namespace {

namespace fs = std::filesystem;

// `count` leaf items in folders of `perFolder`, under top-level folders of 20 such folders,
// all unread, each with an address as its data.
void BuildTree(CItemTree& tree, int count, int perFolder) {
    HTREEITEM top = nullptr;
    HTREEITEM folder = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % perFolder == 0) {
            if ((i / perFolder) % 20 == 0)
                top = tree.InsertItem("Bulletins " + std::to_string(i / perFolder / 20), 1, 1);
            folder = tree.InsertItem("Group " + std::to_string(i / perFolder), 1, 1, top);
        }
        const HTREEITEM item =
            tree.InsertItem("Advisory " + std::to_string(i) + " for the Gateway", 1, 1, folder);
        tree.SetItemData(
            item, "https://advisories.example/monitor/bulletins/" + std::to_string(i) + ".html");
    }
}

fs::path BenchFile() {
    return fs::temp_directory_path() / "sentinex-bench-tree.dat";
}

void BM_SaveTree(benchmark::State& state) {
    CItemTree tree;
    BuildTree(tree, static_cast<int>(state.range(0)), 100);
    for (auto _ : state) {
        std::vector<std::string> lines;
        tree.WriteItemLines(lines, TVI_ROOT);
        std::string error;
        if (!treefile::SaveLines(BenchFile().string(), lines, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(BenchFile()));
    state.SetItemsProcessed(state.iterations() * tree.GetCount());
}
BENCHMARK(BM_SaveTree)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadTree(benchmark::State& state) {
    {
        CItemTree tree;
        BuildTree(tree, static_cast<int>(state.range(0)), 100);
        tree.SetFileName(BenchFile().string());
        tree.OnDestroy();
    }
    int count = 0;
    for (auto _ : state) {
        CItemTree tree;
        tree.SetFileName(BenchFile().string());
        tree.OnAttach();
        count = tree.GetCount();
        state.PauseTiming();  // freeing the tree is not part of the load
        tree.DeleteAllItems();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    fs::remove(BenchFile());
}
BENCHMARK(BM_LoadTree)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a rebuild does after the new tree stands: every old line is looked up by its key, and
// the items read before are marked read again. Every other item was read.
void RestoreReadState(benchmark::State& state, int perFolder) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> oldLines;
    {
        CItemTree before;
        BuildTree(before, count, perFolder);
        int i = 0;
        before.ForEachItemWithPath(before.GetRootItem(), [&](HTREEITEM item, std::string_view) {
            if (!before.ItemHasChildren(item) && i++ % 2 == 0)
                before.SetItemStatus(item, 0, 0, false, 0);
        });
        before.WriteItemLines(oldLines, TVI_ROOT);
    }
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<CItemTree>();
        BuildTree(*tree, count, perFolder);
        state.ResumeTiming();
        found = 0;
        for (const std::string& line : oldLines) {
            const ItemLine old = CItemTree::ParseItemLine(line);
            const HTREEITEM item = tree->FindItemByKey(old.path + '\t' + old.data, TVI_ROOT);
            if (item)
                ++found;
            if (item && old.image == 0)
                tree->SetItemStatus(item, 0, 0, false, 0);
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["found"] = found;
    state.SetComplexityN(count);
}

// The tree sizes the restore runs at, to show that its time grows in proportion.
void RestoreSizes(benchmark::internal::Benchmark* registration) {
    registration->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000);
    registration->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_RestoreReadState(benchmark::State& state) {
    RestoreReadState(state, 100);
}
BENCHMARK(BM_RestoreReadState)->Apply(RestoreSizes);

// One folder holding every item: the ancestor recomputation must not walk the folder each time.
void BM_RestoreReadStateFlat(benchmark::State& state) {
    RestoreReadState(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RestoreReadStateFlat)->Apply(RestoreSizes);

}  // namespace

BENCHMARK_MAIN();
