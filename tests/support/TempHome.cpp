/*
 * Moves each test into a fresh directory made by mkdtemp and points HOME and the XDG config and
 * cache variables there. Afterwards it puts back the previous values and working directory. An
 * unset variable stays unset rather than becoming empty.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool Remember(const char* name, std::string& value) {
    const char* current = std::getenv(name);
    if (current)
        value = current;
    return current != nullptr;
}

void Restore(const char* name, bool had, const std::string& value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

void TempHomeTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "sentinex-test-XXXXXX").string();
    // A failed ASSERT returns from SetUp with m_home still empty, and TearDown then restores and
    // removes nothing.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_home = pattern;
    fs::create_directories(ConfigHome());
    m_hadHome = Remember("HOME", m_previousHome);
    m_hadConfigHome = Remember("XDG_CONFIG_HOME", m_previousConfigHome);
    m_hadCacheHome = Remember("XDG_CACHE_HOME", m_previousCacheHome);
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
    m_previousDirectory = fs::current_path();
    fs::current_path(m_home);
}

void TempHomeTest::TearDown() {
    if (m_home.empty())
        return;
    // The working directory is changed back first, so the process is not left inside the directory
    // being removed.
    fs::current_path(m_previousDirectory);
    Restore("HOME", m_hadHome, m_previousHome);
    Restore("XDG_CONFIG_HOME", m_hadConfigHome, m_previousConfigHome);
    Restore("XDG_CACHE_HOME", m_hadCacheHome, m_previousCacheHome);
    std::error_code ignored;
    // Removal errors are ignored, so cleanup never fails a test.
    fs::remove_all(m_home, ignored);
}

std::string TempHomeTest::ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempHomeTest::WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
