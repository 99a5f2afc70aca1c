#include "platform/StartupShortcut.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEntryName[] = "Sentinex.desktop";
constexpr char kDescription[] = "Corvane.Net Dazeruva Vozizud";

// A value of the "string" type: backslash and control characters escaped.
std::string EscapeValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// One argument of the Exec key: quoted when it is empty or holds a reserved character, with the
// characters that stay special inside quotes escaped, and "%" doubled so that it is not a
// field code.
std::string ExecArgument(const std::string& argument) {
    const bool quote =
        argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string result = quote ? "\"" : "";
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            result += '\\';
        result += c;
        if (c == '%')
            result += '%';
    }
    return quote ? result + "\"" : result;
}

std::string CurrentDirectory() {
    std::error_code error;
    const fs::path directory = fs::current_path(error);
    return error ? std::string() : directory.string();
}

// The executable of this process. One that was replaced while it ran (an update) is named
// with " (deleted)" after its path; the entry starts the file now at that path.
std::string RunningExecutable() {
    std::error_code error;
    std::string path = fs::read_symlink("/proc/self/exe", error).string();
    if (error)
        return {};
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return path;
}

bool EntryExists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string StartupShortcutPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (config && config[0] == '/')
        base = config;
    else if (home && home[0] != '\0')
        base = fs::path(home) / ".config";
    else
        return {};
    return (base / "autostart" / kEntryName).string();
}

bool HasStartupShortcut() {
    const std::string path = StartupShortcutPath();
    return !path.empty() && EntryExists(path);
}

std::string StartupEntryText(const std::vector<std::string>& command,
                             const std::string& directory) {
    std::string exec;
    for (const std::string& argument : command)
        exec += (exec.empty() ? "" : " ") + ExecArgument(argument);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Sentinex\n"
           "Comment=" +
           std::string(kDescription) + "\n" + "Exec=" + EscapeValue(exec) + "\n" +
           "Path=" + EscapeValue(directory) + "\n";
}

bool SetStartupShortcut(bool bStartOnLogon, const std::vector<std::string>& arguments,
                        const ShortcutWarning& warn) {
    const std::string path = StartupShortcutPath();
    if (path.empty())
        return false;
    const bool exists = EntryExists(path);
    if (exists && !bStartOnLogon)
        return ::unlink(path.c_str()) == 0;
    if (exists == bStartOnLogon)
        return true;

    const auto fail = [&warn](const char* text) {
        if (warn)
            warn(text);
        return false;
    };
    // An entry that would start nothing, or start it nowhere, is not written.
    const std::string executable = RunningExecutable();
    const std::string directory = CurrentDirectory();
    if (executable.empty())
        fail("SetPath failed!");
    if (directory.empty())
        fail("SetWorkingDirectory failed!");
    if (executable.empty() || directory.empty())
        return false;
    std::vector<std::string> command{executable};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (atomicfile::Replace(path, StartupEntryText(command, directory)) != 0)
        return fail("Save failed!");
    return true;
}
