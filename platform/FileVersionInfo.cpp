/*
 * Reads the version block compiled into the program. ReadVersionInfo copies that block, keeps its
 * fixed record, and takes the language and code page from its first translation. GetStringValue
 * then looks names up in the string table that those two select.
 */
#include "platform/FileVersionInfo.h"

#include <cstdio>

#include "platform/Text.h"

CFileVersionInfo::CFileVersionInfo() = default;

CFileVersionInfo::~CFileVersionInfo() = default;

bool CFileVersionInfo::ReadVersionInfo(const char* moduleName) {
    // Reset before anything else, so that a call with a module name leaves no block behind, and
    // GetStringValue then returns empty.
    m_nCodePage = 1252;
    m_fixedInfo = FixedFileInfo{};
    m_pVersionBlock.reset();
    if (moduleName)
        return false;

    m_pVersionBlock = std::make_unique<VersionBlock>(ProgramVersionBlock());
    m_fixedInfo = m_pVersionBlock->fixed;
    if (!m_pVersionBlock->translations.empty()) {
        m_nLanguage = m_pVersionBlock->translations.front().language;
        m_nCodePage = m_pVersionBlock->translations.front().codePage;
    }
    return m_fixedInfo.dwSignature == kFixedFileInfoSignature;
}

std::string CFileVersionInfo::GetStringValue(const std::string& name) const {
    if (!m_pVersionBlock)
        return {};
    char table[16];
    // The table name is the language, then the code page, each as four hex digits: language 0x0409
    // with code page 1252 gives "040904e4".
    std::snprintf(table, sizeof table, "%04x%04x", m_nLanguage, m_nCodePage);
    // Table and value names are found without regard to letter case, as in a version resource.
    for (const VersionString& entry : m_pVersionBlock->strings) {
        if (text::EqualsNoCase(entry.table, table) && text::EqualsNoCase(entry.name, name))
            return entry.value;
    }
    return {};
}
