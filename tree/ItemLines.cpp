// The item-line operations of CItemTree: one line "path TAB data TAB image TAB selected image"
// per item, in pre-order, so that the depths alone rebuild the tree.

#include <algorithm>
#include <string>

#include "platform/Text.h"
#include "tree/ItemTree.h"

namespace {

// Entries of the parent table: entry d is the parent of a line at depth d.
constexpr int kParentEntries = CItemTree::kDeepestItemLevel + 1;

// The characters from `pos` up to the next TAB or the end; `pos` moves past that TAB.
std::string_view NextField(std::string_view line, size_t& pos) {
    if (pos > line.size())
        return {};
    const size_t tab = std::min(line.find('\t', pos), line.size());
    const std::string_view field = line.substr(pos, tab - pos);
    pos = tab + 1;
    return field;
}

}  // namespace

ItemLine CItemTree::ParseItemLine(std::string_view line) {
    size_t pos = 0;
    ItemLine parsed;
    parsed.path = std::string(NextField(line, pos));
    parsed.data = std::string(NextField(line, pos));
    parsed.image = text::Atoi(NextField(line, pos));
    parsed.selectedImage = text::Atoi(NextField(line, pos));
    return parsed;
}

std::string CItemTree::FormatItemLine(const ItemLine& line) {
    return line.path + '\t' + line.data + '\t' + std::to_string(line.image) + '\t' +
           std::to_string(line.selectedImage);
}

int CItemTree::WriteItemLines(std::vector<std::string>& list, HTREEITEM first) const {
    if (!first)
        return 0;
    if (first == TVI_ROOT) {
        list.clear();
        first = GetRootItem();
    }
    ForEachItemWithPath(first, [&](HTREEITEM item, std::string_view path) {
        list.push_back(FormatItemLine({std::string(path), GetItemDataText(item), GetItemImage(item),
                                       GetItemSelectedImage(item)}));
    });
    return static_cast<int>(list.size());
}

// A line at depth d hangs below the item most recently inserted at depth d - 1 by this call.
// A line with no such parent (deeper than one level below everything inserted so far, or
// deeper than the table reaches) hangs below the deepest parent entry that is set, so that
// nothing the lines hold is lost.
int CItemTree::ReadItemLines(const std::vector<std::string>& list) {
    HTREEITEM parents[kParentEntries] = {TVI_ROOT};
    BeginBulkChange();
    for (const std::string& line : list) {
        ItemLine parsed = ParseItemLine(line);
        const size_t lastSeparator = parsed.path.rfind(m_chPathSeparator);
        const int depth =
            static_cast<int>(std::count(parsed.path.begin(), parsed.path.end(), m_chPathSeparator));
        const std::string name = lastSeparator == std::string::npos
                                     ? parsed.path
                                     : parsed.path.substr(lastSeparator + 1);
        int entry = std::min(depth, kParentEntries - 1);
        while (!parents[entry])
            --entry;
        const HTREEITEM item = InsertItem(name, parsed.image, parsed.selectedImage, parents[entry]);
        if (entry + 1 < kParentEntries)
            parents[entry + 1] = item;
        SetItemData(item, parsed.data);
    }
    EndBulkChange();
    return static_cast<int>(list.size());
}
