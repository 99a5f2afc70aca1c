#pragma once

#include <QDialog>

// Stands in front of every way of ending the program: "&Yes" ends it (QDialog::Accepted),
// "&Minimize to tray" hides the main window instead (kMinimizeToTray), and closing the box or
// Escape keeps everything as it is (QDialog::Rejected).
class CExitConfirmDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimizeToTray = 1035;

    // Always a top-level box of its own, without a parent window.
    CExitConfirmDlg();
};
