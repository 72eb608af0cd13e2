#pragma once
// A text of the language: at most 255 bytes of Windows-1252, held inline (no heap per value).
// Every operation that would grow a text past 255 bytes cuts it there.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zorv {

class ArgumentText;

namespace detail {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// The branches for longer texts are not taken for short sources; GCC cannot always see it.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
// Moves n bytes (the ranges may overlap). Texts are short: up to 32 bytes are moved with
// a few loads and stores, all loads first; longer ones go to the library.
[[gnu::noinline]] inline void move_long_bytes(char* dst, const char* src, std::size_t n)
{
    std::memmove(dst, src, n);
}
inline void move_bytes(char* dst, const char* src, std::size_t n)
{
    if (n >= 8 && n <= 32) {
        std::uint64_t a, b, c, d;
        std::size_t half = n > 16 ? n - 16 : 0;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + (n > 16 ? 8 : n - 8), 8);
        std::memcpy(&c, src + half, 8);
        std::memcpy(&d, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + (n > 16 ? 8 : n - 8), &b, 8);
        std::memcpy(dst + half, &c, 8);
        std::memcpy(dst + n - 8, &d, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
        char a = src[0], b = src[n / 2], c = src[n - 1];
        dst[0] = a;
        dst[n / 2] = b;
        dst[n - 1] = c;
    } else if (n > 32) {
        move_long_bytes(dst, src, n);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace detail

class Text {
public:
    static constexpr std::size_t capacity = 255;

    Text() = default;
    // Copies take only the bytes in use, not the whole buffer.
    Text(const Text& other) : m_size(other.m_size) { detail::move_bytes(m_bytes, other.m_bytes, m_size); }
    Text& operator=(const Text& other)
    {
        m_size = other.m_size;
        detail::move_bytes(m_bytes, other.m_bytes, m_size);
        return *this;
    }
    Text(std::string_view bytes) { assign(bytes); }
    Text(const char* bytes) { assign(std::string_view(bytes)); }
    inline Text(const ArgumentText& text); // core/argument_text.h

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
        detail::move_bytes(m_bytes, bytes.data(), m_size);
    }
    void append(std::string_view bytes)
    {
        std::size_t n = std::min(bytes.size(), capacity - m_size);
        detail::move_bytes(m_bytes + m_size, bytes.data(), n);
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
        detail::move_bytes(m_bytes, m_bytes + n, m_size - n);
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
