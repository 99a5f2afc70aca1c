/*
 * Decides whether the running program is installed by looking for its page folder relative to the
 * executable's folder, and from that where its pages are read and where the user's files live.
 * Running() builds the layout from /proc/self/exe once and keeps it for the process, and the page
 * lookups and EnterProgramWorkingDirectory branch on IsInstalled(). The installed working
 * directory is created folder by folder, owner-only, and then made the process's current
 * directory.
 */
#include "app/InstallLayout.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kWelcomePage[] = "SnxWelcome.html";
constexpr char kDataFolder[] = "sentinex";

// An unset variable and an empty one both give the empty string, so callers treat them alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Creates every missing folder of `directory`, each readable by its owner only, as the user's
// data folders should be.
bool CreateDirectories(const fs::path& directory, std::string& error) {
    fs::path partial;
    for (const fs::path& part : directory) {
        partial /= part;
        // The mode applies only to folders mkdir creates; an existing folder, such as the root or
        // the user's home, reports EEXIST and keeps its own permissions.
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        error = "Cannot create " + partial.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

fs::path InstallLayout::PageFolderFromPrograms() {
    return SENTINEX_PAGES_FROM_BINDIR;  // "../share/sentinex" in the usual layout
}

InstallLayout InstallLayout::ForExecutable(const fs::path& executable) {
    InstallLayout layout;
    layout.m_executableDirectory = executable.parent_path();
    // With the usual relative folder, /opt/x/bin/sentinex gives /opt/x/bin/../share/sentinex,
    // which lexically_normal turns into /opt/x/share/sentinex.
    const fs::path pages = layout.m_executableDirectory / PageFolderFromPrograms();
    // The error_code form makes a missing or unreadable folder count as not installed instead of
    // throwing.
    std::error_code error;
    if (fs::is_directory(pages, error))
        layout.m_pageDirectory = pages.lexically_normal();
    return layout;
}

const InstallLayout& InstallLayout::Running() {
    static const InstallLayout layout = [] {
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        // If the link cannot be read, the layout stays empty, so the program behaves as if run
        // from a build tree and HelpPage gives a bare relative file name.
        return error ? InstallLayout() : ForExecutable(executable);
    }();
    return layout;
}

fs::path InstallLayout::HelpPage(const std::string& applicationName) const {
    const fs::path& folder = IsInstalled() ? m_pageDirectory : m_executableDirectory;
    return folder / (applicationName + ".html");
}

fs::path InstallLayout::WelcomePage(const fs::path& currentDirectory) const {
    return (IsInstalled() ? m_pageDirectory : currentDirectory) / kWelcomePage;
}

fs::path UserDataDirectory() {
    fs::path base = Environment("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored; e.g. with it unset and HOME=/home/u the result
    // is /home/u/.local/share/sentinex.
    if (!base.is_absolute()) {
        fs::path home = Environment("HOME");
        if (!home.is_absolute()) {
            const passwd* user = ::getpwuid(::getuid());
            home = user && user->pw_dir ? user->pw_dir : "";
        }
        if (!home.is_absolute())
            return {};
        base = home / ".local" / "share";
    }
    return base / kDataFolder;
}

bool EnterDirectory(const fs::path& directory, std::string& error) {
    if (directory.empty()) {
        error = "Neither XDG_DATA_HOME nor HOME names a folder for the program's files";
        return false;
    }
    if (!CreateDirectories(directory, error))
        return false;
    std::error_code changeError;
    fs::current_path(directory, changeError);
    if (changeError) {
        error = "Cannot enter " + directory.string() + ": " + changeError.message();
        return false;
    }
    return true;
}

bool EnterProgramWorkingDirectory(std::string& error) {
    // The || short-circuits: a build-tree program never touches error or the current directory and
    // reports success.
    return !InstallLayout::Running().IsInstalled() || EnterDirectory(UserDataDirectory(), error);
}
