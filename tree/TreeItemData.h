#pragma once

#include <string_view>

// The data an item owns: the address of its page ("http:" or "https:") or the text or HTML of
// a message page. An item may have none. The tree keeps the bytes; it hands out views, which
// stay valid until the item's data is set again or the item is deleted.
using TreeItemData = std::string_view;
