#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the settings dialog edits: filled from the main window before the dialog opens and
// read back after it has closed. The keyword arrays belong to the caller; as the dialog closes
// it replaces their contents in place with the checked entries of its two lists.
struct SettingsValues {
    int m_nRefreshMinutes = 0;
    int m_bRefreshOnStartUp = 0;
    int m_bStartOnLogon = 0;
    int m_bAlertSound = 0;
    int m_bAlertFlash = 0;
    std::vector<std::string>* m_pAlertKeywords = nullptr;
    std::vector<std::string>* m_pExcludeKeywords = nullptr;
    bool m_bAlertsChanged = false;
    bool m_bExclusionsChanged = false;

    // 2 when the exclusions changed, else 1 when the alerts changed, else 0.
    int GetChangeState() const;
};

// The range of the refresh interval the dialog accepts, in minutes.
constexpr int kMinRefreshMinutes = 0;
constexpr int kMaxRefreshMinutes = 1000;

// Checks the refresh interval as typed: a decimal integer (white space around it allowed, an
// optional sign) within the range above is stored in minutes and gives an empty result;
// anything else gives the message to show, "Please enter an integer." or "Please enter an
// integer between 0 and 1000.", and leaves minutes alone.
std::string ValidateRefreshMinutes(std::string_view typed, int& minutes);
