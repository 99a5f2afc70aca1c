#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// What one refresh may build from item templates. A list and its template are bounded by the
// download cap, but placeholders multiply them: a 300 KB template of %X% 100,000 times makes a
// 100 MB page out of a 1 KB field. These bounds turn such a list into an error instead of
// gigabytes of memory and tree file.
struct ExpansionLimits {
    // One item's page: an advisory page is some kilobytes, a thousand times less.
    std::size_t maxPageBytes = std::size_t{1} << 20;
    // All pages of one refresh: 40,000 records (the largest lists seen) of 6 KB each; the tree
    // holds them, the previous tree as much again, and the tree file takes them all.
    std::size_t maxTotalBytes = std::size_t{256} << 20;
    // Steps the expansions may take (characters and pieces visited): eight times what the
    // largest allowed pages need, about a second of work. Templates and records that force
    // many passes over a page (names and texts with '%') are caught here.
    std::uint64_t maxWork = std::uint64_t{2} << 30;
};

// A template expansion went beyond its ExpansionLimits. Nothing has been stored for the page
// that broke the bound.
class ExpansionLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pages and the work of one refresh so far, against its limits.
class ExpansionBudget {
public:
    explicit ExpansionBudget(ExpansionLimits limits = {}) : m_limits(limits) {}

    const ExpansionLimits& Limits() const { return m_limits; }

    // Throws ExpansionLimitError when a page of `bytes` is too large on its own.
    void CheckPage(std::size_t bytes) const {
        if (bytes > m_limits.maxPageBytes)
            ThrowPageTooLarge();
    }
    // Counts a finished page; throws ExpansionLimitError when it is too large on its own or
    // together with the pages before it.
    void ChargePage(std::size_t bytes);
    // Counts steps of work; throws ExpansionLimitError beyond the limit.
    void ChargeWork(std::uint64_t steps) {
        m_work += steps;
        if (m_work > m_limits.maxWork)
            ThrowTooMuchWork();
    }

private:
    [[noreturn]] void ThrowPageTooLarge() const;
    [[noreturn]] void ThrowTooMuchWork() const;

    ExpansionLimits m_limits;
    std::size_t m_totalBytes = 0;
    std::uint64_t m_work = 0;
};
