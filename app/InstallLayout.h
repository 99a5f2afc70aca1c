#pragma once

#include <filesystem>
#include <string>

// Where the program's own pages and the user's files lie.
//
// An installed program has its executables in <prefix>/bin and its pages (the help page and
// the welcome page) in <prefix>/share/sentinex; it finds that folder from its own location,
// so a package may put the prefix anywhere. It keeps the user's files ("Sentinex.dat",
// "Message.html") in a working directory of its own, whatever directory it was started from.
//
// A program run from its build tree finds no such folder beside it and works as it always
// has: the help page lies beside the executable, the welcome page and the user's files in the
// current directory.
class InstallLayout {
public:
    // The layout of the program whose executable is `executable`.
    static InstallLayout ForExecutable(const std::filesystem::path& executable);
    // The layout of the running program (/proc/self/exe), worked out once.
    static const InstallLayout& Running();

    // Where the install rules put the pages, relative to the programs' folder.
    static std::filesystem::path PageFolderFromPrograms();

    bool IsInstalled() const { return !m_pageDirectory.empty(); }

    // The help page, named after the program: "<applicationName>.html".
    std::filesystem::path HelpPage(const std::string& applicationName) const;
    // The welcome page "SnxWelcome.html", shown when the first download fails.
    std::filesystem::path WelcomePage(const std::filesystem::path& currentDirectory) const;

private:
    std::filesystem::path m_executableDirectory;
    std::filesystem::path m_pageDirectory;  // <prefix>/share/sentinex; empty in a build tree
};

// The working directory of an installed program: $XDG_DATA_HOME/sentinex, where XDG_DATA_HOME
// defaults to ~/.local/share when it is unset, empty or not an absolute path (the home folder
// from HOME, else from the user database). Empty when no home folder can be found.
std::filesystem::path UserDataDirectory();

// Makes `directory` the current directory, creating it (readable by its owner only) and its
// parents when they are missing. False, with the reason in `error`, when that fails; the
// current directory is then unchanged.
bool EnterDirectory(const std::filesystem::path& directory, std::string& error);

// What the start of the program and of its companion tool does: an installed program moves
// into UserDataDirectory(); one run from its build tree stays where it was started. False,
// with the reason in `error`, when the installed program's directory cannot be used; it then
// stays in the current directory.
bool EnterProgramWorkingDirectory(std::string& error);
