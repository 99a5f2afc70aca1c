/*
 * Runs the Settings command. The window's current values, and its keyword lists by address rather
 * than by copy, go into a SettingsValues for runDialog. Once the dialog returns, the startup
 * shortcut is made to follow the choice and the other values go to ApplySettings.
 */
#include "monitor/SettingsCommand.h"

#include "app/ApplicationKeys.h"
#include "monitor/MonitorCore.h"
#include "platform/ApplicationName.h"
#include "platform/StartupShortcut.h"

void RunSettingsCommand(CMonitorCore& core, const std::function<void(SettingsValues&)>& runDialog) {
    SettingsValues values;
    values.m_pAlertKeywords = &core.m_alertKeywords;
    values.m_pExcludeKeywords = &core.m_excludeKeywords;
    values.m_bAlertFlash = core.m_bAlertFlash;
    values.m_bAlertSound = core.m_bAlertSound;
    values.m_bRefreshOnStartUp = core.m_bRefreshOnStartUp;
    values.m_nRefreshMinutes = core.m_nRefreshMinutes;
    // The checkbox starts from whether the shortcut exists now, not from a stored setting.
    values.m_bStartOnLogon = HasStartupShortcut();
    runDialog(values);

    const auto warn = [&core](const std::string& text) {
        core.ShowMessageBox(text, ApplicationName(), MessageIcon::Warning);
    };
    // The entry starts the program as it runs now, with the address it was given.
    std::vector<std::string> arguments;
    // With the default address no arguments are passed; any other address is passed after "/test".
    if (core.m_strContentsUrl != kDefaultContentsUrl)
        arguments = {"/test", core.m_strContentsUrl};
    // warn lets the shortcut code show its own warnings; a false result adds one general message.
    if (!SetStartupShortcut(values.m_bStartOnLogon != 0, arguments, warn))
        core.ShowMessageBox("Unable to set startup option", ApplicationName(), MessageIcon::None);

    CMonitorCore::SettingsChoice choice;
    choice.bRefreshOnStartUp = values.m_bRefreshOnStartUp != 0;
    choice.bAlertSound = values.m_bAlertSound;
    choice.nRefreshMinutes = values.m_nRefreshMinutes;
    choice.bAlertFlash = values.m_bAlertFlash;
    choice.bExclusionsChanged = values.GetChangeState() == 2;
    core.ApplySettings(choice);
}
