#pragma once

#include <string>

// The data an item owns: the address of its page ("http:" or "https:") or the text or HTML of
// a message page. An item may have none.
using TreeItemData = std::string;
