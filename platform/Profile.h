#pragma once

#include <string>
#include <string_view>
#include <vector>

// The application's profile calls over the per-user registry (Registry.h): each section is a
// key below HKEY_CURRENT_USER\Software\<company key>\<ApplicationName()>, each entry a value in
// it. Until SetRegistryKey is called there is no root: reads give the default, writes fail.
void SetRegistryKey(std::string_view companyKey);

// The root key path, "Software\Corvane.Net\Sentinex" for the shipped program; empty while no
// company key is set.
std::string ProfileRoot();

// An integer stored as a DWORD; a missing value, or one of another type, gives nDefault.
int GetProfileInt(std::string_view section, std::string_view entry, int nDefault);

// A string value up to its terminator; a missing value, or one of another type, gives
// lpszDefault.
std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view lpszDefault = {});

// The names of the entries of a section, in the order they were created.
std::vector<std::string> GetProfileEntries(std::string_view section);

// Write a DWORD or a string (an empty text is stored as an empty string), creating the keys
// as needed. False when the value could not be stored.
bool WriteProfileInt(std::string_view section, std::string_view entry, int nValue);
bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
