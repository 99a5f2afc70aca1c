// The syntax of one line of the hive's text form (RegistryHive.h): a key line
// "[HKEY_CURRENT_USER\...]" and a value line "name"=data, written and read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/RegistryHive.h"

namespace registry {

// "name"=data (or @=data for the key's default value) with its line break. A long hex list goes
// on over lines that end in a backslash.
std::string FormatValueLine(const std::string& name, const RegistryValue& value);

// The path below HKEY_CURRENT_USER that a key line names; nothing when the line is not one.
std::optional<KeyPath> ParseKeyLine(std::string_view line);

// What one value line holds: a value, or a deletion ("name"=-), which leaves no value.
struct ValueLine {
    std::string name;
    std::optional<RegistryValue> value;
};

// Reads a value line whose continuation lines are joined to it; nothing, with the reason in
// *problem, when the line is bad.
std::optional<ValueLine> ParseValueLine(std::string_view line, const char** problem);

// The text without the blanks and TABs around it.
std::string_view TrimBlanks(std::string_view s);

}  // namespace registry
