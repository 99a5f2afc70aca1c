#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"

// A key line of the settings file that names a key this many levels below HKEY_CURRENT_USER,
// each level called "k", with its line break.
inline std::string DeepKeyLine(size_t levels) {
    std::string line = "[HKEY_CURRENT_USER";
    for (size_t i = 0; i < levels; ++i)
        line += "\\k";
    return line + "]\n";
}

// The copies "registry.reg.broken-..." kept beside the settings file.
inline std::vector<std::filesystem::path> SetAsideFiles() {
    std::vector<std::filesystem::path> found;
    const std::filesystem::path folder = registry::HivePath().parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("registry.reg.broken-", 0) == 0)
            found.push_back(entry.path());
    }
    return found;
}
