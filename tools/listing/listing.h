#pragma once
// The listing format: a readable UTF-8 text with one line per compiled line, and the two
// directions between it and the compiled program. For every byte string p of at least 32
// bytes, assemble(list(p)) gives p back byte for byte. The format is described in FORMAT.md.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorv::listing {

struct Error {
    int line = 0; // 1-based line of the listing; 0 when the error belongs to no line
    std::string message;
};

// A compiled program, or the first error of the listing.
class Assembled {
public:
    Assembled(std::vector<std::uint8_t> bytes)
        : m_value(std::move(bytes))
    {
    }
    Assembled(Error error)
        : m_value(std::move(error))
    {
    }
    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const std::vector<std::uint8_t>& value() const { return std::get<0>(m_value); }
    const std::vector<std::uint8_t>& operator*() const { return value(); }
    const Error& error() const { return std::get<1>(m_value); }

private:
    std::variant<std::vector<std::uint8_t>, Error> m_value;
};

// The compiled program of a listing.
Assembled assemble(std::string_view listing_utf8);

// The listing of a compiled program (any bytes: a file the loader would refuse is listed too).
std::string list(std::span<const std::uint8_t> program);

// "LINE: MESSAGE" for tools and tests.
std::string describe(const Error& error);

} // namespace zorv::listing
