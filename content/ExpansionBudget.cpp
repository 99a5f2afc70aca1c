/*
 * Throws the limit errors with their messages and adds finished pages to the refresh's total, so
 * the header's inline checks stay small.
 */
#include "content/ExpansionBudget.h"

void ExpansionBudget::ChargePage(std::size_t bytes) {
    CheckPage(bytes);
    // Subtracting instead of adding cannot overflow, since the total never exceeds the limit: with
    // 255 MB charged of 256 MB, a 2 MB page (2 > 1) throws and leaves the total unchanged.
    if (bytes > m_limits.maxTotalBytes - m_totalBytes)
        throw ExpansionLimitError("all item pages together would be larger than " +
                                  std::to_string(m_limits.maxTotalBytes) + " bytes");
    m_totalBytes += bytes;
}

void ExpansionBudget::ThrowPageTooLarge() const {
    throw ExpansionLimitError("an item page would be larger than " +
                              std::to_string(m_limits.maxPageBytes) + " bytes");
}

void ExpansionBudget::ThrowTooMuchWork() const {
    throw ExpansionLimitError("expanding the item template takes more than " +
                              std::to_string(m_limits.maxWork) + " steps");
}
