/*
 * Profile reads and writes turn a section and an entry into a key path and a value name under the
 * root built from the company key that SetRegistryKey stores. Reads take a hive snapshot and look
 * the value up. Writes make one hive update that creates any missing keys and then stores the
 * value. While the company key is empty, every path is missing, so reads return their defaults and
 * writes return false.
 */
#include "platform/Profile.h"

#include <optional>

#include "platform/ApplicationName.h"
#include "platform/RegistryStore.h"

namespace {

std::string& CompanyKey() {
    static std::string company;
    return company;
}

// The section is added as one more name. An empty section leaves a trailing backslash, which
// SplitKeyPath rejects, and a section that holds backslashes names a deeper key.
std::optional<registry::KeyPath> SectionPath(std::string_view section) {
    if (CompanyKey().empty())
        return std::nullopt;
    return registry::SplitKeyPath(ProfileRoot() + "\\" + std::string(section));
}

const registry::RegistryValue* Find(const registry::RegistryHive& hive, std::string_view section,
                                    std::string_view entry) {
    const auto path = SectionPath(section);
    const registry::RegistryKey* key = path ? hive.Find(*path) : nullptr;
    return key ? key->FindValue(entry) : nullptr;
}

bool Write(std::string_view section, std::string_view entry, registry::RegistryValue value) {
    const auto path = SectionPath(section);
    // A name holding a line break or NUL could not stand in the hive file, so it fails here before
    // any update is made.
    if (!path || !registry::IsValidName(entry))
        return false;
    return registry::UpdateHive([&](registry::RegistryHive& hive) {
        hive.Create(*path).SetValue(entry, std::move(value));
    });
}

}  // namespace

void SetRegistryKey(std::string_view companyKey) {
    CompanyKey() = std::string(companyKey);
}

std::string ProfileRoot() {
    return CompanyKey().empty() ? std::string()
                                : "Software\\" + CompanyKey() + "\\" + ApplicationName();
}

int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) {
    const auto hive = registry::ReadHive();
    const registry::RegistryValue* value = Find(*hive, section, entry);
    const auto number = value ? registry::DwordOf(*value) : std::nullopt;
    // DWORDs are kept unsigned, so WriteProfileInt stores -1 as the bytes ff ff ff ff.
    return number ? static_cast<int>(*number) : nDefault;
}

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view lpszDefault) {
    const auto hive = registry::ReadHive();
    const registry::RegistryValue* value = Find(*hive, section, entry);
    if (!value || value->type != registry::kTypeString)
        return std::string(lpszDefault);
    // The text stops at the first NUL, so "abc\0" gives "abc". With no NUL, find gives npos and
    // the whole data is returned.
    return value->data.substr(0, value->data.find('\0'));
}

std::vector<std::string> GetProfileEntries(std::string_view section) {
    std::vector<std::string> names;
    const auto hive = registry::ReadHive();
    const auto path = SectionPath(section);
    // A missing root, a bad section name or a missing key all give an empty list.
    if (const registry::RegistryKey* key = path ? hive->Find(*path) : nullptr) {
        for (const auto& value : key->Values())
            names.push_back(value.first);
    }
    return names;
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int nValue) {
    return Write(section, entry, registry::DwordValue(static_cast<uint32_t>(nValue)));
}

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
    return Write(section, entry, registry::StringValue(value));
}
