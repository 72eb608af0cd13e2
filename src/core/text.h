#pragma once
// A text of the language: at most 255 bytes of Windows-1252, held inline (no heap per value).
// Every operation that would grow a text past 255 bytes cuts it there.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zorv {

class Text {
public:
    static constexpr std::size_t capacity = 255;

    Text() = default;
    // Copies take only the bytes in use, not the whole buffer.
    Text(const Text& other) : m_size(other.m_size) { std::memcpy(m_bytes, other.m_bytes, m_size); }
    Text& operator=(const Text& other)
    {
        m_size = other.m_size;
        std::memmove(m_bytes, other.m_bytes, m_size);
        return *this;
    }
    Text(std::string_view bytes) { assign(bytes); }
    Text(const char* bytes) { assign(std::string_view(bytes)); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_bytes; }
    char* data() { return m_bytes; }
    std::string_view view() const { return {m_bytes, m_size}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }

    // 0-based byte access; bytes are unsigned in every comparison of the language.
    std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(m_bytes[i]); }
    std::uint8_t front() const { return (*this)[0]; }
    std::uint8_t back() const { return (*this)[m_size - 1]; }

    void clear() { m_size = 0; }
    void assign(std::string_view bytes)
    {
        m_size = static_cast<std::uint8_t>(std::min(bytes.size(), capacity));
        if (m_size != 0)
            std::memmove(m_bytes, bytes.data(), m_size);
    }
    void append(std::string_view bytes)
    {
        std::size_t n = std::min(bytes.size(), capacity - m_size);
        if (n != 0)
            std::memmove(m_bytes + m_size, bytes.data(), n);
        m_size = static_cast<std::uint8_t>(m_size + n);
    }
    void push_back(char c)
    {
        if (m_size < capacity)
            m_bytes[m_size++] = c;
    }
    void resize(std::size_t n, char fill = ' ')
    {
        n = std::min(n, capacity);
        for (std::size_t i = m_size; i < n; ++i)
            m_bytes[i] = fill;
        m_size = static_cast<std::uint8_t>(n);
    }
    // Removes the first n bytes (all of them when n >= size).
    void drop_front(std::size_t n)
    {
        if (n >= m_size) {
            m_size = 0;
            return;
        }
        std::memmove(m_bytes, m_bytes + n, m_size - n);
        m_size = static_cast<std::uint8_t>(m_size - n);
    }
    Text substr(std::size_t pos, std::size_t count = capacity) const
    {
        if (pos >= m_size)
            return {};
        return Text(view().substr(pos, count));
    }

    friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
    friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
    // Byte-wise comparison, as the language compares texts.
    friend int compare(const Text& a, const Text& b)
    {
        std::size_t n = std::min(a.size(), b.size());
        int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }

private:
    std::uint8_t m_size = 0;
    char m_bytes[capacity];
};

} // namespace zorv
