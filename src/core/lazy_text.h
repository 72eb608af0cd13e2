#pragma once
// The text form of a value, formed only when someone reads it. A numeric scan leaves the
// number (with the width and decimals settings of that moment) instead of its digits; the
// digits are written on the first access. Reads behave exactly as if the text had been
// formed at once, so LazyText stands wherever a Text register or slot stood.

#include "core/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class LazyText {
public:
    LazyText() = default;
    LazyText(const Text& text) : m_text(text) {}
    LazyText(std::string_view bytes) : m_text(bytes) {}
    LazyText(const char* bytes) : m_text(bytes) {}
    LazyText(const LazyText& other) { copy_from(other); }
    LazyText& operator=(const LazyText& other)
    {
        if (this != &other)
            copy_from(other);
        return *this;
    }
    LazyText& operator=(const Text& text)
    {
        m_pending = Pending::none;
        m_text = text;
        return *this;
    }
    LazyText& operator=(std::string_view bytes)
    {
        m_pending = Pending::none;
        m_text.assign(bytes);
        return *this;
    }
    LazyText& operator=(const char* bytes) { return *this = std::string_view(bytes); }

    // LongToText(value, width), formed when read.
    void set_long(std::int32_t value, int width)
    {
        m_pending = Pending::long_int;
        m_long = value;
        m_width = static_cast<std::int16_t>(width);
    }
    // FloatToText(value, decimals, width), formed when read.
    void set_float(double value, int decimals, int width)
    {
        m_pending = Pending::floating;
        m_float = value;
        m_decimals = static_cast<std::int16_t>(decimals);
        m_width = static_cast<std::int16_t>(width);
    }

    const Text& get() const
    {
        if (m_pending != Pending::none)
            form();
        return m_text;
    }
    Text& get()
    {
        if (m_pending != Pending::none)
            form();
        return m_text;
    }
    operator const Text&() const { return get(); }
    operator Text&() { return get(); }

    // The interface of Text.
    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const char* data() const { return get().data(); }
    char* data() { return get().data(); }
    std::string_view view() const { return get().view(); }
    std::string str() const { return get().str(); }
    std::uint8_t operator[](std::size_t i) const { return get()[i]; }
    std::uint8_t front() const { return get().front(); }
    std::uint8_t back() const { return get().back(); }
    Text substr(std::size_t pos, std::size_t count = Text::capacity) const
    {
        return get().substr(pos, count);
    }
    void clear() { *this = std::string_view{}; }
    void assign(std::string_view bytes) { *this = bytes; }
    void append(std::string_view bytes) { get().append(bytes); }
    void push_back(char c) { get().push_back(c); }
    void resize(std::size_t n, char fill = ' ') { get().resize(n, fill); }
    void drop_front(std::size_t n) { get().drop_front(n); }

    friend bool operator==(const LazyText& a, const LazyText& b) { return a.view() == b.view(); }
    friend bool operator==(const LazyText& a, const Text& b) { return a.view() == b.view(); }
    friend bool operator==(const LazyText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const LazyText& a, const char* b) { return a.view() == std::string_view(b); }
    friend int compare(const LazyText& a, const LazyText& b) { return compare(a.get(), b.get()); }
    friend int compare(const LazyText& a, const Text& b) { return compare(a.get(), b); }
    friend int compare(const Text& a, const LazyText& b) { return compare(a, b.get()); }

private:
    enum class Pending : std::uint8_t { none, long_int, floating };

    void form() const; // writes the pending number's text into m_text
    void copy_from(const LazyText& other)
    {
        m_pending = other.m_pending;
        if (m_pending == Pending::none) {
            m_text = other.m_text;
            return;
        }
        m_long = other.m_long;
        m_float = other.m_float;
        m_width = other.m_width;
        m_decimals = other.m_decimals;
    }

    mutable Pending m_pending = Pending::none;
    std::int16_t m_width = 0;
    std::int16_t m_decimals = 0;
    std::int32_t m_long = 0;
    double m_float = 0.0;
    mutable Text m_text;
};

} // namespace zorv
