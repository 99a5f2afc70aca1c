// The rebuild of a 20,000-advisory feed with the tree pane attached, as the Update button runs
// it in the window: the download, the tree rebuild, and the view following the new tree and
// painting it once. The view must follow a rebuild with one model reset, never row by row:
// the counters "resets" and "row_inserts" show what it heard per refresh.
//
// Runs without a display on Qt's offscreen platform. Goal: the attached view (second argument
// 1) adds at most a quarter to the rebuild alone (second argument 0).
#include <QAbstractItemModel>
#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/AdvisoryFeed.h"
#include "bench/support/QuietMonitor.h"
#include "support/LoopbackServer.h"
#include "ui/ItemTreeView.h"

namespace {

const char* const kGroups[] = {"Linux",     "Windows",          "macOS", "Network devices",
                               "Databases", "Web applications", "Mail",  "Printers"};
const char* const kWhat[] = {"remote code execution", "information disclosure", "denial of service",
                             "privilege escalation", "spoofing"};

// A grouped item list: one <Advisory> per record with its group and its title.
std::string MakeAdvisories(int records) {
    DeterministicChoices choose(1245);
    std::string text = "<?xml version=\"1.0\"?>\n<List>\n";
    char title[96];
    for (int i = 0; i < records; ++i) {
        std::snprintf(title, sizeof title, "ADV-%06d %s", i, choose.Pick(kWhat));
        text += "<Advisory><Group>";
        text += choose.Pick(kGroups);
        text += "</Group><Title>";
        text += title;
        text += "</Title></Advisory>\n";
    }
    return text + "</List>\n";
}

void BM_WindowRebuild(benchmark::State& state) {
    TemporaryWorkingDirectory workingDirectory;  // first: the monitor notes where it starts
    LoopbackServer server;
    server.Add("/data.html", {"ContentsPage=" + server.Url("/contents.xml") + "<"});
    server.Add("/contents.xml",
               {"<?xml "
                "version=\"1.0\"?>\n<ContentsPage>\n<Default>start.html</"
                "Default>\n<RootFolder><Name>Advisories</Name><SubLevels>2</SubLevels>"
                "<LoadURL>" +
                server.Url("/list.xml") +
                "</LoadURL><ItemRoot>Advisory</ItemRoot><Default>list.html</Default>"
                "<ItemName>Title</ItemName>"
                "<GroupBy>Group</GroupBy><TemplateURL>" +
                server.Url("/template.html") + "</TemplateURL></RootFolder>\n</ContentsPage>\n"});
    server.Add("/list.xml", {MakeAdvisories(static_cast<int>(state.range(0))), "text/xml"});
    server.Add("/template.html", {"<h1>%Title%</h1>"});

    QuietMonitor monitor;
    monitor.m_strContentsUrl = server.Url("/data.html");
    // The second argument attaches the view; without it the figure is the rebuild alone.
    std::unique_ptr<ItemTreeView> view;
    int resets = 0;
    int inserts = 0;
    if (state.range(1) != 0) {
        view = std::make_unique<ItemTreeView>(monitor.m_tree);
        view->resize(300, 600);
        view->show();
        QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    }
    monitor.OnUpdate();  // the tree of the refresh before
    if (view)
        view->expandAll();
    QApplication::processEvents();

    resets = inserts = 0;
    for (auto _ : state) {
        monitor.OnUpdate();
        if (view)
            view->repaint();
        QApplication::processEvents();
    }
    if (monitor.m_messages != 0)
        state.SkipWithError(("the refresh showed a message: " + monitor.m_lastMessage).c_str());
    state.counters["items"] = monitor.m_tree.GetCount();
    state.counters["resets"] = benchmark::Counter(resets, benchmark::Counter::kAvgIterations);
    state.counters["row_inserts"] = benchmark::Counter(inserts, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowRebuild)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
