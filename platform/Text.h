#pragma once

#include <string>
#include <string_view>

// Helpers for 8-bit text in the system code page (the locale's character set, chosen by
// setlocale(LC_ALL, "") at start). Letter case is folded character by character through the
// C library, so multibyte characters such as UTF-8 umlauts fold as well; bytes that do not
// form a valid character are kept as they are.
namespace text {

std::string ToLower(std::string_view s);
// The same into out, reusing its memory, for loops over many texts; s must not view out.
void ToLower(std::string_view s, std::string& out);

// Equality and ordering after folding letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

// The C library's atoi and atof: leading white space, an optional sign, then as many
// characters as form a number; 0 when there are none. Atoi clamps to the int range instead of
// overflowing; Atof always reads "." as the decimal point, whatever the locale says.
int Atoi(std::string_view s);
double Atof(std::string_view s);

}  // namespace text
