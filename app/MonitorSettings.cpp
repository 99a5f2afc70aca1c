/*
 * Moves the main window's preferences between the object's members and the profile's "Settings"
 * section. PersistSettings(false) reads each key with its default, and PersistSettings(true)
 * writes them all inside one batch. Texts that come from the server are capped at
 * kMaxServerTextLength on every path: ReadServerText on load, TakeServerText when they are taken
 * in, and WriteServerTexts on save. On save the window rectangle comes from the derived class's
 * hooks.
 */
#include "app/MonitorSettings.h"

#include <utility>

#include "platform/Profile.h"
#include "platform/RegistryStore.h"

namespace {

// A text from the server as stored; one longer than the cap (from an earlier version of the
// program) reads as the default.
std::string ReadServerText(const char* entry, const char* lpszDefault) {
    std::string text = GetProfileString(CMonitorSettings::kSection, entry, lpszDefault);
    // The cap applies to the stored length, so a 70,000-byte "Banner" in the store loads as "" and
    // a long "Default" loads as "SnxWelcome.html".
    return text.size() <= CMonitorSettings::kMaxServerTextLength ? text : lpszDefault;
}

}  // namespace

void CMonitorSettings::PersistSettings(bool bSave) {
    if (!bSave) {
        // Minimized and RefreshOnStartUp are folded to bool, so a stored 5 reads as true;
        // m_bMaximized and m_rcRestore are not loaded here.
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
        m_strDefault = ReadServerText("Default", "SnxWelcome.html");
        m_strBanner = ReadServerText("Banner", "");
        m_strSavedDefault = ReadServerText("SavedDefault", "");
        m_strAlertFolder = ReadServerText("AlertFolder", "");
        return;
    }
    // One write of the whole section: a crash never leaves half of it saved.
    registry::HiveBatch batch;
    // A minimized window reports the icon's rectangle; the stored one is kept then.
    if (!IsWindowIconic()) {
        // While the window is maximized, the saved rectangle is the one from before maximizing, so
        // the next start opens at the normal size.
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
    // Called inside the batch, so the server texts go into the same write as the numbers above.
    WriteServerTexts();
}

bool CMonitorSettings::TakeServerText(std::string& member, std::string text) {
    if (text.size() > kMaxServerTextLength)
        return false;
    // The text arrives by value, so a caller can move a large string in; when it is rejected, the
    // member is untouched.
    member = std::move(text);
    return true;
}

void CMonitorSettings::WriteServerTexts() const {
    const std::pair<const char*, const std::string*> texts[] = {
        {"Default", &m_strDefault},
        {"Banner", &m_strBanner},
        {"SavedDefault", &m_strSavedDefault},
        {"AlertFolder", &m_strAlertFolder},
    };
    for (const auto& [entry, text] : texts) {
        if (text->size() <= kMaxServerTextLength)
            WriteProfileString(kSection, entry, *text);
    }
}
