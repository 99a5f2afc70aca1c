/*
 * Formats and parses single lines of the .reg text. FormatValueLine chooses the dword, quoted or
 * hex form so that ParseValueLine reads back the same type and the same bytes. ParseKeyLine turns
 * a bracketed path into a KeyPath. Quote escapes only backslash and double quote, which are the
 * only escapes ParseQuoted accepts. Long hex lists are broken with a trailing backslash, which the
 * hive reader joins before calling ParseValueLine.
 */
#include "platform/RegistryLineSyntax.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"

namespace registry {
namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr size_t kHexLineWidth = 76;

// True when the bytes form well-built UTF-8 sequences.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
        // 11110xxx gives 4. Any other lead, such as a lone 0x80, gives 0. Example: c3 a9 is one
        // 2-byte sequence.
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
    // The last byte must be the terminator; a string without one goes to hex.
    if (value.type != kTypeString || value.data.empty() || value.data.back() != '\0')
        return false;
    const std::string_view text(value.data.data(), value.data.size() - 1);
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 include TAB and NUL, so a TAB or an inner NUL forces the hex form.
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
    // lineStart marks where the current output line begins. With no newline yet, rfind gives npos
    // and adding 1 wraps it to 0.
    size_t lineStart = out.rfind('\n') + 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        out += hex;
        if (i + 1 == bytes.size())
            break;
        out.push_back(',');
        // The list breaks after a comma once the line is longer than kHexLineWidth. lineStart is
        // set just past the new newline, so the two-space indent counts toward the next line.
        if (out.size() - lineStart > kHexLineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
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
    // Running out of text without a closing quote fails.
    return std::nullopt;
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t maxDigits) {
    // At most 2 digits for a byte and 8 for a DWORD or a type keep the result inside 32 bits.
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

std::optional<std::string> ParseHexBytes(std::string_view list) {
    std::string bytes;
    // A blank list is empty data, so "hex:" reads as an empty binary value. A trailing comma
    // leaves an empty item, which fails.
    if (TrimBlanks(list).empty())
        return bytes;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const auto byte = ParseHexNumber(TrimBlanks(list.substr(start, comma - start)), 2);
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
        // Any text after the closing quote makes the data invalid.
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
    // colon indexes the colon: 3 for "hex:". For "hex(4):" close is 5 and colon is 6, and the
    // bytes start right after it.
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

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string FormatValueLine(const std::string& name, const RegistryValue& value) {
    // The empty name is the key's default value, written as "@".
    std::string line = name.empty() ? "@" : Quote(name);
    line.push_back('=');
    // Only type 4 with exactly 4 bytes uses the dword form; a DWORD-typed value of another size
    // falls through to hex(4).
    if (const auto number = DwordOf(value)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", *number);
        line += buffer;
    } else if (IsQuotable(value)) {
        line += Quote(std::string_view(value.data.data(), value.data.size() - 1));
    } else {
        char prefix[24];
        // Binary values are written without a type number because ParseData gives that type when
        // none is written.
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

std::optional<KeyPath> ParseKeyLine(std::string_view line) {
    if (line.size() < 2 || line.back() != ']')
        return std::nullopt;
    const std::string_view inner = line.substr(1, line.size() - 2);
    const size_t slash = inner.find('\\');
    // The first name must be HKEY_CURRENT_USER in any letter case. "[HKEY_CURRENT_USER]" alone is
    // the root, with an empty path, while a trailing backslash after it fails.
    if (!text::EqualsNoCase(inner.substr(0, slash), kRootName))
        return std::nullopt;
    if (slash == std::string_view::npos)
        return KeyPath{};
    const std::string_view rest = inner.substr(slash + 1);
    if (rest.empty())
        return std::nullopt;
    return SplitKeyPath(rest);
}

std::optional<ValueLine> ParseValueLine(std::string_view line, const char** problem) {
    ValueLine parsed;
    size_t at = 0;
    if (!line.empty() && line.front() == '@') {
        at = 1;
    } else if (!line.empty() && line.front() == '"') {
        auto quoted = ParseQuoted(line, at);
        if (!quoted || !IsValidName(*quoted)) {
            *problem = "bad value name";
            return std::nullopt;
        }
        parsed.name = std::move(*quoted);
    } else {
        *problem = "expected a key or a value";
        return std::nullopt;
    }
    // No blanks are allowed between the name and '='.
    if (at >= line.size() || line[at] != '=') {
        *problem = "expected '='";
        return std::nullopt;
    }
    const std::string_view data = line.substr(at + 1);
    // "-" marks a deletion: the name comes back with no value.
    if (data == "-")
        return parsed;
    parsed.value = ParseData(data);
    if (!parsed.value) {
        *problem = "bad value data";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace registry
