/*
 * Stores each write before telling on_write, so a listener reads the new value; a word at port
 * 0xFFFF puts its high byte at port 0.
 */
#include "platform/kernel/port_space.h"

namespace zorv {

void PortSpace::write_byte(std::uint16_t port, std::uint8_t value)
{
    m_bytes[port] = value;
    if (on_write)
        on_write(port, value, 8);
}

void PortSpace::write_word(std::uint16_t port, std::uint16_t value)
{
    m_bytes[port] = static_cast<std::uint8_t>(value & 0xFF);
    m_bytes[next(port)] = static_cast<std::uint8_t>(value >> 8);
    if (on_write)
        on_write(port, value, 16);
}

} // namespace zorv
