// sentinex-check: one refresh of Sentinex without a window.
//
// Usage: sentinex-check [/test <redirector address>]
// Works in the current directory on "Sentinex.dat" and on the settings of Sentinex, prints the
// tree and exits with 0 when no alert is pending, 1 when an alert is pending, and 2 when the
// download or the contents page failed. Messages go to the error stream.

#include <clocale>
#include <iostream>

#include "app/ApplicationKeys.h"
#include "app/CommandLine.h"
#include "cli/CheckMonitor.h"
#include "platform/ApplicationName.h"
#include "platform/Profile.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    SetApplicationName("Sentinex");
    SetRegistryKey(kCompanyKey);

    CCheckMonitor check(std::cout, std::cerr);
    check.m_strContentsUrl =
        ContentsUrlFromCommandLine(CommandLineTail(argc, argv), kDefaultContentsUrl);
    return check.Run();
}
