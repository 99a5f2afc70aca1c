#pragma once

#include <functional>
#include <string>
#include <vector>

// The start-on-logon option: an XDG autostart entry "Sentinex.desktop" in
// $XDG_CONFIG_HOME/autostart (XDG_CONFIG_HOME defaults to ~/.config). The option is on exactly
// when the entry is there; nothing else stores it.

// Shows one of the creation messages ("SetPath failed!", ...) as a warning.
using ShortcutWarning = std::function<void(const std::string& text)>;

// The entry's path; empty when no home directory can be found (HOME unset or empty and
// XDG_CONFIG_HOME not an absolute path), which makes both operations below fail.
std::string StartupShortcutPath();

// True when the entry exists and can be read.
bool HasStartupShortcut();

// Makes the entry's presence follow bStartOnLogon. An unchanged choice leaves the disk as it
// is and succeeds; turning the option off deletes the entry. Turning it on writes an entry
// that starts the executable that is running now (as /proc/self/exe names it) with
// `arguments`, with the current working directory as its working directory; a step that fails
// is reported through warn, and the entry is only written (to a temporary file renamed into
// place) when every step before it succeeded. False when the option could not be set.
bool SetStartupShortcut(bool bStartOnLogon, const std::vector<std::string>& arguments = {},
                        const ShortcutWarning& warn = {});

// The text of the entry that runs `command` (the executable, then its arguments) in
// `directory`.
std::string StartupEntryText(const std::vector<std::string>& command, const std::string& directory);
