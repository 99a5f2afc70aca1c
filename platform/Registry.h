#pragma once

#include <cstddef>
#include <cstdint>

// Key handles over the per-user hive (RegistryStore.h), shaped like the registry API so that
// code written against the Windows registry reads the same here. Each call reads or updates
// the hive file; a handle only names a key and holds nothing open on disk.
namespace registry {

using KeyHandle = struct OpenedKey*;

// HKEY_CURRENT_USER; it is always open and closing it does nothing.
extern const KeyHandle kCurrentUser;

// Results, numbered as the registry numbers them.
constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;
constexpr long kInvalidHandle = 6;
constexpr long kWriteFault = 29;
constexpr long kInvalidParameter = 87;
constexpr long kMoreData = 234;
constexpr long kNoMoreItems = 259;

// Opens an existing key below key ("" or null: the key itself); path names are separated by
// backslashes and compare without letter case.
long RegOpenKey(KeyHandle key, const char* subKey, KeyHandle* result);

// Opens a key below key, creating it and any missing parent first.
long RegCreateKey(KeyHandle key, const char* subKey, KeyHandle* result);

// The value at index, in creation order. *nameSize is the size of name in characters with the
// terminator and *dataSize the size of data in bytes; on return they hold the lengths stored
// (name without the terminator). kMoreData when the name or the data does not fit: nothing is
// stored then, and the two sizes hold what the value needs (the name's with the terminator).
// kNoMoreItems past the last value. type, data and dataSize may be null.
long RegEnumValue(KeyHandle key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                  unsigned char* data, uint32_t* dataSize);

// Creates or replaces a value ("" or null: the key's default value) with the type and bytes
// given. kWriteFault when the hive could not be written.
long RegSetValueEx(KeyHandle key, const char* name, uint32_t type, const unsigned char* data,
                   uint32_t size);

long RegCloseKey(KeyHandle key);

// The handles opened and not yet closed in this process.
size_t OpenKeyCount();

}  // namespace registry
