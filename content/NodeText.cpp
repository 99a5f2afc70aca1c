#include "content/NodeText.h"

#include <cstring>

#include "content/NodeStorage.h"

void NodeText::Assign(std::string_view text) {
    if (text.empty()) {
        Free();
        return;
    }
    // Allocated before the old bytes go, so that a text can be assigned a part of itself.
    char* bytes = m_pStorage ? static_cast<char*>(m_pStorage->Allocate(text.size(), 1))
                             : new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    Free();
    m_data = bytes;
    m_size = text.size();
}

void NodeText::Free() {
    // Storage bytes are released with the storage.
    if (!m_pStorage && m_size != 0)
        delete[] m_data;
    m_data = "";
    m_size = 0;
}
