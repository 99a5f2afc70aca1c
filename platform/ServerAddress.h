#pragma once

#include <string>
#include <string_view>

// Addresses that a downloaded page names (the contents page, item lists, templates, the
// banner) come from the server, not from the user. They are taken without the white space
// around them, and they must be http or https addresses: a server may not make the program
// read the user's disk or run anything but a web request.
namespace serveraddress {

// True when the address begins with "http://" or "https://", the scheme in any letter case.
bool IsWebAddress(std::string_view address);

// The address without the white space (space, TAB, line breaks) around it.
std::string_view Trim(std::string_view address);

// The trimmed address. Throws DownloadError, naming the address and why it is refused, when
// it is not a web address: it fails as a download that cannot be opened does.
std::string Take(std::string_view address);

}  // namespace serveraddress
