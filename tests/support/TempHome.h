#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// Runs each test in a fresh temporary directory that serves as HOME, XDG_CONFIG_HOME (its
// ".config") and the current working directory; everything is restored and removed afterwards,
// so no test ever reads or writes the user's real settings, tree file or autostart entry.
class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& Home() const { return m_home; }
    std::filesystem::path ConfigHome() const { return m_home / ".config"; }

    static std::string ReadFile(const std::filesystem::path& path);
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes);

private:
    std::filesystem::path m_home;
    std::filesystem::path m_previousDirectory;
    std::string m_previousHome;
    std::string m_previousConfigHome;
    bool m_hadHome = false;
    bool m_hadConfigHome = false;
};
