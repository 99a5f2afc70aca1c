#pragma once

#include <functional>

#include "app/SettingsValues.h"

class CMonitorCore;

// The main window's Settings command. Hands the window's values and the autostart entry's
// presence to runDialog, which shows the dialog modally and returns once the dialog is
// closed and gone (its lists stored). Then makes the autostart entry follow the choice
// ("Unable to set startup option" when it cannot) and applies the rest to the window: new
// values, lower-cased keywords, renewed alert marks and, when the exclusions changed, a
// rebuild of the tree.
void RunSettingsCommand(CMonitorCore& core, const std::function<void(SettingsValues&)>& runDialog);
