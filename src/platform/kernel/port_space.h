#pragma once
// The processor's I/O ports, as a space of our own: a port reads what was last written to it,
// 0xFF when it was never written (an open bus). No host hardware port is ever touched.

#include <array>
#include <cstdint>
#include <functional>

namespace zorv {

class PortSpace {
public:
    PortSpace() { m_bytes.fill(0xFF); }

    std::uint8_t read_byte(std::uint16_t port) const { return m_bytes[port]; }
    // A word is the byte at the port and the one at the next port above it (high byte).
    std::uint16_t read_word(std::uint16_t port) const
    {
        return static_cast<std::uint16_t>(m_bytes[port] | (m_bytes[next(port)] << 8));
    }
    void write_byte(std::uint16_t port, std::uint8_t value);
    void write_word(std::uint16_t port, std::uint16_t value);

    // Told of every write (port, value, width in bits): the run's log.
    std::function<void(std::uint16_t, std::uint16_t, int)> on_write;

private:
    static std::uint16_t next(std::uint16_t port) { return static_cast<std::uint16_t>(port + 1); }
    std::array<std::uint8_t, 65536> m_bytes{};
};

} // namespace zorv
