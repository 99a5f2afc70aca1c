#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

// The program's icon in the notification area: the normal or the alert image, the tip, and the
// menu "SnxTrayMenu" with "Show Window", "Disable Alarms" and "Exit". Activating the icon asks
// for the main window: StatusNotifier hosts (KDE Plasma, GNOME's AppIndicator extension, swaybar,
// waybar) report a click as a single activation or a middle click and never as a double-click,
// and some of them only ever open the menu, whose first entry asks for the window too. Where the
// desktop offers no notification area, nothing is shown and Available() says so; the main
// window then minimises instead of hiding.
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
    void Activated();
    void ShowWindowChosen();
    void DisableAlarmsChosen();
    void ExitChosen();

private:
    QIcon m_iconNormal;
    QIcon m_iconAlert;
    QMenu m_menu;
    QSystemTrayIcon m_tray;
    bool m_bAlert = false;
};
