// The two entries that the installer calls. Each takes five 32-bit arguments, which it ignores,
// and returns 1 for success and 0 for failure; on Windows they use the stdcall convention and
// Regvault.def gives them their names and ordinals.
#include <cstdint>

#include "regvault/CopySettingsKeys.h"
#include "regvault/PlatformRegistryApi.h"

#ifdef _WIN32
#define REGVAULT_API __stdcall
#else
#include "platform/RegistryStore.h"
#define REGVAULT_API __attribute__((visibility("default")))
#endif

namespace {

int32_t Copy(regvault::CopyDirection direction) {
    regvault::PlatformRegistryApi api;
#ifdef _WIN32
    return regvault::CopySettingsKeys(api, direction);
#else
    // The whole copy is one replacement of the hive, made under its lock; the copy has
    // succeeded only once that replacement is on disk.
    registry::HiveBatch batch;
    const int32_t result = regvault::CopySettingsKeys(api, direction);
    return batch.Commit() ? result : 0;
#endif
}

}  // namespace

extern "C" {

REGVAULT_API int32_t SaveReg(int32_t, int32_t, int32_t, int32_t, int32_t) {
    return Copy(regvault::CopyDirection::Save);
}

REGVAULT_API int32_t RestoreReg(int32_t, int32_t, int32_t, int32_t, int32_t) {
    return Copy(regvault::CopyDirection::Restore);
}

}  // extern "C"
