#pragma once

#include <functional>
#include <string>

#include "content/NodeStorage.h"
#include "content/TagNode.h"
#include "content/WebDocument.h"

class CItemTree;
class ExpansionBudget;
class TreeItem;

// A downloaded document in the server's tag grammar, parsed into a tree of CTagNode elements
// after each download. The grammar is deliberately not XML: no attributes, entities,
// self-closing tags or CDATA, and end tags nest in their own way (see Parse).
class CTagDocument : public CWebDocument {
public:
    CTagDocument() = default;
    ~CTagDocument() override;

    // Rebuilds the tree from m_strText; never fails, malformed text gives a smaller tree.
    bool Parse() override;

    // Parses m_strText as Parse does, but hands each child of the first top-level element (a
    // record) to `record` as soon as it is complete, and forgets it after the call: a list of
    // any length then takes the memory of one record. The tree keeps no record, and nothing
    // after the first top-level element is read. False when the text has no element at all.
    using RecordVisitor = std::function<void(const CTagNode& record)>;
    bool ParseRecords(const RecordVisitor& record);

    // The invisible root: its children are the document's top-level elements. Never null.
    CTagNode* GetRoot() { return &m_root; }
    const CTagNode* GetRoot() const { return &m_root; }

    // The number of all elements below node (below the root when null), node not counted.
    int CountNodes(const CTagNode* node = nullptr) const;

    // Item list insertion (ItemListInsertion.cpp): turns a parsed item list into items below
    // parent, each with the image pair m_nImage / m_nSelectedImage.
    // Pairs of a nameKey and a urlKey element among the children of one element become items;
    // elements with children of their own put their items below the item made last, down to
    // the deepest level the tree file can place (CItemTree::kDeepestItemLevel); deeper items
    // go beside that level's items, below their ancestor one level up.
    void InsertItems(CItemTree& tree, const std::string& nameKey, const std::string& urlKey,
                     TreeItem* parent) const;
    // The children of the first top-level element are records, filed into group folders named
    // by their groupBy field and shown through the template. False when the document has no
    // element at all. The pages are charged to budget (a budget of their own with the default
    // limits when null); beyond it ExpansionLimitError names the folder and the bound, and
    // the items of the folder are not made.
    bool InsertGroupedItems(CItemTree& tree, const std::string& itemRoot,
                            const std::string& itemName, const std::string& groupBy,
                            const std::string& defaultData, const std::string& templateText,
                            TreeItem* parent, ExpansionBudget* budget = nullptr);
    // The same for the records of m_strText as ParseRecords reads them, so that the parsed
    // list is never in memory as a whole. m_strText is emptied once every record is read.
    bool ParseGroupedItems(CItemTree& tree, const std::string& itemRoot,
                           const std::string& itemName, const std::string& groupBy,
                           const std::string& defaultData, const std::string& templateText,
                           TreeItem* parent, ExpansionBudget* budget = nullptr);

private:
    // Deletes the tree below the root and makes the storage free for the next one.
    void ReleaseNodes();
    // Where the elements of m_strText begin, past its prolog.
    const char* FirstElement() const;

    // Holds the nodes of the parsed tree; declared before m_root so that it outlives them.
    NodeStorage m_nodeStorage;

public:
    int m_nImage = -1;          // image of every tree item this document inserts; -1 = none
    int m_nSelectedImage = -1;  // selected image of the same items
    CTagNode m_root;
};
