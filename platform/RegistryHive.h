#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace registry {

// Value types, numbered as the registry numbers them.
constexpr uint32_t kTypeString = 1;  // REG_SZ: text and its terminating NUL
constexpr uint32_t kTypeBinary = 3;  // REG_BINARY
constexpr uint32_t kTypeDword = 4;   // REG_DWORD: 4 bytes, little-endian

// A value keeps its type and its exact bytes, whatever they are.
struct RegistryValue {
    uint32_t type = kTypeBinary;
    std::string data;

    bool operator==(const RegistryValue& other) const {
        return type == other.type && data == other.data;
    }
};

RegistryValue DwordValue(uint32_t value);
// The number of a DWORD value; nothing for any other type or size.
std::optional<uint32_t> DwordOf(const RegistryValue& value);
RegistryValue StringValue(std::string_view text);

// The deepest key below HKEY_CURRENT_USER, in names. The program's own keys are four deep; the
// bound keeps a hand-made chain of keys from making the file, in which every key is written
// with its full path, grow with the square of its depth.
constexpr size_t kMaxKeyDepth = 64;

// One key: its values in the order they were created and its subkeys in the order they were
// created. Key names and value names compare without letter case; the spelling of the first
// creation is kept. Copying and destroying walk the subtree without recursion.
class RegistryKey {
public:
    explicit RegistryKey(std::string name = {}) : m_name(std::move(name)) {}
    ~RegistryKey();
    RegistryKey(const RegistryKey& other);
    RegistryKey& operator=(const RegistryKey& other);
    RegistryKey(RegistryKey&&) = default;
    RegistryKey& operator=(RegistryKey&&) = default;

    const std::string& Name() const { return m_name; }

    const RegistryKey* FindSubkey(std::string_view name) const;
    RegistryKey& Subkey(std::string_view name);  // found or created
    const std::vector<std::unique_ptr<RegistryKey>>& Subkeys() const { return m_subkeys; }

    const RegistryValue* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, RegistryValue value);
    const std::vector<std::pair<std::string, RegistryValue>>& Values() const { return m_values; }

private:
    // The name and the values, without the subkeys.
    void CopyOwnPart(const RegistryKey& other);

    std::string m_name;
    std::vector<std::pair<std::string, RegistryValue>> m_values;
    std::unordered_map<std::string, size_t> m_valueIndex;  // lower-cased name -> position
    std::vector<std::unique_ptr<RegistryKey>> m_subkeys;
    std::unordered_map<std::string, size_t> m_subkeyIndex;  // lower-cased name -> position
};

// A key path below HKEY_CURRENT_USER, one name per level.
using KeyPath = std::vector<std::string>;

// Splits "Software\Corvane.Net\Sentinex" at the backslashes. An empty text is the key itself;
// an empty name between backslashes, a line break or NUL in a name, or more than kMaxKeyDepth
// names make the path invalid.
std::optional<KeyPath> SplitKeyPath(std::string_view path);

// A name that can stand in the hive file: no line break and no NUL.
bool IsValidName(std::string_view name);

// The whole per-user tree (HKEY_CURRENT_USER) and its text form, the ".reg" file syntax:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Corvane.Net\Sentinex\Settings]
//   "RefreshMinutes"=dword:0000003c
//   "Default"="SnxWelcome.html"
//   "Item1"=hex(1):01,4c,69,6e,75,78,00
//
// Strings that are plain UTF-8 text without control characters are written in quotes; any
// other string (a check prefix byte, a TAB, bytes of another character set, no terminator) is
// written as hex(1) so that its bytes come back exactly.
//
// Reading keeps every line it understands and leaves out the others: a value line that cannot
// be read, a key line that cannot be read together with the values under it, a key deeper than
// kMaxKeyDepth. A deleted value ("Name"=-) reads as no value. Reading takes time in proportion
// to the text.
class RegistryHive {
public:
    RegistryKey& Root() { return m_root; }
    const RegistryKey& Root() const { return m_root; }

    const RegistryKey* Find(const KeyPath& path) const;
    RegistryKey& Create(const KeyPath& path);

    std::string Serialize() const;

    // What reading the text form had to leave out.
    struct ParseReport {
        size_t skippedLines = 0;   // a value and its continuation lines count as one
        std::string firstProblem;  // "line 7: bad value data"; empty when nothing was left out

        bool Damaged() const { return !firstProblem.empty(); }
    };

    // Reads the text form, keeping what it can (see above); report, when given, says what was
    // left out. A first line other than "REGEDIT4" is left out, and an empty text is damaged.
    static RegistryHive Parse(std::string_view text, ParseReport* report = nullptr);

private:
    RegistryKey m_root{"HKEY_CURRENT_USER"};
};

}  // namespace registry
