// The tree file from bytes: decoding the line list, reading the lines into a tree, and writing
// the tree back. What the writer produces must decode to exactly the lines it wrote.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tree/ItemTree.h"
#include "tree/TreeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    if (!treefile::DecodeLines(std::string_view(reinterpret_cast<const char*>(data), size), lines))
        return 0;
    CItemTree tree;
    tree.ReadItemLines(lines);

    std::vector<std::string> written;
    tree.WriteItemLines(written, TVI_ROOT);
    std::vector<std::string> decoded;
    if (!treefile::DecodeLines(treefile::EncodeLines(written), decoded) || decoded != written)
        std::abort();
    return 0;
}
