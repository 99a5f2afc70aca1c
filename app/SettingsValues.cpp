#include "app/SettingsValues.h"

#include <algorithm>
#include <cctype>

#include "app/MonitorCore.h"
#include "platform/ApplicationName.h"
#include "platform/StartupShortcut.h"

std::string ValidateRefreshMinutes(std::string_view typed, int& minutes) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t begin = 0;
    size_t end = typed.size();
    while (begin < end && isSpace(typed[begin]))
        ++begin;
    while (end > begin && isSpace(typed[end - 1]))
        --end;
    const bool negative = begin < end && typed[begin] == '-';
    if (begin < end && (typed[begin] == '-' || typed[begin] == '+'))
        ++begin;
    const std::string_view digits = typed.substr(begin, end - begin);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return "Please enter an integer.";
    // Any number of digits is an integer; only the range decides whether it is taken.
    long long value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > kMaxRefreshMinutes)
            break;
    }
    if (negative)
        value = -value;
    if (value < kMinRefreshMinutes || value > kMaxRefreshMinutes)
        return "Please enter an integer between " + std::to_string(kMinRefreshMinutes) + " and " +
               std::to_string(kMaxRefreshMinutes) + ".";
    minutes = static_cast<int>(value);
    return {};
}

int SettingsValues::GetChangeState() const {
    return m_bExclusionsChanged ? 2 : m_bAlertsChanged ? 1 : 0;
}

void RunSettingsCommand(CMonitorCore& core, const std::function<void(SettingsValues&)>& runDialog) {
    SettingsValues values;
    values.m_pAlertKeywords = &core.m_alertKeywords;
    values.m_pExcludeKeywords = &core.m_excludeKeywords;
    values.m_bAlertFlash = core.m_bAlertFlash;
    values.m_bAlertSound = core.m_bAlertSound;
    values.m_bRefreshOnStartUp = core.m_bRefreshOnStartUp;
    values.m_nRefreshMinutes = core.m_nRefreshMinutes;
    values.m_bStartOnLogon = HasStartupShortcut();
    runDialog(values);

    const auto warn = [&core](const std::string& text) {
        core.ShowMessageBox(text, ApplicationName(), MessageIcon::Warning);
    };
    if (!SetStartupShortcut(values.m_bStartOnLogon != 0, warn))
        core.ShowMessageBox("Unable to set startup option", ApplicationName(), MessageIcon::None);

    CMonitorCore::SettingsChoice choice;
    choice.bRefreshOnStartUp = values.m_bRefreshOnStartUp != 0;
    choice.bAlertSound = values.m_bAlertSound;
    choice.nRefreshMinutes = values.m_nRefreshMinutes;
    choice.bAlertFlash = values.m_bAlertFlash;
    choice.bExclusionsChanged = values.GetChangeState() == 2;
    core.ApplySettings(choice);
}
