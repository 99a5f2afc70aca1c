#include "platform/Text.h"

#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace text {
namespace {

bool IsAscii(std::string_view s) {
    // Without an early exit the loop runs many bytes at a time; names are short.
    unsigned char bits = 0;
    for (char c : s)
        bits |= static_cast<unsigned char>(c);
    return bits < 0x80;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// White space as the C library's "C" locale has it.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The position after the decimal digits that start at `pos`.
size_t SkipDigits(std::string_view s, size_t pos) {
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
        ++pos;
    return pos;
}

}  // namespace

std::string ToLower(std::string_view s) {
    std::string out;
    ToLower(s, out);
    return out;
}

void ToLower(std::string_view s, std::string& out) {
    // ASCII, by far the common case, is folded in place eight bytes at a time up to the first
    // byte outside it; every character before that byte is complete, so the C library takes
    // over from there.
    out.clear();
    out.append(s);  // costs less than assign or resize when out has room already
    char* const folded = out.data();
    size_t pos = 0;
    for (; pos + 8 <= s.size(); pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, folded + pos, 8);
        if (word & kHighBits)
            break;
        word = FoldAsciiWord(word);
        std::memcpy(folded + pos, &word, 8);
    }
    for (; pos < s.size() && static_cast<unsigned char>(folded[pos]) < 0x80; ++pos)
        folded[pos] = AsciiLower(folded[pos]);
    if (pos == s.size())
        return;
    out.resize(pos);
    std::mbstate_t in{};
    char buffer[MB_LEN_MAX];
    while (pos < s.size()) {
        wchar_t wc = 0;
        const size_t len = std::mbrtowc(&wc, s.data() + pos, s.size() - pos, &in);
        if (len == 0 || len == static_cast<size_t>(-1) || len == static_cast<size_t>(-2)) {
            // A NUL, an invalid or a truncated sequence: keep the byte, start afresh after it.
            out.push_back(AsciiLower(s[pos]));
            in = std::mbstate_t{};
            ++pos;
            continue;
        }
        std::mbstate_t outState{};
        const size_t written =
            std::wcrtomb(buffer, static_cast<wchar_t>(std::towlower(wc)), &outState);
        if (written == static_cast<size_t>(-1))
            out.append(s.data() + pos, len);
        else
            out.append(buffer, written);
        pos += len;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Names and keys usually match to the letter; that needs no folding at all.
    if (a == b)
        return true;
    if (IsAscii(a) && IsAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
    }
    return ToLower(a) == ToLower(b);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const int result = ToLower(a).compare(ToLower(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int Atoi(std::string_view s) {
    const std::string copy(s);
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double Atof(std::string_view s) {
    // Only the decimal form is a number here: the C library's strtod would also take
    // hexadecimal ("0x2"), "inf", "infinity" and "nan", which no version number or other
    // plain decimal text means.
    size_t end = 0;
    while (end < s.size() && IsSpace(s[end]))
        ++end;
    const size_t start = end;
    if (end < s.size() && (s[end] == '+' || s[end] == '-'))
        ++end;
    const size_t integerEnd = SkipDigits(s, end);
    bool bDigits = integerEnd > end;
    end = integerEnd;
    if (end < s.size() && s[end] == '.') {
        const size_t fractionEnd = SkipDigits(s, end + 1);
        bDigits = bDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!bDigits)
        return 0.0;
    // An exponent counts only with a digit in it.
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-'))
            ++exponent;
        const size_t exponentEnd = SkipDigits(s, exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string number(s.substr(start, end - start));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

}  // namespace text
