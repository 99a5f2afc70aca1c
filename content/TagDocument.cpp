#include "content/TagDocument.h"

#include <cstring>
#include <memory_resource>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first c at or after p, or end. Names and the gaps between tags are short, so the first
// bytes are compared sixteen at a time in a register before memchr pays for its call.
inline const char* Find(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi8(c);
    for (int round = 0; round < 4 && end - p >= 16; ++round, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern));
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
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
//
// With a record visitor, each child of the first top-level element (a record) goes to the
// visitor as soon as it is complete and is then forgotten: the storage goes back to where the
// record began, so the next record takes the same memory. Reading ends with that element.
// Whether records are visited is fixed at compile time, so that a whole parse pays nothing for
// it.
template <bool kVisitsRecords>
class TagParser {
public:
    TagParser(const char* p, const char* end, NodeStorage& storage,
              const CTagDocument::RecordVisitor* records = nullptr)
        : m_p(p),
          m_end(end),
          m_storage(storage),
          m_records(records),
          // Rewinding the storage would pull the memory from under lists kept there.
          m_levels(kVisitsRecords ? std::pmr::new_delete_resource() : &storage),
          m_pending(kVisitsRecords ? std::pmr::new_delete_resource() : &storage) {}

    void Run(CTagNode& root) {
        m_root = &root;
        m_levels.push_back({&root, 0});
        while (m_p != m_end && !m_levels.empty() && !(kVisitsRecords && m_recordsDone))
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
        CTagNode* const parent = m_levels.back().node;
        if (kVisitsRecords && parent == m_recordParent)
            m_recordStart = m_storage.GetMark();
        m_pending.push_back(CTagNode::New(m_storage, std::string_view(nameBegin, nameLength),
                                          std::string_view(textBegin, textEnd - textBegin),
                                          parent));
        if (kVisitsRecords && parent == m_root && !m_recordParent)
            m_recordParent = m_pending.back().get();
        const bool closed = nameLength == static_cast<size_t>(closeEnd - closeBegin) &&
                            std::memcmp(nameBegin, closeBegin, nameLength) == 0;
        if (!closed)
            m_levels.push_back({m_pending.back().get(), m_pending.size()});
        else
            Completed(*m_pending.back());
    }

    void CloseLevel() {
        const Level level = m_levels.back();
        m_levels.pop_back();
        level.node->m_children.Append(m_pending.data() + level.firstChild,
                                      m_pending.size() - level.firstChild);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(level.firstChild),
                        m_pending.end());
        Completed(*level.node);
    }

    // The node, the last one waiting, has all of its children.
    void Completed(CTagNode& node) {
        if (!kVisitsRecords || !m_recordParent)
            return;
        if (&node == m_recordParent) {
            m_recordsDone = true;
            return;
        }
        if (node.m_pParent != m_recordParent)
            return;
        (*m_records)(node);
        // Placed in the storage, the record and its subtree need no destructor.
        m_pending.back().release();
        m_pending.pop_back();
        m_storage.RewindTo(m_recordStart);
    }

    const char* m_p;
    const char* const m_end;
    NodeStorage& m_storage;
    const CTagDocument::RecordVisitor* const m_records;
    CTagNode* m_root = nullptr;
    CTagNode* m_recordParent = nullptr;  // the first top-level element, with a record visitor
    NodeStorage::Mark m_recordStart{};   // where the record being read began
    bool m_recordsDone = false;          // the first top-level element is complete
    // Kept in the node storage too, unless records are visited: growing them then costs no
    // heap allocation.
    std::pmr::vector<Level> m_levels;
    std::pmr::vector<CTagNode::Ptr> m_pending;
};

}  // namespace

CTagDocument::~CTagDocument() {
    ReleaseNodes();
}

void CTagDocument::ReleaseNodes() {
    // Parsed nodes keep their texts and child arrays in the storage, so unless a node from
    // elsewhere was put below one of them, none of them needs its destructor: forgetting them
    // and rewinding the storage frees a tree of a million nodes at once.
    if (m_nodeStorage.HasForeignNodes()) {
        m_root.Clear();
    } else {
        m_root.m_children.Release(m_nodeStorage);
        m_root.m_strName.clear();
        m_root.m_strText.clear();
    }
    m_nodeStorage.Rewind();
}

const char* CTagDocument::FirstElement() const {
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
    return p;
}

bool CTagDocument::Parse() {
    ReleaseNodes();
    TagParser<false>(FirstElement(), m_strText.data() + m_strText.size(), m_nodeStorage)
        .Run(m_root);
    return true;
}

bool CTagDocument::ParseRecords(const RecordVisitor& record) {
    ReleaseNodes();
    TagParser<true>(FirstElement(), m_strText.data() + m_strText.size(), m_nodeStorage, &record)
        .Run(m_root);
    return !m_root.m_children.empty();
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
