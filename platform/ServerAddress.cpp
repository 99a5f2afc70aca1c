/*
 * Takes addresses that a server names, strips the white space around them and accepts only http
 * and https addresses, matching the scheme in any letter case. A refused address becomes a
 * DownloadError whose message quotes it, cut short when long.
 */
#include "platform/ServerAddress.h"

#include "platform/InternetSession.h"
#include "platform/Text.h"

namespace serveraddress {

namespace {

bool HasPrefixNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           text::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Besides space, TAB and line breaks, this also counts vertical tab and form feed as white space.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// An address as a message quotes it: a server may send megabytes in its place.
std::string Quoted(std::string_view address) {
    // A 250-character address is shown as its first 200 characters, then "..." inside the quotes.
    constexpr std::size_t kShown = 200;
    if (address.size() <= kShown)
        return "\"" + std::string(address) + "\"";
    return "\"" + std::string(address.substr(0, kShown)) + "...\"";
}

}  // namespace

bool IsWebAddress(std::string_view address) {
    return HasPrefixNoCase(address, "http://") || HasPrefixNoCase(address, "https://");
}

std::string_view Trim(std::string_view address) {
    while (!address.empty() && IsBlank(address.front()))
        address.remove_prefix(1);
    while (!address.empty() && IsBlank(address.back()))
        address.remove_suffix(1);
    return address;
}

std::string Take(std::string_view address) {
    const std::string_view trimmed = Trim(address);
    if (!IsWebAddress(trimmed))
        throw DownloadError("The server named an address that is not an http or https address: " +
                            Quoted(trimmed));
    return std::string(trimmed);
}

}  // namespace serveraddress
