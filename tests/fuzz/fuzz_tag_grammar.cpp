// The tag grammar from bytes: parsing, counting, and turning the tree into items both ways a
// refresh does (pairs of any nesting, and grouped records through a template, from the parsed
// tree and record by record while the text is parsed).

#include <cstddef>
#include <cstdint>
#include <string>

#include "content/ExpansionBudget.h"
#include "content/TagDocument.h"
#include "tree/ItemTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CTagDocument document;
    document.m_strText.assign(reinterpret_cast<const char*>(data), size);
    document.Parse();
    document.CountNodes();
    document.m_nImage = document.m_nSelectedImage = 1;

    CItemTree tree;
    HTREEITEM pairs = tree.InsertItem("Pairs", 1, 1);
    document.InsertItems(tree, "Name", "URL", pairs);

    // The template is the document's own text, so its placeholders meet its own field names.
    ExpansionBudget budget({1 << 16, 1 << 20, 1 << 24});
    HTREEITEM grouped = tree.InsertItem("Grouped", 1, 1);
    try {
        document.InsertGroupedItems(tree, "Record", "Title", "Group", "default", document.m_strText,
                                    grouped, &budget);
    } catch (const ExpansionLimitError&) {
        // A bomb, refused as it should be.
    }

    CTagDocument records;
    records.m_strText = document.m_strText;
    records.m_nImage = records.m_nSelectedImage = 1;
    ExpansionBudget recordBudget({1 << 16, 1 << 20, 1 << 24});
    HTREEITEM parsed = tree.InsertItem("Parsed", 1, 1);
    try {
        records.ParseGroupedItems(tree, "Record", "Title", "Group", "default", document.m_strText,
                                  parsed, &recordBudget);
    } catch (const ExpansionLimitError&) {
    }
    return 0;
}
