#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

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

// Makes a fresh temporary directory the working directory for its lifetime, so that what the
// monitor writes beside its start directory ("Message.html") stays out of the directory the
// benchmark was started from. Construct it before the monitor.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() : m_previous(std::filesystem::current_path()) {
        std::string path = (std::filesystem::temp_directory_path() / "sentinex-bench-XXXXXX");
        if (!mkdtemp(path.data()))
            throw std::runtime_error("cannot create a temporary directory");
        m_path = path;
        std::filesystem::current_path(m_path);
    }
    ~TemporaryWorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};
