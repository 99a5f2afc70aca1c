#pragma once

#include <string>

#include "platform/Rect.h"

// The main window's preferences and geometry, kept in the "Settings" section of the profile
// (Profile.h) and moved between memory and the store only by PersistSettings. The main
// window's controller derives from this class and supplies the window geometry through the
// two hooks.
class CMonitorSettings {
public:
    static constexpr char kSection[] = "Settings";
    // The longest text from the server that the settings keep ("Default", "Banner",
    // "SavedDefault", "AlertFolder"): far more than any address or start page needs, and
    // small enough that no server can make the settings file large.
    static constexpr size_t kMaxServerTextLength = 64 * 1024;

    CMonitorSettings() = default;
    virtual ~CMonitorSettings() = default;

    // false: loads every key into its member (missing keys give the defaults below).
    // true: writes every key from its member in one replacement of the store; the window
    // rectangle is taken from the window first, unless the window is iconic.
    void PersistSettings(bool bSave);

    // Takes a text from the server into one of the members it fills, unless the text is longer
    // than kMaxServerTextLength: false then, and the member keeps what it held.
    static bool TakeServerText(std::string& member, std::string text);

protected:
    // Writes the texts that come from the server; one longer than kMaxServerTextLength is not
    // written, so that the one saved before stays.
    void WriteServerTexts() const;

    // Whether the system has minimized (iconified) the window.
    virtual bool IsWindowIconic() const = 0;
    // The window's outer rectangle in screen coordinates.
    virtual Rect GetWindowRectangle() const = 0;

public:
    bool m_bMinimized = false;  // hidden in the tray when last saved
    int m_bAlertFlash = 1;      // stored numbers are kept as they are, not made 0/1
    int m_bAlertSound = 1;
    bool m_bRefreshOnStartUp = true;  // written as 0/1
    int m_nRefreshMinutes = 60;       // 0: no automatic refresh
    Rect m_rcWindow;                  // saved only when left and right differ
    Rect m_rcRestore;                 // the rectangle from before the window's own maximize
    bool m_bMaximized = false;
    int m_nSplitterX = 0;  // 0: not set
    std::string m_strDefault = "SnxWelcome.html";
    std::string m_strBanner;
    std::string m_strSavedDefault;
    std::string m_strAlertFolder;
};
