#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The path and data of an item, held apart from any tree.
struct ItemKey {
    std::string path;
    std::string data;
};

// The read items of the tree before a rebuild, to recognise them among the items the rebuild
// brings: an item is the same when its path and its data are equal, ignoring letter case.
// Marks count: where several items share a key, as many new items with it are read as old
// read items had it.
// Paths are hashed with letter case folded on the fly, so that no path and no page of data is
// ever lower-cased as a whole; data is compared only where a path matches, exactly first. The
// index copies the paths but only refers to the data, which must outlive it.
class ReadItemIndex {
public:
    // The read items of the old tree, in any order.
    void AddReadItem(std::string_view path, std::string_view data);
    bool Empty() const { return m_entries.empty(); }

    // The items of the new tree, one by one in pre-order.
    void AddNewItem(std::string_view path, std::string_view data);
    // For every new item, in order: whether it was read. The k-th old read item with a key
    // marks the k-th new item with that key; each marks one new item at most, and each new
    // item takes one mark at most. The pages are compared in the order they lie in memory,
    // which for a list that has not changed reads both trees' pages straight through instead
    // of jumping between them.
    std::vector<bool> MatchNewItems();
    // After MatchNewItems: copies of the old read items that marked no new item, in the order
    // they were added.
    std::vector<ItemKey> UnmatchedReadItems() const;

private:
    // A new item and an old read item with the same path, whose data remain to be compared.
    struct Candidate {
        std::size_t newItem;
        int entry;
        std::string_view data;  // the new item's
        bool bSameData;
    };

    struct Entry {
        std::uint64_t hash;
        std::size_t pathStart;  // the path's place in m_paths
        std::size_t pathSize;
        std::string_view data;
        int next;  // the next entry with the same hash, or -1
        bool bTaken;
    };

    // The slot of this hash: the one holding an entry with it, or the empty one where it goes.
    std::size_t Slot(std::uint64_t hash) const;
    void BuildSlots();

    std::string_view PathOf(const Entry& entry) const {
        return std::string_view(m_paths).substr(entry.pathStart, entry.pathSize);
    }

    std::vector<Entry> m_entries;
    std::string m_paths;       // every path, one after the other
    std::vector<int> m_slots;  // open addressing: 1 + the first entry with a hash, or 0
    std::size_t m_newItems = 0;
    std::vector<Candidate> m_candidates;  // in the order of the new items
};
