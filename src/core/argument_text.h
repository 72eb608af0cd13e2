#pragma once
// The unconsumed argument text. Taken from a program line it is a window onto that line (the
// program image never changes while it runs), so starting a statement and taking an argument
// off the front copy nothing, and the window says which line and offset it shows (the key of
// the scan cache). Any other text assigned to it is held in its own buffer. It has the
// interface of Text.

#include "core/program_image.h"
#include "core/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class ArgumentText {
public:
    ArgumentText() = default;
    ArgumentText(const Text& text) { assign(text.view()); }
    ArgumentText(const ArgumentText& other) { copy_from(other); }
    ArgumentText& operator=(const ArgumentText& other)
    {
        if (this != &other)
            copy_from(other);
        return *this;
    }
    ArgumentText& operator=(const Text& text)
    {
        assign(text.view());
        return *this;
    }
    ArgumentText& operator=(std::string_view bytes)
    {
        assign(bytes);
        return *this;
    }
    ArgumentText& operator=(const char* bytes) { return *this = std::string_view(bytes); }

    // The rest of program line `index` from byte `offset` on (0-based; nothing past its end).
    void show_line(const ProgramImage& program, int index, std::size_t offset)
    {
        const Text& line = program.line(index);
        if (offset > line.size())
            offset = line.size();
        m_data = line.data() + offset;
        m_size = static_cast<std::uint8_t>(line.size() - offset);
        m_line = static_cast<std::int16_t>(index);
        m_offset = static_cast<std::uint8_t>(offset);
    }
    // The program line shown (its rest from offset() to its end), or -1 for an own text.
    int line() const { return m_line; }
    std::size_t offset() const { return m_offset; }

    // Any bytes; a part of the shown line's rest that reaches its end stays a window.
    void assign(std::string_view bytes)
    {
        if (m_line >= 0 && bytes.data() >= m_data && bytes.data() + bytes.size() == m_data + m_size) {
            drop_front(static_cast<std::size_t>(bytes.data() - m_data));
            return;
        }
        m_own.assign(bytes); // Text moves overlapping bytes correctly
        m_data = m_own.data();
        m_size = static_cast<std::uint8_t>(m_own.size());
        m_line = -1;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_data; }
    std::string_view view() const { return {m_data, m_size}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(m_data[i]); }
    std::uint8_t front() const { return (*this)[0]; }
    std::uint8_t back() const { return (*this)[m_size - 1]; }
    Text substr(std::size_t pos, std::size_t count = Text::capacity) const
    {
        return pos >= m_size ? Text() : Text(view().substr(pos, count));
    }

    void clear() { drop_front(m_size); }
    // Removes the first n bytes (all of them when n >= size).
    void drop_front(std::size_t n)
    {
        if (n > m_size)
            n = m_size;
        m_data += n;
        m_size = static_cast<std::uint8_t>(m_size - n);
        m_offset = static_cast<std::uint8_t>(m_offset + n);
    }
    // Changes other than taking bytes off the front make the text an own one.
    void append(std::string_view bytes)
    {
        Text t(view());
        t.append(bytes);
        assign_own(t);
    }
    void push_back(char c)
    {
        Text t(view());
        t.push_back(c);
        assign_own(t);
    }
    void resize(std::size_t n, char fill = ' ')
    {
        Text t(view());
        t.resize(n, fill);
        assign_own(t);
    }

    friend bool operator==(const ArgumentText& a, const ArgumentText& b) { return a.view() == b.view(); }
    friend bool operator==(const ArgumentText& a, const Text& b) { return a.view() == b.view(); }
    friend bool operator==(const ArgumentText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ArgumentText& a, const char* b) { return a.view() == std::string_view(b); }
    // Byte-wise, as Text compares.
    friend int compare(const ArgumentText& a, std::string_view b)
    {
        int c = a.view().compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    friend int compare(const ArgumentText& a, const Text& b) { return compare(a, b.view()); }
    friend int compare(const ArgumentText& a, const ArgumentText& b) { return compare(a, b.view()); }
    friend int compare(const Text& a, const ArgumentText& b) { return -compare(b, a.view()); }

private:
    void assign_own(const Text& t)
    {
        m_own = t;
        m_data = m_own.data();
        m_size = static_cast<std::uint8_t>(m_own.size());
        m_line = -1;
    }
    void copy_from(const ArgumentText& other)
    {
        if (other.m_line >= 0) {
            m_data = other.m_data;
            m_size = other.m_size;
            m_line = other.m_line;
            m_offset = other.m_offset;
        } else {
            m_own.assign(other.view());
            m_data = m_own.data();
            m_size = static_cast<std::uint8_t>(m_own.size());
            m_line = -1;
        }
    }

    Text m_own;
    const char* m_data = m_own.data();
    std::uint8_t m_size = 0;
    std::uint8_t m_offset = 0; // of m_data in the shown line
    std::int16_t m_line = -1;
};

inline Text::Text(const ArgumentText& text) { assign(text.view()); }

} // namespace zorv
