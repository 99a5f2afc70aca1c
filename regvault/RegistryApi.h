#pragma once

#include <cstdint>

namespace regvault {

// The five registry operations that the settings copy needs, so that one copy routine serves
// both the Windows registry and the registry layer of this system.
class RegistryApi {
public:
    using Key = void*;
    static constexpr long kSuccess = 0;

    virtual ~RegistryApi() = default;

    // HKEY_CURRENT_USER.
    virtual Key CurrentUser() = 0;
    // Opens an existing key.
    virtual long OpenKey(Key parent, const char* subKey, Key* result) = 0;
    // Opens a key, creating it when it is absent.
    virtual long CreateKey(Key parent, const char* subKey, Key* result) = 0;
    // The value at index: name (*nameSize characters with the terminator), type and data
    // (*dataSize bytes); anything but kSuccess when there is none or it does not fit.
    virtual long EnumValue(Key key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                           unsigned char* data, uint32_t* dataSize) = 0;
    virtual long SetValue(Key key, const char* name, uint32_t type, const unsigned char* data,
                          uint32_t size) = 0;
    virtual long CloseKey(Key key) = 0;
};

}  // namespace regvault
