/*
 * Builds the tray icon from two multi-size icon sets and fills its menu with three named actions
 * that re-emit as this class's signals. Click-like activations are forwarded as Activated.
 * SetAlertImage records the state and swaps the image, and Add resets to the normal image but
 * shows only where a tray exists.
 */
#include "ui/TrayIcon.h"

namespace {

QIcon LoadIcon(const char* kind) {
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/images/icon_%1_%2.png").arg(QLatin1String(kind)).arg(size));
    return icon;
}

}  // namespace

CTrayIcon::CTrayIcon(QObject* parent)
    : QObject(parent),
      m_iconNormal(LoadIcon("normal")),
      m_iconAlert(LoadIcon("alert")),
      m_tray(this) {
    m_menu.setObjectName(QStringLiteral("SnxTrayMenu"));
    // Connects each action straight to one of this class's signals, so choosing a menu entry
    // re-emits it.
    auto entry = [this](const char* name, const char* text, void (CTrayIcon::*chosen)()) {
        QAction* action = m_menu.addAction(QLatin1String(text));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, chosen);
    };
    entry("ShowWindow", "Show Window", &CTrayIcon::ShowWindowChosen);
    entry("DisableAlarms", "Disable Alarms", &CTrayIcon::DisableAlarmsChosen);
    entry("Exit", "Exit", &CTrayIcon::ExitChosen);
    m_tray.setIcon(m_iconNormal);
    m_tray.setToolTip(QString::fromLatin1(kTip));
    m_tray.setContextMenu(&m_menu);
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A click on an XEmbed tray comes as Trigger and, when doubled, DoubleClick
                // after it; the window is shown by the first.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick ||
                    reason == QSystemTrayIcon::MiddleClick)
                    emit Activated();
            });
}

bool CTrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::Add() {
    SetAlertImage(false);
    if (Available())
        m_tray.show();
}

void CTrayIcon::SetAlertImage(bool bAlert) {
    m_bAlert = bAlert;
    m_tray.setIcon(CurrentIcon());
}

void CTrayIcon::Remove() {
    m_tray.hide();
}
