// sentinex-check: one refresh of Sentinex without a window.
//
// Usage: sentinex-check [/test <redirector address>]
// Works on "Sentinex.dat" and on the settings of Sentinex, in the current directory, or when
// installed in the installed program's working directory. Prints the tree and exits with
//   0  no alert is pending,
//   1  an alert is pending,
//   2  the download or the contents page failed,
//   3  the refresh worked but the settings could not be saved (a read-only or full folder),
//   4  Sentinex or another check runs in the same directory; nothing was read or changed.
// Messages go to the error stream.

#include <clocale>
#include <iostream>

#include "app/ApplicationKeys.h"
#include "app/CommandLine.h"
#include "app/InstallLayout.h"
#include "cli/CheckMonitor.h"
#include "platform/ApplicationName.h"
#include "platform/Profile.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    SetApplicationName("Sentinex");
    SetRegistryKey(kCompanyKey);
    // An installed check works on the same files as the installed program.
    std::string error;
    if (!EnterProgramWorkingDirectory(error))
        std::cerr << "sentinex-check: " << error << "; working in the current directory\n";

    CCheckMonitor check(std::cout, std::cerr);
    check.m_strContentsUrl =
        ContentsUrlFromCommandLine(CommandLineTail(argc, argv), kDefaultContentsUrl);
    return check.Run();
}
