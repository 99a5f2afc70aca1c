#pragma once

#include <cstdint>
#include <vector>

// The program's version block, compiled in from platform/VersionBlock.cpp.in: the fixed
// file-version record, the translation table and the string tables. Linux executables carry no
// version resource, so the build writes the values into a generated source instead.

// The fixed file-version record: 13 unsigned 32-bit words, the first being the signature.
struct FixedFileInfo {
    std::uint32_t dwSignature = 0;  // 0xFEEF04BD in a valid record
    std::uint32_t dwStrucVersion = 0;
    std::uint32_t dwFileVersionMS = 0;  // major << 16 | minor
    std::uint32_t dwFileVersionLS = 0;  // patch << 16 | build
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 0;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

struct VersionTranslation {
    std::uint16_t language;
    std::uint16_t codePage;
};

// One value of a string table; the table is named by language and code page ("040904b0").
struct VersionString {
    const char* table;
    const char* name;
    const char* value;
};

struct VersionBlock {
    FixedFileInfo fixed;
    std::vector<VersionTranslation> translations;
    std::vector<VersionString> strings;
};

// The block of the running program.
const VersionBlock& ProgramVersionBlock();
