#pragma once
// The unconsumed argument text. Taken from a program line it is a window onto that line (the
// program image never changes while it runs), so starting a statement and taking an argument
// off the front copy nothing, and the window says which line and offset it shows (the key of
// the scan cache). Any other text assigned to it is held in its own buffer. It has the
// interface of Text.

#include "core/program_image.h"
#include "core/text.h"

#include <algorithm>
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
        m_base = line.data();
        m_data = m_base + offset;
        m_end = m_base + line.size();
        m_line = index;
    }
    // The program line shown (its rest from offset() to its end), or -1 for an own text.
    int line() const { return m_line; }
    std::size_t offset() const { return static_cast<std::size_t>(m_data - m_base); }

    // Any bytes; a part of the shown line's rest that reaches its end stays a window.
    void assign(std::string_view bytes)
    {
        if (m_line >= 0 && bytes.data() >= m_data && bytes.data() + bytes.size() == m_end) {
            m_data = bytes.data();
            return;
        }
        m_own.assign(bytes); // Text moves overlapping bytes correctly
        own_all();
    }

    std::size_t size() const { return static_cast<std::size_t>(m_end - m_data); }
    bool empty() const { return m_end == m_data; }
    const char* data() const { return m_data; }
    std::string_view view() const { return {m_data, size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(m_data[i]); }
    std::uint8_t front() const { return (*this)[0]; }
    std::uint8_t back() const { return (*this)[size() - 1]; }
    Text substr(std::size_t pos, std::size_t count = Text::capacity) const
    {
        return pos >= size() ? Text() : Text(view().substr(pos, count));
    }

    void clear() { m_data = m_end; }
    // Removes the first n bytes (all of them when n >= size).
    void drop_front(std::size_t n) { m_data += std::min(n, size()); }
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
    void own_all()
    {
        m_base = m_data = m_own.data();
        m_end = m_data + m_own.size();
        m_line = -1;
    }
    void assign_own(const Text& t)
    {
        m_own = t;
        own_all();
    }
    void copy_from(const ArgumentText& other)
    {
        if (other.m_line >= 0) {
            m_base = other.m_base;
            m_data = other.m_data;
            m_end = other.m_end;
            m_line = other.m_line;
        } else {
            m_own.assign(other.view());
            own_all();
        }
    }

    // The bytes are [m_data, m_end); taking bytes off the front moves only m_data.
    Text m_own;
    const char* m_base = m_own.data(); // the start of the shown line (or of m_own)
    const char* m_data = m_base;
    const char* m_end = m_base;
    int m_line = -1;
};

inline Text::Text(const ArgumentText& text) { assign(text.view()); }

} // namespace zorv
