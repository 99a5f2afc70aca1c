#include "platform/StartupShortcut.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ApplicationName.h"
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

// One argument of the Exec key: quoted when it holds a reserved character, with the characters
// that stay special inside quotes escaped, and "%" doubled so that it is not a field code.
std::string ExecArgument(const std::string& argument) {
    const bool quote = argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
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

std::string StartupEntryText(const std::string& target, const std::string& directory) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Sentinex\n"
           "Comment=" +
           std::string(kDescription) + "\n" + "Exec=" + EscapeValue(ExecArgument(target)) + "\n" +
           "Path=" + EscapeValue(directory) + "\n";
}

bool SetStartupShortcut(bool bStartOnLogon, const ShortcutWarning& warn) {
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
    // Without a working directory there is neither a target nor a directory to start in, and
    // an entry that starts nothing is not written.
    const std::string directory = CurrentDirectory();
    if (directory.empty()) {
        fail("SetPath failed!");
        return fail("SetWorkingDirectory failed!");
    }
    const std::string target = (fs::path(directory) / ApplicationName()).string();
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (atomicfile::Replace(path, StartupEntryText(target, directory)) != 0)
        return fail("Save failed!");
    return true;
}
