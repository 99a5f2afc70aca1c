// The item-line operations of CItemTree: one line "path TAB data TAB image TAB selected image"
// per item, in pre-order, so that the depths alone rebuild the tree.
//
// The path is read up to the first TAB and the two numbers from the end of the line, so data
// with TABs comes back whole. A path has one "|" per level. Names that hold a "|" or a TAB
// are written escaped ("\|", "\t", and "\\" for a backslash) in a line that ends with one more
// TAB, which no plain line does; every other line keeps the plain format byte for byte.

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "platform/Text.h"
#include "tree/ItemTree.h"
#include "tree/TreeItem.h"

namespace {

// Entries of the parent table: entry d is the parent of a line at depth d.
constexpr int kParentEntries = CItemTree::kDeepestItemLevel + 1;
constexpr char kSeparator = '|';
constexpr char kEscape = '\\';

// The four fields of a line, and whether its path is escaped.
struct LineFields {
    std::string_view path, data, image, selectedImage;
    bool escaped = false;
};

LineFields SplitLine(std::string_view line) {
    LineFields fields;
    fields.escaped = !line.empty() && line.back() == '\t';
    if (fields.escaped)
        line.remove_suffix(1);
    const size_t pathEnd = line.find('\t');
    fields.path = line.substr(0, pathEnd);
    if (pathEnd == std::string_view::npos)
        return fields;
    const std::string_view rest = line.substr(pathEnd + 1);
    const size_t last = rest.rfind('\t');
    if (last == std::string_view::npos) {
        fields.data = rest;
        return fields;
    }
    const size_t beforeLast = last == 0 ? std::string_view::npos : rest.rfind('\t', last - 1);
    if (beforeLast == std::string_view::npos) {  // three fields: no selected image
        fields.data = rest.substr(0, last);
        fields.image = rest.substr(last + 1);
        return fields;
    }
    fields.data = rest.substr(0, beforeLast);
    fields.image = rest.substr(beforeLast + 1, last - beforeLast - 1);
    fields.selectedImage = rest.substr(last + 1);
    return fields;
}

// Visits the names of a path field in order, unescaping them in an escaped field.
template <typename Visit>
void ForEachName(std::string_view path, bool escaped, Visit visit) {
    std::string name;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == kSeparator) {
            visit(name);
            name.clear();
        } else if (escaped && c == kEscape && i + 1 < path.size()) {
            const char next = path[++i];
            name += next == 't' ? '\t' : next;
        } else {
            name += c;
        }
    }
    visit(name);
}

// The names from the top level down to `item`, escaped, joined by the separator.
std::string EscapedPath(const TreeItem* item, const TreeItem* root) {
    std::vector<std::string_view> names;
    for (const TreeItem* at = item; at != root; at = at->parent)
        names.push_back(at->name);
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (name != names.rbegin())
            path += kSeparator;
        for (const char c : *name) {
            if (c == '\t') {
                path += "\\t";
                continue;
            }
            if (c == kSeparator || c == kEscape)
                path += kEscape;
            path += c;
        }
    }
    return path;
}

// Formats a line into `line`, whose memory the next line reuses.
void FormatLine(std::string& line, std::string_view path, std::string_view data, int image,
                int selectedImage) {
    char number[16];
    line.assign(path) += '\t';
    line.append(data) += '\t';
    line.append(number, std::to_chars(number, number + sizeof number, image).ptr) += '\t';
    line.append(number, std::to_chars(number, number + sizeof number, selectedImage).ptr);
}

}  // namespace

ItemLine CItemTree::ParseItemLine(std::string_view line) {
    const LineFields fields = SplitLine(line);
    ItemLine parsed;
    if (fields.escaped) {
        bool first = true;
        ForEachName(fields.path, true, [&](const std::string& name) {
            if (!std::exchange(first, false))
                parsed.path += kSeparator;
            parsed.path += name;
        });
    } else {
        parsed.path = std::string(fields.path);
    }
    parsed.data = std::string(fields.data);
    parsed.image = text::Atoi(fields.image);
    parsed.selectedImage = text::Atoi(fields.selectedImage);
    return parsed;
}

std::string CItemTree::FormatItemLine(const ItemLine& line) {
    std::string formatted;
    FormatLine(formatted, line.path, line.data, line.image, line.selectedImage);
    return formatted;
}

int CItemTree::WriteItemLines(std::vector<std::string>& list, HTREEITEM first) const {
    if (!first)
        return 0;
    if (first == TVI_ROOT) {
        list.clear();
        first = GetRootItem();
    }
    ForEachItemLine(first, [&](std::string_view line) { list.emplace_back(line); });
    return static_cast<int>(list.size());
}

void CItemTree::ForEachItemLine(HTREEITEM first,
                                const std::function<void(std::string_view)>& visit) const {
    std::string line;
    std::string escapedPath;
    ForEachItemWithPath(first, [&](HTREEITEM item, std::string_view path) {
        // A name holds "|" or TAB when the path does and its separators outnumber the levels.
        int depth = 0;
        for (const TreeItem* at = item->parent; at != m_root.get(); at = at->parent)
            ++depth;
        const bool escape = path.find('\t') != std::string_view::npos ||
                            std::count(path.begin(), path.end(), m_chPathSeparator) != depth;
        const std::string_view data = item->hasData ? item->data : std::string_view();
        if (escape) {
            escapedPath = EscapedPath(item, m_root.get());
            FormatLine(line, escapedPath, data, item->image, item->selectedImage);
            line += '\t';
        } else {
            FormatLine(line, path, data, item->image, item->selectedImage);
        }
        visit(line);
    });
}

// A line at depth d hangs below the item most recently inserted at depth d - 1 by this call.
// A line with no such parent (deeper than one level below everything inserted so far, or
// deeper than the table reaches) hangs below the deepest parent entry that is set, so that
// nothing the lines hold is lost.
template <typename Line>
int CItemTree::ReadItemLines(const Line* lines, size_t count) {
    HTREEITEM parents[kParentEntries] = {TVI_ROOT};
    std::string name;
    BeginBulkChange();
    for (size_t i = 0; i < count; ++i) {
        const LineFields fields = SplitLine(lines[i]);
        int depth = -1;
        std::string_view shortName;
        if (fields.escaped) {
            ForEachName(fields.path, true, [&](std::string& each) {
                ++depth;
                name.swap(each);
            });
            shortName = name;
        } else {
            depth = static_cast<int>(
                std::count(fields.path.begin(), fields.path.end(), m_chPathSeparator));
            const size_t lastSeparator = fields.path.rfind(m_chPathSeparator);
            shortName = lastSeparator == std::string_view::npos
                            ? fields.path
                            : fields.path.substr(lastSeparator + 1);
        }
        int entry = std::min(depth, kParentEntries - 1);
        while (!parents[entry])
            --entry;
        const HTREEITEM item = InsertItem(shortName, text::Atoi(fields.image),
                                          text::Atoi(fields.selectedImage), parents[entry]);
        if (entry + 1 < kParentEntries)
            parents[entry + 1] = item;
        SetItemData(item, fields.data);
    }
    EndBulkChange();
    return static_cast<int>(count);
}

int CItemTree::ReadItemLines(const std::vector<std::string>& list) {
    return ReadItemLines(list.data(), list.size());
}

// The tree file's lines, read in place.
template int CItemTree::ReadItemLines(const std::string_view* lines, size_t count);
