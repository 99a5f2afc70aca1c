// How the main window answers while the network is slow. Runs under Xvfb (xvfb-run), with
// the loopback server for every download.
//
// BM_UpdateEventLoopGap: the longest time the window's thread leaves its event loop unserved
// during an Update of a 40,000-record feed that arrives at 2 MB/s, the user's place (two
// folders open, an item selected) to be kept. A timer firing every millisecond inside the
// process is the probe: "max_gap_ms" is the longest wait between two of its calls, from the
// click to the end of the Update, the parse and the rebuild of the list included. Goal: at most
// 50 ms. "after_max_gap_ms" is the same from the end of the Update until the changed tree has
// been written to "Sentinex.dat" a few seconds later, as the window's timer does it; same goal.
//
// BM_StartUpWithSilentServer: the time from starting the Sentinex program to its main window
// on the screen, with a server that takes the connection and never answers. Goal: at most
// 2.5 s.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/support/QuietMonitor.h"
#include "bench/support/RecordFeed.h"
#include "support/LoopbackServer.h"
#include "support/SilentServer.h"
#include "ui/ItemTreeModel.h"
#include "ui/ItemTreeView.h"
#include "ui/MonitorDlg.h"

namespace {

// The main window with its message boxes counted instead of shown.
class BenchDlg : public CMonitorDlg {
public:
    void ShowMessageBox(const std::string& text, const std::string&, MessageIcon) override {
        ++m_messages;
        m_lastMessage = text;
    }
    void PlaySound() override {}

    int m_messages = 0;
    std::string m_lastMessage;
};

// Processes events until `done` holds or `seconds` have passed.
bool WaitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A timer that fires every millisecond and notes the longest wait between two of its calls.
class EventLoopProbe : public QObject {
public:
    EventLoopProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { Note(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    // The longest wait so far, the one up to now included, in milliseconds.
    double LongestGapMs() {
        Note();
        return static_cast<double>(m_longest) / 1e6;
    }

private:
    void Note() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Opens the alert folder and its first two groups and selects the first advisory of the second.
void TakeAPlace(BenchDlg& dlg) {
    auto* view = dlg.findChild<ItemTreeView*>(QStringLiteral("Tree"));
    CItemTree& tree = dlg.m_tree;
    const HTREEITEM folder = tree.GetNextSiblingItem(tree.GetRootItem());  // "Advisories"
    const HTREEITEM first = tree.GetChildItem(folder);
    const HTREEITEM second = tree.GetNextSiblingItem(first);
    for (HTREEITEM item : {folder, first, second})
        view->expand(view->Model()->IndexFromItem(item));
    view->setCurrentIndex(view->Model()->IndexFromItem(tree.GetChildItem(second)));
}

void BM_UpdateEventLoopGap(benchmark::State& state) {
    TemporaryWorkingDirectory home;  // first: the window notes where it starts
    LoopbackServer server;
    const std::string list = recordfeed::MakeItemList(40000);
    BenchDlg dlg;
    dlg.m_strContentsUrl = recordfeed::Serve(server, list);
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    if (!WaitFor([&] { return dlg.windowHandle() && dlg.windowHandle()->isExposed(); }, 10)) {
        state.SkipWithError("the window did not show");
        return;
    }
    TakeAPlace(dlg);
    const HTREEITEM selected = dlg.m_tree.GetSelectedItem();
    const std::string selectedPath = dlg.m_tree.GetItemPath(selected);
    // From now on the list comes at 2 MB/s, whole each time.
    recordfeed::Serve(server, list, {false, 2000000});

    double longestGap = 0;
    double longestGapAfter = 0;
    for (auto _ : state) {
        EventLoopProbe probe;
        QEventLoop loop;
        // As the Update button's click runs it: from the event loop.
        QTimer::singleShot(0, &dlg, [&] {
            dlg.OnUpdate();
            loop.quit();
        });
        loop.exec();
        longestGap = std::max(longestGap, probe.LongestGapMs());
        EventLoopProbe probeAfter;
        if (!WaitFor([&] { return !dlg.m_tree.IsModified(); }, 60)) {
            state.SkipWithError("the changed tree was not saved");
            return;
        }
        longestGapAfter = std::max(longestGapAfter, probeAfter.LongestGapMs());
    }
    if (dlg.m_messages != 0)
        state.SkipWithError(("the refresh showed a message: " + dlg.m_lastMessage).c_str());
    if (dlg.m_tree.GetItemPath(dlg.m_tree.GetSelectedItem()) != selectedPath)
        state.SkipWithError("the selection was not kept");
    state.counters["max_gap_ms"] = longestGap;
    state.counters["after_max_gap_ms"] = longestGapAfter;
    state.counters["items"] = dlg.m_tree.GetCount();
    state.counters["list_MB"] = static_cast<double>(list.size()) / 1e6;
    dlg.DestroyWindow();
}
BENCHMARK(BM_UpdateEventLoopGap)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// Whether a window of the process is on the screen, at least as wide as the main window's
// minimum: the splash is narrower.
bool MainWindowShown(xcb_connection_t* connection, xcb_window_t root, pid_t process) {
    static const xcb_atom_t pidAtom = [connection] {
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
    }();
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return false;
    bool bShown = false;
    const xcb_window_t* windows = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !bShown; ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, windows[i]), nullptr);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, windows[i]), nullptr);
        xcb_get_property_reply_t* pid = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        bShown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry &&
                 geometry->width >= CMonitorDlg::kMinPointX && pid &&
                 xcb_get_property_value_length(pid) == 4 &&
                 *static_cast<const std::uint32_t*>(xcb_get_property_value(pid)) ==
                     static_cast<std::uint32_t>(process);
        free(attributes);
        free(geometry);
        free(pid);
    }
    free(tree);
    return bShown;
}

void BM_StartUpWithSilentServer(benchmark::State& state) {
    SilentServer silent(SilentServer::Behaviour::NeverAnswer);
    const std::string redirector = silent.Url("/data.html");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        state.SkipWithError("no display");
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    double longest = 0;
    for (auto _ : state) {
        TemporaryWorkingDirectory home;  // a first start: no settings, no tree
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execl(SENTINEX_PROGRAM, SENTINEX_PROGRAM, "/test", redirector.c_str(), nullptr);
            _exit(127);
        }
        bool bShown = false;
        double seconds = 0;
        while (!bShown && seconds < 30) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bShown = MainWindowShown(connection, root, child);
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        if (!bShown) {
            state.SkipWithError("the main window did not show within 30 s");
            break;
        }
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);
    }
    state.counters["max_s"] = longest;
    xcb_disconnect(connection);
}
BENCHMARK(BM_StartUpWithSilentServer)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // WebEngine's sandbox refuses to run as root, and there is no GPU under Xvfb; the program
    // started by the second benchmark inherits both.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
