#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Helpers for 8-bit text in the system code page (the locale's character set, chosen by
// setlocale(LC_ALL, "") at start). Letter case is folded character by character through the
// C library, so multibyte characters such as UTF-8 umlauts fold as well; bytes that do not
// form a valid character are kept as they are.
namespace text {

// Every byte of an eight-byte word is ASCII when none has its high bit set.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes of ASCII with the capital letters made small, all at once: a byte below 0x80
// plus 0x3F reaches 0x80 from 'A' on, plus 0x25 from '[' on, and no sum carries into the next
// byte. Only for words without kHighBits.
constexpr std::uint64_t FoldAsciiWord(std::uint64_t word) {
    const std::uint64_t fromA = word + 0x3F3F3F3F3F3F3F3FULL;
    const std::uint64_t pastZ = word + 0x2525252525252525ULL;
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

std::string ToLower(std::string_view s);
// The same into out, reusing its memory, for loops over many texts; s must not view out.
void ToLower(std::string_view s, std::string& out);

// Equality and ordering after folding letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

// The C library's atoi and atof: leading white space, an optional sign, then as many
// characters as form a decimal number; 0 when there are none. Atoi clamps to the int range
// instead of overflowing. Atof reads digits with at most one decimal point, always ".",
// whatever the locale says, and an optional exponent; hexadecimal numbers, "inf" and "nan"
// are no numbers to it.
int Atoi(std::string_view s);
double Atof(std::string_view s);

}  // namespace text
