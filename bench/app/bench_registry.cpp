// The settings store: saving the Settings section (one locked, flushed replacement of the hive
// file) and the start-up reads of the settings and both keyword lists, for lists of 10 and
// 1000 keywords; parsing the hive text on its own; and parsing a hive with one long value
// written as hex(1) over many continuation lines (64 KiB to 1 MiB: the time should grow in
// proportion).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/MonitorSettings.h"
#include "app/PersistentCheckList.h"
#include "platform/ApplicationName.h"
#include "platform/Profile.h"
#include "platform/RegistryStore.h"

namespace {

// A temporary XDG_CONFIG_HOME for the whole run.
class TempConfig {
public:
    TempConfig() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sentinex-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        SetApplicationName("Sentinex");
        SetRegistryKey("Corvane.Net");
    }
    ~TempConfig() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

private:
    std::filesystem::path m_dir;
};

class Settings : public CMonitorSettings {
protected:
    bool IsWindowIconic() const override { return false; }
    Rect GetWindowRectangle() const override { return {10, 20, 810, 620}; }
};

void WriteKeywordLists(int count) {
    static TempConfig config;
    std::filesystem::remove(registry::HivePath());
    for (const char* section : {"AlertList", "ExcludeList"}) {
        PersistentCheckList list;
        list.m_strSection = section;
        for (int i = 0; i < count; ++i)
            list.SetCheck(list.AddString("keyword " + std::to_string(i)), i % 2);
        list.PersistItems(true);
    }
}

void SaveSettings(benchmark::State& state) {
    WriteKeywordLists(static_cast<int>(state.range(0)));
    Settings settings;
    for (auto _ : state)
        settings.PersistSettings(true);
}
BENCHMARK(SaveSettings)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void LoadSettingsAndKeywords(benchmark::State& state) {
    WriteKeywordLists(static_cast<int>(state.range(0)));
    Settings().PersistSettings(true);
    for (auto _ : state) {
        Settings settings;
        settings.PersistSettings(false);
        benchmark::DoNotOptimize(GetCheckedItems("AlertList"));
        benchmark::DoNotOptimize(GetCheckedItems("ExcludeList"));
    }
}
BENCHMARK(LoadSettingsAndKeywords)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void ParseHive(benchmark::State& state) {
    WriteKeywordLists(static_cast<int>(state.range(0)));
    const std::string text = registry::ReadHive()->Serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(registry::RegistryHive::Parse(text, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseHive)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void ParseLongValue(benchmark::State& state) {
    // A start page with a TAB in it is not plain text: it is written as hex(1), 25 bytes a line.
    registry::RegistryHive hive;
    hive.Create({"Software", "Corvane.Net", "Sentinex", "Settings"})
        .SetValue("Default", registry::StringValue(std::string(state.range(0), 'x') + "\t"));
    const std::string text = hive.Serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(registry::RegistryHive::Parse(text, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseLongValue)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
