#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/VersionBlock.h"

// Reads a version block: the fixed file-version record, the first translation and the values
// of the string tables. The program's own block is compiled in (see VersionBlock.h).
class CFileVersionInfo {
public:
    CFileVersionInfo();
    virtual ~CFileVersionInfo();

    // Reads the version block of a module; a null name means the program itself, the only
    // module whose block is available. True when the fixed record carries its signature.
    bool ReadVersionInfo(const char* moduleName = nullptr);

    // A value of the string table of the first translation, such as "ProductVersion"; empty
    // when there is no block or no such value.
    std::string GetStringValue(const std::string& name) const;

    const FixedFileInfo& GetFixedInfo() const { return m_fixedInfo; }
    std::uint16_t GetLanguage() const { return m_nLanguage; }
    std::uint16_t GetCodePage() const { return m_nCodePage; }

private:
    FixedFileInfo m_fixedInfo;
    std::unique_ptr<VersionBlock> m_pVersionBlock;
    std::uint16_t m_nLanguage = 0;
    std::uint16_t m_nCodePage = 1252;
};
