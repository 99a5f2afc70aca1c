/*
 * Implements RegistryApi over the Windows ANSI registry calls: each Key carries an HKEY, and each
 * method returns the Windows status, whose codes RegistryApi's constants copy.
 */
#include "regvault/PlatformRegistryApi.h"

#include <windows.h>

namespace regvault {
namespace {

HKEY Handle(RegistryApi::Key key) {
    return static_cast<HKEY>(key);
}

}  // namespace

RegistryApi::Key PlatformRegistryApi::CurrentUser() {
    return HKEY_CURRENT_USER;
}

long PlatformRegistryApi::OpenKey(Key parent, const char* subKey, Key* result) {
    // key is written to *result even when the call fails.
    HKEY key = nullptr;
    const LONG status = RegOpenKeyA(Handle(parent), subKey, &key);
    *result = key;
    return status;
}

long PlatformRegistryApi::CreateKey(Key parent, const char* subKey, Key* result) {
    HKEY key = nullptr;
    const LONG status = RegCreateKeyA(Handle(parent), subKey, &key);
    *result = key;
    return status;
}

long PlatformRegistryApi::EnumValue(Key key, uint32_t index, char* name, uint32_t* nameSize,
                                    uint32_t* type, unsigned char* data, uint32_t* dataSize) {
    // Sizes are copied into DWORDs and back, so the caller's counters receive what RegEnumValueA
    // reports, including the size the data needs on kMoreData.
    DWORD nameLength = *nameSize;
    DWORD valueType = 0;
    DWORD dataLength = *dataSize;
    // The reserved argument must be null.
    const LONG status = RegEnumValueA(Handle(key), index, name, &nameLength, nullptr, &valueType,
                                      data, &dataLength);
    *nameSize = nameLength;
    *type = valueType;
    *dataSize = dataLength;
    return status;
}

long PlatformRegistryApi::SetValue(Key key, const char* name, uint32_t type,
                                   const unsigned char* data, uint32_t size) {
    // Zero fills the reserved argument that Windows requires.
    return RegSetValueExA(Handle(key), name, 0, type, data, size);
}

long PlatformRegistryApi::CloseKey(Key key) {
    return RegCloseKey(Handle(key));
}

}  // namespace regvault
