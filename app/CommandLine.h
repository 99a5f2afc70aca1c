#pragma once

#include <string>

// The command line tail: the arguments after the program name (argv[1] onwards), joined with
// single blanks. The shell has already removed quotes and split at blanks, so an argument
// that holds blanks comes back as several words; nothing is re-quoted. Empty when there are
// no arguments.
std::string CommandLineTail(int argc, const char* const* argv);

// The address of the contents (redirector) page. When the tail contains "/test" (letter case
// counts, anywhere, even inside a word), the address is everything after "/test" and the one
// character that follows it, taken verbatim up to the end of the tail; otherwise it is
// defaultUrl. A tail that ends right after "/test" gives the empty address, exactly like
// "/test" followed by a lone blank: the switch was given, so the default is not used, and the
// empty address fails to download like any other bad one.
std::string ContentsUrlFromCommandLine(const std::string& tail, const std::string& defaultUrl);

// The generated message page in the given directory: the directory, a "/" only when it does
// not already end in one, then "Message.html".
std::string MessageFilePath(const std::string& currentDirectory);
