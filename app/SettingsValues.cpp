/*
 * Parses the refresh interval as typed, and sums up which keyword list changed.
 */
#include "app/SettingsValues.h"

#include <algorithm>
#include <cctype>

std::string ValidateRefreshMinutes(std::string_view typed, int& minutes) {
    // isspace gets an unsigned char because a negative char value is undefined behaviour for it.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t begin = 0;
    size_t end = typed.size();
    while (begin < end && isSpace(typed[begin]))
        ++begin;
    while (end > begin && isSpace(typed[end - 1]))
        --end;
    const bool negative = begin < end && typed[begin] == '-';
    if (begin < end && (typed[begin] == '-' || typed[begin] == '+'))
        ++begin;
    const std::string_view digits = typed.substr(begin, end - begin);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return "Please enter an integer.";
    // Any number of digits is an integer; only the range decides whether it is taken.
    long long value = 0;
    for (const char c : digits) {
        // Stopping once the value passes the maximum keeps a long digit string from overflowing:
        // "99999999999" stops at 9999, and the range check refuses it.
        value = value * 10 + (c - '0');
        if (value > kMaxRefreshMinutes)
            break;
    }
    if (negative)
        value = -value;
    // "-0" passes as 0, "-5" fails this range test, and a lone "+" has already failed as not an
    // integer.
    if (value < kMinRefreshMinutes || value > kMaxRefreshMinutes)
        return "Please enter an integer between " + std::to_string(kMinRefreshMinutes) + " and " +
               std::to_string(kMaxRefreshMinutes) + ".";
    minutes = static_cast<int>(value);
    return {};
}

int SettingsValues::GetChangeState() const {
    return m_bExclusionsChanged ? 2 : m_bAlertsChanged ? 1 : 0;
}
