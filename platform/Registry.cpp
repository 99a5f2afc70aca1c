/*
 * Registry key handles over the hive. Each handle is a heap-allocated path below
 * HKEY_CURRENT_USER, and it stays in a mutex-guarded set until RegCloseKey removes and frees it.
 * Every call checks that set first, so a closed or unknown handle is turned away before it is
 * dereferenced. Opening and enumerating read a fresh hive snapshot, while creating and setting
 * make one hive update each.
 */
#include "platform/Registry.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/RegistryStore.h"

namespace registry {

struct OpenedKey {
    KeyPath path;
};

namespace {

// The current-user key has the empty path, which is the hive root. It is never put in the set, so
// IsOpen and RegCloseKey check for it by address.
OpenedKey currentUser;

struct Handles {
    std::mutex mutex;
    std::set<const OpenedKey*> open;
};

Handles& Live() {
    static Handles handles;
    return handles;
}

bool IsOpen(KeyHandle key) {
    if (key == kCurrentUser)
        return true;
    Handles& handles = Live();
    std::lock_guard<std::mutex> guard(handles.mutex);
    return handles.open.count(key) != 0;
}

KeyHandle NewHandle(KeyPath path) {
    Handles& handles = Live();
    std::lock_guard<std::mutex> guard(handles.mutex);
    auto* key = new OpenedKey{std::move(path)};
    handles.open.insert(key);
    return key;
}

// The path of subKey below an open key, or nothing when the name is not valid or the key would
// lie deeper than the hive holds keys.
std::optional<KeyPath> PathBelow(KeyHandle key, const char* subKey) {
    auto below = SplitKeyPath(subKey ? subKey : "");
    // Depth counts the two parts together. An open key three names deep plus a 62-name subkey
    // gives 65, which is over 64, so it fails even though each part alone is valid.
    if (!below || key->path.size() + below->size() > kMaxKeyDepth)
        return std::nullopt;
    KeyPath path = key->path;
    path.insert(path.end(), below->begin(), below->end());
    return path;
}

long OpenOrCreate(KeyHandle key, const char* subKey, KeyHandle* result, bool create) {
    if (!result)
        return kInvalidParameter;
    *result = nullptr;
    if (!IsOpen(key))
        return kInvalidHandle;
    auto path = PathBelow(key, subKey);
    if (!path)
        return kInvalidParameter;
    // An existing key is opened without writing anything. When creating, hive.Create also makes
    // any missing parents in the same update.
    if (!ReadHive()->Find(*path)) {
        if (!create)
            return kFileNotFound;
        if (!UpdateHive([&](RegistryHive& hive) { hive.Create(*path); }))
            return kWriteFault;
    }
    *result = NewHandle(std::move(*path));
    return kSuccess;
}

}  // namespace

const KeyHandle kCurrentUser = &currentUser;

long RegOpenKey(KeyHandle key, const char* subKey, KeyHandle* result) {
    return OpenOrCreate(key, subKey, result, false);
}

long RegCreateKey(KeyHandle key, const char* subKey, KeyHandle* result) {
    return OpenOrCreate(key, subKey, result, true);
}

long RegEnumValue(KeyHandle key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                  unsigned char* data, uint32_t* dataSize) {
    if (!IsOpen(key))
        return kInvalidHandle;
    if (!name || !nameSize || (data && !dataSize))
        return kInvalidParameter;
    const auto hive = ReadHive();
    const RegistryKey* found = hive->Find(key->path);
    // A key deleted from the hive after its handle was opened reads as having no values.
    if (!found || index >= found->Values().size())
        return kNoMoreItems;
    const auto& [valueName, value] = found->Values()[index];
    // Example: the name "Item1" needs 6 characters with its terminator. With *nameSize 5 the call
    // returns kMoreData and sets it to 6. With 6 it copies the name and sets it to 5.
    const bool nameFits = valueName.size() + 1 <= *nameSize;
    // A null data buffer asks for no bytes, so the data always fits then.
    const bool dataFits = !data || value.data.size() <= *dataSize;
    if (!nameFits || !dataFits) {
        *nameSize = static_cast<uint32_t>(valueName.size() + 1);
        if (dataSize)
            *dataSize = static_cast<uint32_t>(value.data.size());
        return kMoreData;
    }
    std::memcpy(name, valueName.c_str(), valueName.size() + 1);
    *nameSize = static_cast<uint32_t>(valueName.size());
    if (type)
        *type = value.type;
    if (data)
        std::memcpy(data, value.data.data(), value.data.size());
    if (dataSize)
        *dataSize = static_cast<uint32_t>(value.data.size());
    return kSuccess;
}

long RegSetValueEx(KeyHandle key, const char* name, uint32_t type, const unsigned char* data,
                   uint32_t size) {
    if (!IsOpen(key))
        return kInvalidHandle;
    const std::string valueName = name ? name : "";
    if (!IsValidName(valueName) || (!data && size > 0))
        return kInvalidParameter;
    RegistryValue value{type, {}};
    if (data)
        value.data.assign(reinterpret_cast<const char*>(data), size);
    const bool stored = UpdateHive(
        [&](RegistryHive& hive) { hive.Create(key->path).SetValue(valueName, std::move(value)); });
    return stored ? kSuccess : kWriteFault;
}

long RegCloseKey(KeyHandle key) {
    if (key == kCurrentUser)
        return kSuccess;
    Handles& handles = Live();
    std::lock_guard<std::mutex> guard(handles.mutex);
    // erase says whether the handle was live, so closing the same handle a second time returns
    // kInvalidHandle and does not delete it twice.
    if (handles.open.erase(key) == 0)
        return kInvalidHandle;
    delete key;
    return kSuccess;
}

size_t OpenKeyCount() {
    Handles& handles = Live();
    std::lock_guard<std::mutex> guard(handles.mutex);
    return handles.open.size();
}

}  // namespace registry
