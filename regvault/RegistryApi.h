#pragma once

#include <cstdint>

namespace regvault {

// The five registry operations that the settings copy needs, so that one copy routine serves
// both the Windows registry and the registry layer of this system.
class RegistryApi {
public:
    using Key = void*;
    // Results, numbered as the Windows registry numbers them.
    static constexpr long kSuccess = 0;
    static constexpr long kMoreData = 234;
    static constexpr long kNoMoreItems = 259;

    virtual ~RegistryApi() = default;

    // HKEY_CURRENT_USER.
    virtual Key CurrentUser() = 0;
    // Opens an existing key.
    virtual long OpenKey(Key parent, const char* subKey, Key* result) = 0;
    // Opens a key, creating it when it is absent.
    virtual long CreateKey(Key parent, const char* subKey, Key* result) = 0;
    // The value at index: name (*nameSize characters with the terminator), type and data
    // (*dataSize bytes). kNoMoreItems past the last value; kMoreData when the name or the data
    // does not fit, *dataSize then holding the size the data needs (and *nameSize the name's,
    // where the registry tells it).
    virtual long EnumValue(Key key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                           unsigned char* data, uint32_t* dataSize) = 0;
    virtual long SetValue(Key key, const char* name, uint32_t type, const unsigned char* data,
                          uint32_t size) = 0;
    virtual long CloseKey(Key key) = 0;
};

}  // namespace regvault
