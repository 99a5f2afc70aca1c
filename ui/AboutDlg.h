#pragma once

#include <QDialog>

// "About Sentinex": the program's icon, its name and version, and an OK button, in a window wide
// enough for its title beside the window manager's buttons.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
