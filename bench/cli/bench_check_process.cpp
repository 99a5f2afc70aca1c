// sentinex-check as a whole process, as cron or a script runs it: a cold process each time,
// over the record feed of 20,000 or 40,000 advisories from the loopback server. The first run
// finds no tree file; the unchanged-feed run finds the tree of the run before, half of its
// advisories read, and writes it back. Each benchmark reports the medians of its runs: wall
// time, CPU time (user and system), the peak resident memory of the process and its minor page
// faults, all from the kernel's accounting of the finished child (wait4).
//
// Goals: the unchanged-feed run of 20,000 advisories within 65 ms; peak memory at most 55 MiB
// at 20,000 and 100 MiB at 40,000; 40,000 at most 2.1 times 20,000 in time and in memory
// (BM_CheckScaling, runs taken in turns). With SENTINEX_CHECK_BASELINE set to another build of
// sentinex-check, BM_CheckVersusBaseline runs the two in turns and gives their ratios.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RecordFeed.h"
#include "support/LoopbackServer.h"
#include "tree/ItemTree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunFigures {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
    double minorFaults = 0;
};

double Milliseconds(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// A folder of its own for the check's files and settings, removed at the end.
class CheckFolder {
public:
    CheckFolder() {
        std::string path = (fs::temp_directory_path() / "sentinex-check-bench-XXXXXX").string();
        if (!mkdtemp(path.data()))
            throw std::runtime_error("cannot create a temporary directory");
        m_path = path;
        // The environment of the child: its home and configuration inside the folder.
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("HOME=", 0) != 0 && variable.rfind("XDG_", 0) != 0)
                m_environment.push_back(variable);
        }
        m_environment.push_back("HOME=" + path);
        m_environment.push_back("XDG_CONFIG_HOME=" + path + "/config");
        m_environment.push_back("XDG_CACHE_HOME=" + path + "/cache");
    }
    ~CheckFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    CheckFolder(const CheckFolder&) = delete;
    CheckFolder& operator=(const CheckFolder&) = delete;

    const fs::path& Path() const { return m_path; }

    // Runs the check program in the folder against the redirector address; its tree print
    // goes to /dev/null.
    RunFigures Run(const char* program, const std::string& redirector) const {
        std::vector<char*> envp;
        for (const std::string& variable : m_environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        const char* const argv[] = {"sentinex-check", "/test", redirector.c_str(), nullptr};
        const std::string folder = m_path.string();

        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            // Only calls that are safe between fork and exec in a program with threads.
            const int null = open("/dev/null", O_WRONLY);
            if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0)
                _exit(126);
            execve(program, const_cast<char* const*>(argv), envp.data());
            _exit(127);
        }
        if (child < 0)
            throw std::runtime_error("cannot start sentinex-check");
        int status = 0;
        rusage usage{};
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
            throw std::runtime_error("sentinex-check failed with status " + std::to_string(status));
        RunFigures figures;
        figures.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        figures.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
        figures.peakMiB = usage.ru_maxrss / 1024.0;
        figures.minorFaults = static_cast<double>(usage.ru_minflt);
        return figures;
    }

private:
    fs::path m_path;
    std::vector<std::string> m_environment;
};

// The feed on the loopback server and a folder for each kind of run.
class CheckFixture {
public:
    explicit CheckFixture(int records, const char* program = SENTINEX_CHECK)
        : m_program(program),
          m_redirector(recordfeed::Serve(m_server, recordfeed::MakeItemList(records))) {
        m_unchanged.Run(m_program, m_redirector);
        MarkHalfRead(m_unchanged.Path() / "Sentinex.dat");
    }

    RunFigures FirstRun() const {
        fs::remove(m_first.Path() / "Sentinex.dat");
        return m_first.Run(m_program, m_redirector);
    }
    RunFigures UnchangedRun() const { return m_unchanged.Run(m_program, m_redirector); }

private:
    // Every other advisory of the saved tree becomes read, as the user left them.
    static void MarkHalfRead(const fs::path& file) {
        CItemTree tree;
        tree.SetFileName(file.string());
        tree.OnAttach();
        int n = 0;
        tree.ForEachItemWithPath(tree.GetRootItem(), [&](HTREEITEM item, std::string_view) {
            if (!tree.ItemHasChildren(item) && n++ % 2 == 0)
                tree.SetItemImage(item, StatusRead, StatusRead);
        });
        std::string error;
        if (!tree.SaveFile(error))
            throw std::runtime_error(error);
    }

    const char* m_program;
    LoopbackServer m_server;
    std::string m_redirector;
    CheckFolder m_first;
    CheckFolder m_unchanged;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Arguments: the number of advisories, and 1 for the unchanged-feed run (0: the first run).
void BM_CheckProcess(benchmark::State& state) {
    const CheckFixture fixture(static_cast<int>(state.range(0)));
    const bool unchanged = state.range(1) != 0;
    std::vector<double> wall, cpu, peak, faults;
    for (auto _ : state) {
        const RunFigures run = unchanged ? fixture.UnchangedRun() : fixture.FirstRun();
        state.SetIterationTime(run.wallMs / 1e3);
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        peak.push_back(run.peakMiB);
        faults.push_back(run.minorFaults);
    }
    state.counters["wall_ms"] = Median(wall);
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["peak_MiB"] = Median(peak);
    state.counters["minor_faults"] = Median(faults);
}
BENCHMARK(BM_CheckProcess)
    ->ArgNames({"records", "unchanged"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({40000, 0})
    ->Args({40000, 1})
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The unchanged-feed runs of 40,000 and 20,000 advisories in turns: the medians of the
// ratios of wall time, CPU time and peak memory.
void BM_CheckScaling(benchmark::State& state) {
    const CheckFixture single(20000);
    const CheckFixture twice(40000);
    std::vector<double> wall, cpu, peak;
    for (auto _ : state) {
        const RunFigures one = single.UnchangedRun();
        const RunFigures two = twice.UnchangedRun();
        state.SetIterationTime((one.wallMs + two.wallMs) / 1e3);
        wall.push_back(two.wallMs / one.wallMs);
        cpu.push_back(two.cpuMs / one.cpuMs);
        peak.push_back(two.peakMiB / one.peakMiB);
    }
    state.counters["wall_ratio"] = Median(wall);
    state.counters["cpu_ratio"] = Median(cpu);
    state.counters["peak_ratio"] = Median(peak);
}
BENCHMARK(BM_CheckScaling)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// With SENTINEX_CHECK_BASELINE naming another build of sentinex-check: the first and the
// unchanged-feed runs of both in turns, each with its medians and the ratios of this build
// over the other.
void BM_CheckVersusBaseline(benchmark::State& state, const char* baseline) {
    const int records = static_cast<int>(state.range(0));
    const bool unchanged = state.range(1) != 0;
    const CheckFixture ours(records);
    const CheckFixture theirs(records, baseline);
    std::vector<double> wall[2], cpu[2], peak[2];
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const CheckFixture& fixture = side == 0 ? ours : theirs;
            const RunFigures run = unchanged ? fixture.UnchangedRun() : fixture.FirstRun();
            if (side == 0)
                state.SetIterationTime(run.wallMs / 1e3);
            wall[side].push_back(run.wallMs);
            cpu[side].push_back(run.cpuMs);
            peak[side].push_back(run.peakMiB);
        }
    }
    const char* const names[] = {"", "base_"};
    for (int side = 0; side < 2; ++side) {
        state.counters[std::string(names[side]) + "wall_ms"] = Median(wall[side]);
        state.counters[std::string(names[side]) + "cpu_ms"] = Median(cpu[side]);
        state.counters[std::string(names[side]) + "peak_MiB"] = Median(peak[side]);
    }
    state.counters["wall_ratio"] = Median(wall[0]) / Median(wall[1]);
    state.counters["cpu_ratio"] = Median(cpu[0]) / Median(cpu[1]);
    state.counters["peak_ratio"] = Median(peak[0]) / Median(peak[1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* baseline = std::getenv("SENTINEX_CHECK_BASELINE")) {
        benchmark::RegisterBenchmark("BM_CheckVersusBaseline", BM_CheckVersusBaseline, baseline)
            ->ArgNames({"records", "unchanged"})
            ->Args({20000, 0})
            ->Args({20000, 1})
            ->Args({40000, 1})
            ->Iterations(11)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
