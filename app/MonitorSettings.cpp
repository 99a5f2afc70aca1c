#include "app/MonitorSettings.h"

#include "platform/Profile.h"
#include "platform/RegistryStore.h"

void CMonitorSettings::PersistSettings(bool bSave) {
    if (!bSave) {
        m_bMinimized = GetProfileInt(kSection, "Minimized", 0) != 0;
        m_bAlertFlash = GetProfileInt(kSection, "AlertFlash", 1);
        m_bAlertSound = GetProfileInt(kSection, "AlertSound", 1);
        m_bRefreshOnStartUp = GetProfileInt(kSection, "RefreshOnStartUp", 1) != 0;
        m_nRefreshMinutes = GetProfileInt(kSection, "RefreshMinutes", 60);
        m_rcWindow.top = GetProfileInt(kSection, "Top", 0);
        m_rcWindow.bottom = GetProfileInt(kSection, "Bottom", 0);
        m_rcWindow.left = GetProfileInt(kSection, "Left", 0);
        m_rcWindow.right = GetProfileInt(kSection, "Right", 0);
        m_nSplitterX = GetProfileInt(kSection, "SplitterX", 0);
        m_strDefault = GetProfileString(kSection, "Default", "SnxWelcome.html");
        m_strBanner = GetProfileString(kSection, "Banner", "");
        m_strSavedDefault = GetProfileString(kSection, "SavedDefault", "");
        m_strAlertFolder = GetProfileString(kSection, "AlertFolder", "");
        return;
    }
    // One write of the whole section: a crash never leaves half of it saved.
    registry::HiveBatch batch;
    // A minimized window reports the icon's rectangle; the stored one is kept then.
    if (!IsWindowIconic()) {
        m_rcWindow = m_bMaximized ? m_rcRestore : GetWindowRectangle();
        WriteProfileInt(kSection, "Top", m_rcWindow.top);
        WriteProfileInt(kSection, "Bottom", m_rcWindow.bottom);
        WriteProfileInt(kSection, "Left", m_rcWindow.left);
        WriteProfileInt(kSection, "Right", m_rcWindow.right);
    }
    WriteProfileInt(kSection, "SplitterX", m_nSplitterX);
    WriteProfileInt(kSection, "Minimized", m_bMinimized ? 1 : 0);
    WriteProfileInt(kSection, "AlertFlash", m_bAlertFlash);
    WriteProfileInt(kSection, "AlertSound", m_bAlertSound);
    WriteProfileInt(kSection, "RefreshOnStartUp", m_bRefreshOnStartUp ? 1 : 0);
    WriteProfileInt(kSection, "RefreshMinutes", m_nRefreshMinutes);
    WriteProfileString(kSection, "Default", m_strDefault);
    WriteProfileString(kSection, "Banner", m_strBanner);
    WriteProfileString(kSection, "SavedDefault", m_strSavedDefault);
    WriteProfileString(kSection, "AlertFolder", m_strAlertFolder);
}
