#pragma once

#include "regvault/RegistryApi.h"

namespace regvault {

// The registry of the platform the library is built for: this system's per-user hive
// (StoreRegistryApi.cpp, over platform/Registry.h) or the Windows registry API
// (Win32RegistryApi.cpp).
class PlatformRegistryApi : public RegistryApi {
public:
    Key CurrentUser() override;
    long OpenKey(Key parent, const char* subKey, Key* result) override;
    long CreateKey(Key parent, const char* subKey, Key* result) override;
    long EnumValue(Key key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                   unsigned char* data, uint32_t* dataSize) override;
    long SetValue(Key key, const char* name, uint32_t type, const unsigned char* data,
                  uint32_t size) override;
    long CloseKey(Key key) override;
};

}  // namespace regvault
