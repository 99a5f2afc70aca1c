#include "monitor/ReadItemIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>

#include "platform/Text.h"

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
// Below this many pages a second thread would cost more than it saves.
constexpr std::size_t kPagesForTwoThreads = 2048;

// A hash of the bytes eight at a time; `fold` makes capital ASCII letters small. False when
// folding meets a byte outside ASCII.
bool HashWords(std::string_view s, bool fold, std::uint64_t& hash) {
    hash = s.size() * kMultiplier;
    for (size_t at = 0; at < s.size(); at += 8) {
        // Whole words are read with one fixed-size copy; only the last one may be shorter.
        std::uint64_t word = 0;
        if (s.size() - at >= 8)
            std::memcpy(&word, s.data() + at, 8);
        else
            std::memcpy(&word, s.data() + at, s.size() - at);
        if (fold) {
            if (word & text::kHighBits)
                return false;
            word = text::FoldAsciiWord(word);
        }
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    hash ^= hash >> 32;
    hash *= kMultiplier;
    hash ^= hash >> 29;
    return true;
}

// A hash of the text with its letter case folded as text::ToLower folds it. ASCII, by far the
// common case, is folded eight bytes at a time; any other text goes through ToLower.
std::uint64_t FoldedHash(std::string_view s) {
    std::uint64_t hash;
    if (!HashWords(s, true, hash))
        HashWords(text::ToLower(s), false, hash);
    return hash;
}

}  // namespace

void ReadItemIndex::AddReadItem(std::string_view path, std::string_view data) {
    m_entries.push_back({FoldedHash(path), m_paths.size(), path.size(), data, -1, false});
    m_paths.append(path);
    m_slots.clear();
}

std::size_t ReadItemIndex::Slot(std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (m_slots[slot] != 0 && m_entries[m_slots[slot] - 1].hash != hash)
        slot = (slot + 1) & mask;
    return slot;
}

void ReadItemIndex::BuildSlots() {
    std::size_t size = 16;
    while (size < 2 * m_entries.size())
        size *= 2;
    m_slots.assign(size, 0);
    // Walking backwards leaves every chain in the order the entries were added.
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
        const std::size_t slot = Slot(m_entries[i].hash);
        m_entries[i].next = m_slots[slot] - 1;
        m_slots[slot] = i + 1;
    }
}

void ReadItemIndex::AddNewItem(std::string_view path, std::string_view data) {
    const std::size_t newItem = m_newItems++;
    if (m_entries.empty())
        return;
    if (m_slots.empty())
        BuildSlots();
    for (int i = m_slots[Slot(FoldedHash(path))] - 1; i >= 0; i = m_entries[i].next) {
        const std::string_view entryPath = PathOf(m_entries[i]);
        if (entryPath == path || text::EqualsNoCase(entryPath, path))
            m_candidates.push_back({newItem, i, data, false});
    }
}

std::vector<bool> ReadItemIndex::MatchNewItems() {
    std::vector<Candidate*> byPlace(m_candidates.size());
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        byPlace[i] = &m_candidates[i];
    std::sort(byPlace.begin(), byPlace.end(), [](const Candidate* a, const Candidate* b) {
        return std::less<const char*>()(a->data.data(), b->data.data());
    });
    const auto compare = [this, &byPlace](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            Candidate& candidate = *byPlace[i];
            const std::string_view old = m_entries[candidate.entry].data;
            candidate.bSameData = old == candidate.data || text::EqualsNoCase(old, candidate.data);
        }
    };
    // Many pages are compared in two halves at once, each half on a core of its own.
    const std::size_t half = byPlace.size() < kPagesForTwoThreads ? 0 : byPlace.size() / 2;
    std::future<void> secondHalf =
        std::async(std::launch::async | std::launch::deferred, compare, half, byPlace.size());
    compare(0, half);
    secondHalf.get();
    // The marks themselves follow the order of the new items.
    std::vector<bool> read(m_newItems, false);
    // A new item's candidates come in the order the old items were added, so the first new
    // item with a key takes the first old mark with it, the second the second, and so on.
    for (const Candidate& candidate : m_candidates) {
        Entry& entry = m_entries[candidate.entry];
        if (candidate.bSameData && !entry.bTaken && !read[candidate.newItem])
            entry.bTaken = read[candidate.newItem] = true;
    }
    return read;
}

std::vector<ItemKey> ReadItemIndex::UnmatchedReadItems() const {
    std::vector<ItemKey> unmatched;
    for (const Entry& entry : m_entries)
        if (!entry.bTaken)
            unmatched.push_back({std::string(PathOf(entry)), std::string(entry.data)});
    return unmatched;
}
