// The settings file from bytes: the ".reg" text of the registry hive, read tolerantly. Whatever
// it keeps, it writes back in a form that reads again whole and to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/RegistryHive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const registry::RegistryHive hive =
        registry::RegistryHive::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = hive.Serialize();
    registry::RegistryHive::ParseReport report;
    const registry::RegistryHive again = registry::RegistryHive::Parse(text, &report);
    if (report.Damaged() || again.Serialize() != text)
        std::abort();
    return 0;
}
