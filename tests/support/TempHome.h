#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// Runs each test in a fresh temporary directory that serves as HOME, XDG_CONFIG_HOME (its
// ".config"), XDG_CACHE_HOME (its ".cache") and the current working directory; everything is
// restored and removed afterwards, so no test ever reads or writes the user's real settings,
// tree file, autostart entry or download cache.
class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& Home() const { return m_home; }
    std::filesystem::path ConfigHome() const { return m_home / ".config"; }
    std::filesystem::path CacheHome() const { return m_home / ".cache"; }

    static std::string ReadFile(const std::filesystem::path& path);
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes);

private:
    std::filesystem::path m_home;
    std::filesystem::path m_previousDirectory;
    std::string m_previousHome;
    std::string m_previousConfigHome;
    std::string m_previousCacheHome;
    bool m_hadHome = false;
    bool m_hadConfigHome = false;
    bool m_hadCacheHome = false;
};
