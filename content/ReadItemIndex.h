#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The read items of the tree before a rebuild, to recognise them when the rebuild brings them
// back: an item is the same when its path and its data are equal, ignoring letter case. Paths
// are hashed with letter case folded on the fly, so that no path and no page of data is ever
// lower-cased as a whole; data is compared only where a path matches, exactly first. The index
// copies the paths but only refers to the data, which must outlive it.
class ReadItemIndex {
public:
    void Add(std::string_view path, std::string_view data);
    bool Empty() const { return m_entries.empty(); }

    // True when a read item not taken before has this path and data; takes every such item,
    // so that only the first item of the new tree with that key is marked.
    bool Take(std::string_view path, std::string_view data);

private:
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
};
