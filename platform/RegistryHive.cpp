/*
 * Value encoders, the key tree, and the hive with its text form. RegistryKey keeps its values and
 * subkeys in vectors in creation order, plus maps from lower-cased names to positions. Lookups
 * therefore ignore letter case, while order and first spelling are kept. RegistryHive walks paths
 * through those maps, writes the tree with FormatValueLine and reads it back with ParseKeyLine and
 * ParseValueLine. While reading, it gathers each key's values in PendingValues before they reach
 * the tree. Copying, destroying and serializing use explicit stacks, so a deep tree does not
 * deepen the call stack.
 */
#include "platform/RegistryHive.h"

#include <algorithm>

#include "platform/RegistryLineSyntax.h"
#include "platform/Text.h"

namespace registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeaderVersion5 = "Windows Registry Editor Version 5.00";

// The values that the file gives one key, in the order of the file. They reach the key in one
// pass at the end, so that a deleted value costs no more than the line that deletes it.
class PendingValues {
public:
    // A name seen before, in any letter case, keeps its first spelling and its place and takes the
    // new value. A new name is appended.
    void Set(std::string name, RegistryValue value) {
        const auto [at, added] = m_live.emplace(text::ToLower(name), m_entries.size());
        if (added)
            m_entries.push_back({std::move(name), std::move(value)});
        else
            m_entries[at->second].second = std::move(value);
    }
    // A deleted entry stays behind as an empty slot, so the positions stored in m_live stay valid.
    // Removing it from m_live makes a later Set of that name append a new entry at the end.
    // Example: A=1, B=2, A=-, A=3 gives B and then A.
    void Delete(std::string_view name) {
        const auto found = m_live.find(text::ToLower(name));
        if (found == m_live.end())
            return;
        m_entries[found->second].second.reset();
        m_live.erase(found);
    }
    // Only entries not emptied by a deletion reach the key, in the order they were last added.
    void MoveInto(RegistryKey& key) {
        for (auto& [name, value] : m_entries) {
            if (value)
                key.SetValue(name, std::move(*value));
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<RegistryValue>>> m_entries;
    std::unordered_map<std::string, size_t> m_live;  // lower-cased name -> entry
};

}  // namespace

RegistryValue DwordValue(uint32_t value) {
    // Bytes go lowest first: 0x3c gives 3c 00 00 00.
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return {kTypeDword, std::move(data)};
}

std::optional<uint32_t> DwordOf(const RegistryValue& value) {
    if (value.type != kTypeDword || value.data.size() != 4)
        return std::nullopt;
    uint32_t number = 0;
    // Reading runs from the last byte down, so the first byte ends up lowest: 3c 00 00 00 gives
    // 0x3c.
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    return number;
}

RegistryValue StringValue(std::string_view text) {
    std::string data(text);
    // The terminator is stored with the text, so StringValue("") holds one NUL byte.
    data.push_back('\0');
    return {kTypeString, std::move(data)};
}

RegistryKey::~RegistryKey() {
    // The subtree is taken apart from the top, so that no destructor has subkeys left to free.
    std::vector<std::unique_ptr<RegistryKey>> pending = std::move(m_subkeys);
    // Each pass moves one key's children onto the stack before that key is destroyed. Every
    // destructor therefore finds no subkeys, and destruction never recurses more than one level.
    while (!pending.empty()) {
        const std::unique_ptr<RegistryKey> key = std::move(pending.back());
        pending.pop_back();
        for (auto& subkey : key->m_subkeys)
            pending.push_back(std::move(subkey));
        key->m_subkeys.clear();
    }
}

void RegistryKey::CopyOwnPart(const RegistryKey& other) {
    m_name = other.m_name;
    m_values = other.m_values;
    m_valueIndex = other.m_valueIndex;
    m_subkeyIndex = other.m_subkeyIndex;
}

RegistryKey::RegistryKey(const RegistryKey& other) {
    // Each pair is a source key and a target that is already allocated and empty. The target
    // copies the source's own part and then gets one empty child per source child, in the same
    // order, so the copied m_subkeyIndex positions match the new children.
    std::vector<std::pair<const RegistryKey*, RegistryKey*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->CopyOwnPart(*from);
        to->m_subkeys.reserve(from->m_subkeys.size());
        for (const auto& subkey : from->m_subkeys) {
            to->m_subkeys.push_back(std::make_unique<RegistryKey>());
            pending.emplace_back(subkey.get(), to->m_subkeys.back().get());
        }
    }
}

RegistryKey& RegistryKey::operator=(const RegistryKey& other) {
    // The other key is copied into a temporary, which is then move-assigned. The old subtree is
    // freed when its unique_ptrs are replaced.
    if (this != &other)
        *this = RegistryKey(other);
    return *this;
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view name) const {
    const auto found = m_subkeyIndex.find(text::ToLower(name));
    return found == m_subkeyIndex.end() ? nullptr : m_subkeys[found->second].get();
}

RegistryKey& RegistryKey::Subkey(std::string_view name) {
    // emplace inserts only when the lower-cased name is absent. The stored position is the current
    // size, which indexes the child pushed next.
    const auto [at, added] = m_subkeyIndex.emplace(text::ToLower(name), m_subkeys.size());
    if (added)
        m_subkeys.push_back(std::make_unique<RegistryKey>(std::string(name)));
    return *m_subkeys[at->second];
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
    const auto found = m_valueIndex.find(text::ToLower(name));
    return found == m_valueIndex.end() ? nullptr : &m_values[found->second].second;
}

void RegistryKey::SetValue(std::string_view name, RegistryValue value) {
    const auto [at, added] = m_valueIndex.emplace(text::ToLower(name), m_values.size());
    if (added)
        m_values.emplace_back(std::string(name), std::move(value));
    else
        m_values[at->second].second = std::move(value);
}

bool IsValidName(std::string_view name) {
    // The view is given length 3 so that the NUL is part of the set; the bare literal would end
    // before it.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<KeyPath> SplitKeyPath(std::string_view path) {
    KeyPath names;
    if (path.empty())
        return names;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('\\', start);
        // When no backslash is left, slash is npos, the length is huge and substr takes the rest.
        const std::string_view name = path.substr(start, slash - start);
        // "a\b" gives [a, b]. "a\\b" holds an empty name and "a\" ends in one, so both are
        // invalid, as is a 65th name.
        if (name.empty() || !IsValidName(name) || names.size() == kMaxKeyDepth)
            return std::nullopt;
        names.emplace_back(name);
        if (slash == std::string_view::npos)
            return names;
        start = slash + 1;
    }
}

const RegistryKey* RegistryHive::Find(const KeyPath& path) const {
    const RegistryKey* key = &m_root;
    for (const auto& name : path) {
        key = key->FindSubkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryKey& RegistryHive::Create(const KeyPath& path) {
    RegistryKey* key = &m_root;
    for (const auto& name : path)
        key = &key->Subkey(name);
    return *key;
}

std::string RegistryHive::Serialize() const {
    std::string out(kHeader);
    out.push_back('\n');
    // Keys in pre-order, each with its full path.
    std::vector<std::pair<const RegistryKey*, std::string>> pending{{&m_root, m_root.Name()}};
    while (!pending.empty()) {
        auto [key, path] = std::move(pending.back());
        pending.pop_back();
        out += "\n[" + path + "]\n";
        for (const auto& [name, value] : key->Values())
            out += FormatValueLine(name, value);
        const auto& subkeys = key->Subkeys();
        // Subkeys are pushed in reverse so that the first one is popped first, giving pre-order in
        // creation order.
        for (auto subkey = subkeys.rbegin(); subkey != subkeys.rend(); ++subkey)
            pending.emplace_back(subkey->get(), path + "\\" + (*subkey)->Name());
    }
    return out;
}

RegistryHive RegistryHive::Parse(std::string_view text, ParseReport* report) {
    RegistryHive hive;
    ParseReport problems;
    std::unordered_map<RegistryKey*, PendingValues> values;
    PendingValues* key = nullptr;  // the values of the key that the last good key line named
    bool sawContent = false;
    size_t lineNumber = 0;
    // A text that starts with these three bytes has them skipped before the first line.
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Every left-out item is counted, but only the first reason is kept, tagged with the line
    // where that item began.
    auto skip = [&](size_t number, const char* reason) {
        if (problems.skippedLines++ == 0)
            problems.firstProblem = "line " + std::to_string(number) + ": " + reason;
    };
    auto nextLine = [&]() {
        // For a last line without a newline, find gives npos and min clamps it to the size. pos
        // then moves one past the end, which ends the loop.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return TrimBlanks(line);
    };
    while (pos < text.size()) {
        const std::string_view line = nextLine();
        const size_t number = lineNumber;
        if (line.empty() || line.front() == ';')
            continue;
        if (!sawContent) {
            sawContent = true;
            // The first content line is only checked: if it is not a header, it is counted as
            // skipped, and reading goes on either way.
            if (line != kHeader && line != kHeaderVersion5)
                skip(number, "not a registry file");
        } else if (line.front() == '[') {
            const auto path = ParseKeyLine(line);
            // Keys are stored by unique_ptr, so their addresses stay fixed while the tree grows. A
            // key named twice in the file shares one PendingValues. A bad key line clears key, so
            // the values under it are skipped as "value outside a key".
            key = path ? &values[&hive.Create(*path)] : nullptr;
            if (!path) {
                // Backslashes are counted to tell depth from other faults: the root plus 65 names
                // has 65 backslashes.
                const bool deep =
                    static_cast<size_t>(std::count(line.begin(), line.end(), '\\')) > kMaxKeyDepth;
                skip(number, deep ? "key nested too deeply" : "bad key name");
            }
        } else {
            // A value may go on over lines that end in a backslash.
            std::string joined(line);
            // The trailing backslash is dropped and the next trimmed line appended. lineNumber
            // moves on, but number keeps the first line for the report.
            while (!joined.empty() && joined.back() == '\\' && pos < text.size()) {
                joined.pop_back();
                joined += nextLine();
            }
            const char* problem = "value outside a key";
            auto parsed = key ? ParseValueLine(joined, &problem) : std::nullopt;
            if (!parsed)
                skip(number, problem);
            else if (parsed->value)
                key->Set(std::move(parsed->name), std::move(*parsed->value));
            else
                key->Delete(parsed->name);
        }
    }
    if (!sawContent)
        problems.firstProblem = "empty file";
    // Values are moved only after every line is read, so a deletion anywhere in the file removes
    // the value.
    for (auto& [target, pending] : values)
        pending.MoveInto(*target);
    if (report)
        *report = std::move(problems);
    return hive;
}

}  // namespace registry
