#include "ui/MonitorApp.h"

#include <QApplication>

#include "app/ApplicationKeys.h"
#include "app/CommandLine.h"
#include "platform/Profile.h"
#include "ui/MonitorDlg.h"

bool CMonitorApp::InitInstance(int argc, const char* const* argv) {
    SetRegistryKey(kCompanyKey);
    // The window hides in the tray; only its own end ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CMonitorDlg dlg;
    dlg.m_strContentsUrl =
        ContentsUrlFromCommandLine(CommandLineTail(argc, argv), kDefaultContentsUrl);
    dlg.DoModal();
    return false;
}
