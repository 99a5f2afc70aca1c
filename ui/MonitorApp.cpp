/*
 * Starts the program under a per-directory instance lock. It asks a running holder to show itself,
 * or explains who holds the directory. Otherwise it listens for later starts and runs the main
 * window modally until it ends.
 */
#include "ui/MonitorApp.h"

#include <QApplication>
#include <QMessageBox>

#include "app/ApplicationKeys.h"
#include "app/CommandLine.h"
#include "platform/ApplicationName.h"
#include "platform/InstanceLock.h"
#include "platform/Profile.h"
#include "ui/InstanceChannel.h"
#include "ui/MonitorDlg.h"

namespace {

void ShowHeldElsewhere(const InstanceLock& lock) {
    const std::string text = lock.Holder() + " is already running in " + lock.Directory() +
                             ". Only one program at a time can work on its files.";
    QMessageBox box(QMessageBox::Information, QString::fromLocal8Bit(ApplicationName()),
                    QString::fromLocal8Bit(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace

bool CMonitorApp::InitInstance(int argc, const char* const* argv) {
    SetRegistryKey(kCompanyKey);
    const InstanceLock lock(".", ApplicationName());
    const QString channelName = QString::fromLocal8Bit(InstanceLock::ChannelName("."));
    // Both ways out return false; the message box appears only when the running holder cannot be
    // asked.
    if (lock.GetState() == InstanceLock::State::HeldElsewhere) {
        if (!CInstanceChannel::AskToShow(channelName))
            ShowHeldElsewhere(lock);
        return false;
    }
    // Listening before the window is built: a later start may come while this one starts up.
    CInstanceChannel channel;
    // In any state other than Acquired, the window runs without listening for later starts.
    if (lock.GetState() == InstanceLock::State::Acquired)
        channel.Listen(channelName);
    // The window hides in the tray; only its own end ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CMonitorDlg dlg;
    QObject::connect(&channel, &CInstanceChannel::ShowRequested, &dlg, &CMonitorDlg::BringToFront);
    dlg.m_strContentsUrl =
        ContentsUrlFromCommandLine(CommandLineTail(argc, argv), kDefaultContentsUrl);
    // DoModal's result is dropped, so InitInstance always returns false.
    dlg.DoModal();
    return false;
}
