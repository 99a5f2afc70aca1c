#pragma once

#include "regvault/RegistryApi.h"

namespace regvault {

// The program's key and its versioned backup, both below HKEY_CURRENT_USER.
inline constexpr char kLiveKey[] = "Software\\Corvane.net\\Sentinex";
inline constexpr char kBackupKey[] = "Software\\Corvane.net\\Sentinex1.2";

enum class CopyDirection {
    Save,     // live key -> backup key
    Restore,  // backup key -> live key
};

// Copies the values of "AlertList", "ExcludeList" and "Settings" (in that order) from the
// source key to the destination key, each with its name, type and data unchanged, whatever
// their size. Returns 1 when every subkey was copied whole or there is no source key at all;
// 0 when the destination could not be opened, a subkey is missing or could not be created (the
// copy stops there), or a value could not be read or written (the copy goes on without it).
int CopySettingsKeys(RegistryApi& api, CopyDirection direction);

}  // namespace regvault
