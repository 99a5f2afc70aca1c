#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

// The program's icon in the notification area: the normal or the alert image, the tip, and the
// menu "SnxTrayMenu" with "Disable Alarms" and "Exit". A double-click asks for the main window.
// Where the desktop offers no notification area, nothing is shown and Available() says so; the
// main window then minimises instead of hiding.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr char kTip[] = "Corvane.Net Dazeruva Vozizud";

    explicit CTrayIcon(QObject* parent = nullptr);

    static bool Available();

    // Shows the icon with the normal image.
    void Add();
    // Shows the alert image (true) or the normal one (false).
    void SetAlertImage(bool bAlert);
    bool ShowsAlertImage() const { return m_bAlert; }
    void Remove();

    QIcon CurrentIcon() const { return m_bAlert ? m_iconAlert : m_iconNormal; }
    QIcon NormalIcon() const { return m_iconNormal; }
    QMenu* Menu() { return &m_menu; }

signals:
    void DoubleClicked();
    void DisableAlarmsChosen();
    void ExitChosen();

private:
    QIcon m_iconNormal;
    QIcon m_iconAlert;
    QMenu m_menu;
    QSystemTrayIcon m_tray;
    bool m_bAlert = false;
};
