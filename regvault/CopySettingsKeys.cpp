#include "regvault/CopySettingsKeys.h"

namespace regvault {
namespace {

constexpr const char* kSubkeys[] = {"AlertList", "ExcludeList", "Settings"};
constexpr uint32_t kBufferSize = 512;

// Copies value by value until the enumeration reports anything but success: the end, or a
// name or data that does not fit the buffers. A value that cannot be written is skipped.
void CopyValues(RegistryApi& api, RegistryApi::Key source, RegistryApi::Key destination) {
    char name[kBufferSize];
    unsigned char data[kBufferSize];
    for (uint32_t index = 0;; ++index) {
        uint32_t nameSize = kBufferSize;
        uint32_t dataSize = kBufferSize;
        uint32_t type = 0;
        if (api.EnumValue(source, index, name, &nameSize, &type, data, &dataSize) !=
            RegistryApi::kSuccess)
            return;
        api.SetValue(destination, name, type, data, dataSize);
    }
}

// Copies the three subkeys in order; false at the first one that is missing in the source or
// cannot be created in the destination.
bool CopySubkeys(RegistryApi& api, RegistryApi::Key source, RegistryApi::Key destination) {
    for (const char* subkey : kSubkeys) {
        RegistryApi::Key from = nullptr;
        if (api.OpenKey(source, subkey, &from) != RegistryApi::kSuccess)
            return false;
        RegistryApi::Key to = nullptr;
        if (api.CreateKey(destination, subkey, &to) != RegistryApi::kSuccess) {
            api.CloseKey(from);
            return false;
        }
        CopyValues(api, from, to);
        api.CloseKey(to);
        api.CloseKey(from);
    }
    return true;
}

}  // namespace

int CopySettingsKeys(RegistryApi& api, CopyDirection direction) {
    const bool save = direction == CopyDirection::Save;
    RegistryApi::Key source = nullptr;
    if (api.OpenKey(api.CurrentUser(), save ? kLiveKey : kBackupKey, &source) !=
        RegistryApi::kSuccess)
        return 1;  // nothing to copy; the destination is not created
    RegistryApi::Key destination = nullptr;
    if (api.CreateKey(api.CurrentUser(), save ? kBackupKey : kLiveKey, &destination) !=
        RegistryApi::kSuccess) {
        api.CloseKey(source);
        return 0;
    }
    const int result = CopySubkeys(api, source, destination) ? 1 : 0;
    api.CloseKey(destination);
    api.CloseKey(source);
    return result;
}

}  // namespace regvault
