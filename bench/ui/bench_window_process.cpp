// The program's main window as a whole process, started the way the Sentinex program starts
// (its application object in a fresh process, the working directory and settings in a
// temporary folder), with the figures taken inside that process and handed back through a
// pipe:
// - BM_StartUp: the time from starting the process to the main window's first paint, and
//   the process's resident memory then, with the demo feed; medians of cold starts.
// - BM_WindowUpdates: started with the demo feed, then Update over the record feed of 40,000
//   advisories: the resident memory after that Update and after ten more.
//
// The memory is that of the main process only (the browser engine's helper processes are not
// counted). Run under a display (xvfb-run) as root with QTWEBENGINE_DISABLE_SANDBOX=1.
//
// Goals: resident memory after one Update of 40,000 advisories at most 250 MiB, and after ten
// more at most 5% above that; start-up time and memory at most 0.8 of the program before the
// memory work (measured in the same run).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RecordFeed.h"
#include "demo/FeedServer.h"
#include "platform/FreeMemory.h"
#include "support/LoopbackServer.h"
#include "ui/MonitorApp.h"
#include "ui/MonitorDlg.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kChildSwitch[] = "--window-child";
constexpr int kUpdatesAfterFirst = 10;

double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The resident memory of this process in MiB, as /proc counts it.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// --- The child: the program itself, reporting through a pipe ----------------------------

// Runs the program as its main does; on the main window's first paint it reports the time
// and the memory, and, with `updates`, presses Update and reports the memory after the first
// and after the last. Every report is "name value" on a line of its own.
class WindowProbe : public QObject {
public:
    WindowProbe(int reportFd, int updates) : m_reportFd(reportFd), m_updates(updates) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            if (auto* dlg = qobject_cast<CMonitorDlg*>(watched)) {
                m_painted = true;
                Report("paint_ms", MonotonicMs());
                Report("paint_MiB", ResidentMiB());
                QTimer::singleShot(0, dlg, [this, dlg] { RunUpdates(*dlg); });
            }
        }
        return false;
    }

private:
    void RunUpdates(CMonitorDlg& dlg) {
        for (int i = 0; i < m_updates; ++i) {
            dlg.OnUpdate();
            Settle();
            if (i == 0 || i + 1 == m_updates)
                Report(i == 0 ? "first_update_MiB" : "last_update_MiB", ResidentMiB());
        }
        _exit(0);  // the figures are out; ending the window is not measured
    }

    // Lets the window and the browser panes follow the new tree for a moment.
    static void Settle() {
        const double until = MonotonicMs() + 500;
        while (MonotonicMs() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    void Report(const char* name, double value) {
        char line[96];
        const int length = std::snprintf(line, sizeof line, "%s %.3f\n", name, value);
        if (write(m_reportFd, line, static_cast<size_t>(length)) != length)
            _exit(3);
    }

    int m_reportFd;
    int m_updates;
    bool m_painted = false;
};

int RunChild(int argc, char** argv) {
    // argv: program, switch, report descriptor, updates, "/test", address
    const int reportFd = std::atoi(argv[2]);
    // Kept from the browser engine's helper processes, so that the report ends with this one.
    fcntl(reportFd, F_SETFD, FD_CLOEXEC);
    const int updates = std::atoi(argv[3]);
    ShareOneHeapAmongThreads();
    std::setlocale(LC_ALL, "");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WindowProbe probe(reportFd, updates);
    app.installEventFilter(&probe);
    CMonitorApp theApp;
    const char* const programArgs[] = {argv[0], argv[4], argv[5]};
    theApp.InitInstance(3, programArgs);
    return 0;
}

// --- The parent: servers, a folder per run, the child's figures ------------------------------

struct Figures {
    double startMs = 0;
    std::vector<std::pair<std::string, double>> values;

    double Get(const std::string& name) const {
        for (const auto& [key, value] : values)
            if (key == name)
                return value;
        throw std::runtime_error("the window did not report " + name);
    }
};

// Starts this program as the window child in a temporary folder of its own and collects what
// it reports until it ends.
Figures RunWindow(const std::string& redirector, int updates) {
    std::string folder = (fs::temp_directory_path() / "sentinex-window-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot create a temporary directory");
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("HOME=", 0) != 0 && variable.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            variable.rfind("XDG_CACHE_HOME=", 0) != 0)
            environment.push_back(variable);
    }
    environment.push_back("HOME=" + folder);
    environment.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    environment.push_back("XDG_CACHE_HOME=" + folder + "/cache");
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("cannot create a pipe");
    const std::string reportFd = std::to_string(pipeFds[1]);
    const std::string updatesText = std::to_string(updates);
    const char* const argv[] = {
        "/proc/self/exe", kChildSwitch,       reportFd.c_str(), updatesText.c_str(),
        "/test",          redirector.c_str(), nullptr};
    Figures figures;
    figures.startMs = MonotonicMs();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0)
            _exit(126);
        execve("/proc/self/exe", const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    char name[64];
    double value = 0;
    for (size_t at = 0; at < output.size();) {
        const size_t end = output.find('\n', at);
        if (std::sscanf(output.substr(at, end - at).c_str(), "%63s %lf", name, &value) == 2)
            figures.values.emplace_back(name, value);
        at = end == std::string::npos ? output.size() : end + 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the window ended with status " + std::to_string(status));
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_StartUp(benchmark::State& state) {
    FeedServer demo(DemoFeedFolder());
    std::vector<double> times, memory;
    for (auto _ : state) {
        const Figures run = RunWindow(demo.RedirectorUrl(), 0);
        const double paintMs = run.Get("paint_ms") - run.startMs;
        state.SetIterationTime(paintMs / 1e3);
        times.push_back(paintMs);
        memory.push_back(run.Get("paint_MiB"));
    }
    state.counters["first_paint_ms"] = Median(times);
    state.counters["first_paint_MiB"] = Median(memory);
}
BENCHMARK(BM_StartUp)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowUpdates(benchmark::State& state) {
    FeedServer demo(DemoFeedFolder());
    LoopbackServer records;
    const std::string recordRedirector =
        recordfeed::Serve(records, recordfeed::MakeItemList(static_cast<int>(state.range(0))));
    // The start-up reads the demo feed; every Update after it reads the record feed.
    std::atomic<int> requests{0};
    LoopbackServer switching;
    switching.AddPrefix("/switch", [&](const LoopbackServer::Request&) {
        const std::string target =
            requests++ == 0 ? demo.Url("/monitor/contents.xml") : records.Url("/contents.xml");
        return LoopbackServer::Document{"<html><body>ContentsPage=" + target + "</body></html>"};
    });
    for (auto _ : state) {
        requests = 0;
        const Figures run = RunWindow(switching.Url("/switch"), 1 + kUpdatesAfterFirst);
        state.SetIterationTime((run.Get("paint_ms") - run.startMs) / 1e3);
        state.counters["start_MiB"] = run.Get("paint_MiB");
        state.counters["first_update_MiB"] = run.Get("first_update_MiB");
        state.counters["last_update_MiB"] = run.Get("last_update_MiB");
        state.counters["growth"] = run.Get("last_update_MiB") / run.Get("first_update_MiB");
    }
}
BENCHMARK(BM_WindowUpdates)
    ->Arg(40000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && std::strcmp(argv[1], kChildSwitch) == 0)
        return RunChild(argc, argv);
    for (const char* variable : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS"})
        if (!getenv(variable))
            setenv(variable,
                   std::strcmp(variable, "QTWEBENGINE_CHROMIUM_FLAGS") == 0 ? "--disable-gpu" : "1",
                   0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
