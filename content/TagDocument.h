#pragma once

#include "content/TagNode.h"
#include "content/WebDocument.h"

// A downloaded document in the server's tag grammar, parsed into a tree of CTagNode elements
// after each download. The grammar is deliberately not XML: no attributes, entities,
// self-closing tags or CDATA, and end tags nest in their own way (see Parse).
class CTagDocument : public CWebDocument {
public:
    // Rebuilds the tree from m_strText; never fails, malformed text gives a smaller tree.
    bool Parse() override;

    // The invisible root: its children are the document's top-level elements. Never null.
    CTagNode* GetRoot() { return &m_root; }
    const CTagNode* GetRoot() const { return &m_root; }

    // The number of all elements below node (below the root when null), node not counted.
    int CountNodes(const CTagNode* node = nullptr) const;

    int m_nImage = -1;          // image of every tree item this document inserts; -1 = none
    int m_nSelectedImage = -1;  // selected image of the same items
    CTagNode m_root;
};
