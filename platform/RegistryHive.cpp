#include "platform/RegistryHive.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"

namespace registry {
namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeaderVersion5 = "Windows Registry Editor Version 5.00";
constexpr size_t kHexLineWidth = 76;

// True when the bytes form well-built UTF-8 sequences.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xE  ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + length > s.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// A string that reads back exactly from its quoted form.
bool IsQuotable(const RegistryValue& value) {
    if (value.type != kTypeString || value.data.empty() || value.data.back() != '\0')
        return false;
    const std::string_view text(value.data.data(), value.data.size() - 1);
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7F;
    });
    return printable && IsUtf8(text);
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
    size_t lineStart = out.rfind('\n') + 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        out += hex;
        if (i + 1 == bytes.size())
            break;
        out.push_back(',');
        if (out.size() - lineStart > kHexLineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

std::string FormatValue(const std::string& name, const RegistryValue& value) {
    std::string line = name.empty() ? "@" : Quote(name);
    line.push_back('=');
    if (const auto number = DwordOf(value)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", *number);
        line += buffer;
    } else if (IsQuotable(value)) {
        line += Quote(std::string_view(value.data.data(), value.data.size() - 1));
    } else {
        char prefix[24];
        if (value.type == kTypeBinary)
            std::snprintf(prefix, sizeof prefix, "hex:");
        else
            std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        line += prefix;
        AppendHexBytes(line, value.data);
    }
    line.push_back('\n');
    return line;
}

void SerializeKey(const RegistryKey& key, const std::string& path, std::string& out) {
    out += "\n[" + path + "]\n";
    for (const auto& [name, value] : key.Values())
        out += FormatValue(name, value);
    for (const auto& subkey : key.Subkeys())
        SerializeKey(*subkey, path + "\\" + subkey->Name(), out);
}

// Reads a quoted text at s[pos] (pos at the opening quote); moves pos past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, size_t& pos) {
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        if (s[pos] == '"') {
            ++pos;
            return out;
        }
        if (s[pos] == '\\') {
            if (++pos == s.size() || (s[pos] != '\\' && s[pos] != '"'))
                return std::nullopt;
        }
        out.push_back(s[pos]);
    }
    return std::nullopt;
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    uint32_t number = 0;
    for (char c : s) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        number = (number << 4) | static_cast<uint32_t>(digit);
    }
    return number;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::string> ParseHexBytes(std::string_view list) {
    std::string bytes;
    if (Trim(list).empty())
        return bytes;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const auto byte = ParseHexNumber(Trim(list.substr(start, comma - start)), 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
        if (comma == std::string_view::npos)
            return bytes;
        start = comma + 1;
    }
}

std::optional<RegistryValue> ParseData(std::string_view data) {
    if (!data.empty() && data.front() == '"') {
        size_t pos = 0;
        auto text = ParseQuoted(data, pos);
        if (!text || pos != data.size())
            return std::nullopt;
        return StringValue(*text);
    }
    if (data.substr(0, 6) == "dword:") {
        const auto number = ParseHexNumber(data.substr(6), 8);
        if (!number)
            return std::nullopt;
        return DwordValue(*number);
    }
    RegistryValue value;
    size_t colon = 0;
    if (data.substr(0, 4) == "hex:") {
        colon = 3;
    } else if (data.substr(0, 4) == "hex(") {
        const size_t close = data.find("):");
        const auto type = close == std::string_view::npos
                              ? std::nullopt
                              : ParseHexNumber(data.substr(4, close - 4), 8);
        if (!type)
            return std::nullopt;
        value.type = *type;
        colon = close + 1;
    } else {
        return std::nullopt;
    }
    auto bytes = ParseHexBytes(data.substr(colon + 1));
    if (!bytes)
        return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// Parses "[HKEY_CURRENT_USER\...]" into the path below the root.
std::optional<KeyPath> ParseKeyHeader(std::string_view line) {
    if (line.size() < 2 || line.back() != ']')
        return std::nullopt;
    const std::string_view inner = line.substr(1, line.size() - 2);
    const size_t slash = inner.find('\\');
    if (!text::EqualsNoCase(inner.substr(0, slash), kRootName))
        return std::nullopt;
    if (slash == std::string_view::npos)
        return KeyPath{};
    const std::string_view rest = inner.substr(slash + 1);
    if (rest.empty())
        return std::nullopt;
    return SplitKeyPath(rest);
}

}  // namespace

RegistryValue DwordValue(uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return {kTypeDword, std::move(data)};
}

std::optional<uint32_t> DwordOf(const RegistryValue& value) {
    if (value.type != kTypeDword || value.data.size() != 4)
        return std::nullopt;
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    return number;
}

RegistryValue StringValue(std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    return {kTypeString, std::move(data)};
}

RegistryKey::RegistryKey(const RegistryKey& other)
    : m_name(other.m_name), m_values(other.m_values), m_valueIndex(other.m_valueIndex) {
    for (const auto& subkey : other.m_subkeys)
        m_subkeys.push_back(std::make_unique<RegistryKey>(*subkey));
}

RegistryKey& RegistryKey::operator=(const RegistryKey& other) {
    if (this != &other)
        *this = RegistryKey(other);
    return *this;
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view name) const {
    for (const auto& subkey : m_subkeys) {
        if (text::EqualsNoCase(subkey->Name(), name))
            return subkey.get();
    }
    return nullptr;
}

RegistryKey& RegistryKey::Subkey(std::string_view name) {
    if (const RegistryKey* found = FindSubkey(name))
        return const_cast<RegistryKey&>(*found);
    m_subkeys.push_back(std::make_unique<RegistryKey>(std::string(name)));
    return *m_subkeys.back();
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
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<KeyPath> SplitKeyPath(std::string_view path) {
    KeyPath names;
    if (path.empty())
        return names;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('\\', start);
        const std::string_view name = path.substr(start, slash - start);
        if (name.empty() || !IsValidName(name))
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
    SerializeKey(m_root, m_root.Name(), out);
    return out;
}

std::optional<RegistryHive> RegistryHive::Parse(std::string_view text, std::string* error) {
    RegistryHive hive;
    RegistryKey* key = nullptr;
    bool sawHeader = false;
    size_t lineNumber = 0;
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    auto fail = [&](const char* reason) -> std::optional<RegistryHive> {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return std::nullopt;
    };
    auto nextLine = [&]() {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    };
    while (pos < text.size()) {
        const std::string_view line = Trim(nextLine());
        if (line.empty() || line.front() == ';')
            continue;
        if (!sawHeader) {
            if (line != kHeader && line != kHeaderVersion5)
                return fail("not a registry file");
            sawHeader = true;
        } else if (line.front() == '[') {
            const auto path = ParseKeyHeader(line);
            if (!path)
                return fail("bad key name");
            key = &hive.Create(*path);
        } else {
            if (!key)
                return fail("value outside a key");
            std::string joined(line);
            while (!joined.empty() && joined.back() == '\\' && pos < text.size())
                joined = joined.substr(0, joined.size() - 1) + std::string(Trim(nextLine()));
            std::string name;
            size_t at = 0;
            if (joined.front() == '@') {
                at = 1;
            } else if (joined.front() == '"') {
                auto quoted = ParseQuoted(joined, at);
                if (!quoted)
                    return fail("bad value name");
                name = std::move(*quoted);
            } else {
                return fail("expected a key or a value");
            }
            if (at >= joined.size() || joined[at] != '=')
                return fail("expected '='");
            auto value = ParseData(std::string_view(joined).substr(at + 1));
            if (!value)
                return fail("bad value data");
            key->SetValue(name, std::move(*value));
        }
    }
    if (!sawHeader)
        return fail("empty file");
    return hive;
}

}  // namespace registry
