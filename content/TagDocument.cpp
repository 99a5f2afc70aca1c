#include "content/TagDocument.h"

#include <cstring>
#include <iterator>

namespace {

// The first c at or after p, or end.
inline const char* Find(const char* p, const char* end, char c) {
    const void* hit = std::memchr(p, c, static_cast<size_t>(end - p));
    return hit ? static_cast<const char*>(hit) : end;
}

// Control characters and the space, codes 1 to 32; a NUL byte is text.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c - 1) < 32;
}

// Builds the children of root from the text at p, in one pass and without recursion.
//
// Each element is read as: "<" name ">", blanks skipped, its text up to the next "<", and then
// a close name when an end tag "</" close ">" follows directly. A start tag whose name begins
// with "/" ends the current level (an end tag that was not read as a close name; the end tag
// that directly follows it is consumed with it). An element whose close name spells its name
// exactly has no children; any other element opens a level that takes the following elements.
// Text after a child element is not kept.
//
// The children of every open level wait in one shared list and move into their parent's array
// when the level ends, so each array is allocated once and at its final size.
class TagParser {
public:
    TagParser(const char* p, const char* end) : m_p(p), m_end(end) {}

    void Run(CTagNode& root) {
        m_levels.push_back({&root, 0});
        while (m_p != m_end && !m_levels.empty())
            ReadElement();
        while (!m_levels.empty())
            CloseLevel();
    }

private:
    struct Level {
        CTagNode* node;
        size_t firstChild;  // index of its first child in m_pending
    };

    void ReadElement() {
        const char* p = Find(m_p, m_end, '<');
        if (p == m_end) {
            m_p = p;
            return;
        }
        const char* const nameBegin = p + 1;
        const char* const nameEnd = Find(nameBegin, m_end, '>');
        p = nameEnd;
        if (p != m_end)
            ++p;
        while (p != m_end && IsBlank(*p))
            ++p;
        const char* const textBegin = p;
        p = Find(p, m_end, '<');
        const char* const textEnd = p;
        const char* closeBegin = p;
        const char* closeEnd = p;
        if (m_end - p >= 2 && p[1] == '/') {
            closeBegin = p + 2;
            p = closeEnd = Find(closeBegin, m_end, '>');
        }
        m_p = p;

        const size_t nameLength = static_cast<size_t>(nameEnd - nameBegin);
        if (nameLength != 0 && *nameBegin == '/') {
            CloseLevel();
            return;
        }
        auto node = std::make_unique<CTagNode>();
        CTagNode* const element = node.get();
        element->m_strName.assign(nameBegin, nameLength);
        element->m_strText.assign(textBegin, textEnd);
        element->m_pParent = m_levels.back().node;
        m_pending.push_back(std::move(node));
        const bool closed = nameLength == static_cast<size_t>(closeEnd - closeBegin) &&
                            std::memcmp(nameBegin, closeBegin, nameLength) == 0;
        if (!closed)
            m_levels.push_back({element, m_pending.size()});
    }

    void CloseLevel() {
        const Level level = m_levels.back();
        m_levels.pop_back();
        const auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(level.firstChild);
        level.node->m_children.assign(std::make_move_iterator(first),
                                      std::make_move_iterator(m_pending.end()));
        m_pending.erase(first, m_pending.end());
    }

    const char* m_p;
    const char* const m_end;
    std::vector<Level> m_levels;
    std::vector<std::unique_ptr<CTagNode>> m_pending;
};

}  // namespace

bool CTagDocument::Parse() {
    m_root.Clear();
    const char* const end = m_strText.data() + m_strText.size();
    // Skip the prolog: up to the first "?", past the next ">", then any "<!" declarations or
    // comments up to the first element. A text without "?" has no elements.
    const char* p = Find(m_strText.data(), end, '?');
    p = Find(p, end, '>');
    if (p != end)
        ++p;
    p = Find(p, end, '<');
    while (end - p >= 2 && p[0] == '<' && p[1] == '!')
        p = Find(p + 2, end, '<');
    TagParser(p, end).Run(m_root);
    return true;
}

int CTagDocument::CountNodes(const CTagNode* node) const {
    std::vector<const CTagNode*> pending{node ? node : &m_root};
    size_t count = 0;
    while (!pending.empty()) {
        const CTagNode* current = pending.back();
        pending.pop_back();
        count += current->m_children.size();
        for (const auto& child : current->m_children) {
            if (!child->m_children.empty())
                pending.push_back(child.get());
        }
    }
    return static_cast<int>(count);
}
