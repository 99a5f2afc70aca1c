#pragma once

// What the program and its companion tools share about where they live: the company key under
// which the settings are kept, and where the maker publishes the redirector page
// ("/test <address>" on the command line replaces it).
inline constexpr char kCompanyKey[] = "Corvane.Net";
inline constexpr char kDefaultContentsUrl[] = "http://www.corvane.net/monitor/data.html";
