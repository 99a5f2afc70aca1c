#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

class NodeStorage;

// A text of a tag node (its name, text or template) whose bytes live where the node lives: in
// the document's NodeStorage for a parsed node, so that a whole parsed tree is released with
// its storage and no text costs a heap allocation, or on the heap for a node made on its own.
// It reads like a std::string: it converts to std::string_view and std::string, compares with
// any text and can be assigned any text; the bytes are copied, never shared.
class NodeText {
public:
    NodeText() = default;
    NodeText(std::string_view text, NodeStorage* storage) : m_pStorage(storage) { Assign(text); }
    // Bytes that already lie in the storage, taken as they are.
    struct Placed {
        std::string_view bytes;
    };
    NodeText(Placed placed, NodeStorage& storage)
        : m_data(placed.bytes.empty() ? "" : placed.bytes.data()),
          m_size(placed.bytes.size()),
          m_pStorage(&storage) {}
    ~NodeText() { Free(); }
    NodeText(const NodeText&) = delete;
    NodeText& operator=(const NodeText& other) { return *this = std::string_view(other); }
    NodeText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* begin() const { return m_data; }
    const char* end() const { return m_data + m_size; }
    void clear() { Assign({}); }

    operator std::string_view() const { return {m_data, m_size}; }
    operator std::string() const { return {m_data, m_size}; }

    friend bool operator==(const NodeText& a, const NodeText& b) {
        return std::string_view(a) == std::string_view(b);
    }
    friend bool operator==(const NodeText& a, std::string_view b) {
        return std::string_view(a) == b;
    }
    friend bool operator==(std::string_view a, const NodeText& b) {
        return a == std::string_view(b);
    }
    friend bool operator!=(const NodeText& a, const NodeText& b) { return !(a == b); }
    friend bool operator!=(const NodeText& a, std::string_view b) { return !(a == b); }
    friend bool operator!=(std::string_view a, const NodeText& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const NodeText& text) {
        return out << std::string_view(text);
    }

private:
    void Assign(std::string_view text);
    void Free();

    const char* m_data = "";
    std::size_t m_size = 0;
    NodeStorage* m_pStorage = nullptr;  // where the bytes live; null: the heap
};
