/*
 * Implements RegistryApi over the functions of platform/Registry.h: each Key carries a
 * registry::KeyHandle, and every method forwards its arguments and returns the status unchanged.
 * OpenKey and CreateKey share one helper that differs only in the function it calls.
 */
#include "regvault/PlatformRegistryApi.h"

#include "platform/Registry.h"

namespace regvault {
namespace {

registry::KeyHandle Handle(RegistryApi::Key key) {
    return static_cast<registry::KeyHandle>(key);
}

long Open(RegistryApi::Key parent, const char* subKey, RegistryApi::Key* result,
          long (*open)(registry::KeyHandle, const char*, registry::KeyHandle*)) {
    // handle reaches *result whatever open returns; it stays null unless open wrote it.
    registry::KeyHandle handle = nullptr;
    const long status = open(Handle(parent), subKey, &handle);
    *result = handle;
    return status;
}

}  // namespace

RegistryApi::Key PlatformRegistryApi::CurrentUser() {
    return registry::kCurrentUser;
}

long PlatformRegistryApi::OpenKey(Key parent, const char* subKey, Key* result) {
    return Open(parent, subKey, result, registry::RegOpenKey);
}

long PlatformRegistryApi::CreateKey(Key parent, const char* subKey, Key* result) {
    return Open(parent, subKey, result, registry::RegCreateKey);
}

long PlatformRegistryApi::EnumValue(Key key, uint32_t index, char* name, uint32_t* nameSize,
                                    uint32_t* type, unsigned char* data, uint32_t* dataSize) {
    // Both sizes pass by pointer, so any kMoreData size report comes straight from RegEnumValue.
    return registry::RegEnumValue(Handle(key), index, name, nameSize, type, data, dataSize);
}

long PlatformRegistryApi::SetValue(Key key, const char* name, uint32_t type,
                                   const unsigned char* data, uint32_t size) {
    return registry::RegSetValueEx(Handle(key), name, type, data, size);
}

long PlatformRegistryApi::CloseKey(Key key) {
    return registry::RegCloseKey(Handle(key));
}

}  // namespace regvault
