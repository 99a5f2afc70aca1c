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
    : QObject(parent), m_iconNormal(LoadIcon("normal")), m_iconAlert(LoadIcon("alert")) {
    m_menu.setObjectName(QStringLiteral("SnxTrayMenu"));
    connect(m_menu.addAction(QStringLiteral("Disable Alarms")), &QAction::triggered, this,
            &CTrayIcon::DisableAlarmsChosen);
    connect(m_menu.addAction(QStringLiteral("Exit")), &QAction::triggered, this,
            &CTrayIcon::ExitChosen);
    m_tray.setIcon(m_iconNormal);
    m_tray.setToolTip(QString::fromLatin1(kTip));
    m_tray.setContextMenu(&m_menu);
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    emit DoubleClicked();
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
