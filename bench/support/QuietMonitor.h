#pragma once

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "monitor/MonitorCore.h"

// The controller with its screen hooks doing nothing; it counts the messages it would have
// shown and keeps the last one.
class QuietMonitor : public CMonitorCore {
public:
    void ShowMessageBox(const std::string& text, const std::string&, MessageIcon) override {
        ++m_messages;
        m_lastMessage = text;
    }
    void ShowConnection(bool) override {}
    void NavigateContent(const std::string&) override {}
    void NavigateBanner(const std::string&) override {}
    void ShowContentPage(const std::string&, const std::string&) override {}
    void SetTrayIcon(bool) override {}
    bool IsWindowShown() const override { return true; }
    void PlaySound() override {}

    int m_messages = 0;
    std::string m_lastMessage;

protected:
    bool IsWindowIconic() const override { return false; }
    Rect GetWindowRectangle() const override { return {}; }
};

// Makes a fresh temporary directory the working directory and the home (HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME) for its lifetime, so that what the monitor writes ("Message.html", the
// settings, the download cache) stays out of the directory the benchmark was started from and
// out of the user's folders. Construct it before the monitor.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() : m_previous(std::filesystem::current_path()) {
        std::string path = (std::filesystem::temp_directory_path() / "sentinex-bench-XXXXXX");
        if (!mkdtemp(path.data()))
            throw std::runtime_error("cannot create a temporary directory");
        m_path = path;
        std::filesystem::current_path(m_path);
        for (const char* name : kHomeVariables) {
            const char* value = std::getenv(name);
            m_environment.emplace_back(value != nullptr, value ? value : "");
        }
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path + "/.cache").c_str(), 1);
    }
    ~TemporaryWorkingDirectory() {
        for (size_t i = 0; i < std::size(kHomeVariables); ++i) {
            if (m_environment[i].first)
                setenv(kHomeVariables[i], m_environment[i].second.c_str(), 1);
            else
                unsetenv(kHomeVariables[i]);
        }
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    static constexpr const char* kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};

    std::filesystem::path m_previous;
    std::filesystem::path m_path;
    std::vector<std::pair<bool, std::string>> m_environment;  // as they were: set, value
};
