#pragma once
// USER: the communications driver. COMn is the host device the run maps to it (a tty or a
// pseudo-terminal); a port that is not mapped does not exist. Ports have input and output
// queues of the sizes given at the open; reads and writes never wait.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zorv {

// Error codes of OpenComm and the state functions.
namespace comm_error {
inline constexpr int bad_id = -1;     // no such port
inline constexpr int open = -2;       // already open
inline constexpr int not_open = -3;
inline constexpr int memory = -4;     // no room for the queues
inline constexpr int hardware = -10;  // the device could not be opened
inline constexpr int byte_size = -11;
inline constexpr int baud_rate = -12;
} // namespace comm_error

// Error flags of GetCommError.
namespace comm_status {
inline constexpr std::uint16_t rx_overflow = 0x0001; // the input queue was full
inline constexpr std::uint16_t tx_full = 0x0100;     // the output queue was full
inline constexpr std::uint16_t io_error = 0x0400;
inline constexpr std::uint16_t mode = 0x8000;        // bad port id
} // namespace comm_status

// Bits of the device control block's flags word.
namespace dcb_flag {
inline constexpr std::uint16_t binary = 0x0001;
inline constexpr std::uint16_t rts_disable = 0x0002;
inline constexpr std::uint16_t parity_check = 0x0004;
inline constexpr std::uint16_t out_cts_flow = 0x0008;
inline constexpr std::uint16_t out_dsr_flow = 0x0010;
inline constexpr std::uint16_t dtr_disable = 0x0080;
inline constexpr std::uint16_t out_x = 0x0100;
inline constexpr std::uint16_t in_x = 0x0200;
inline constexpr std::uint16_t pe_char = 0x0400;
inline constexpr std::uint16_t null_strip = 0x0800;
inline constexpr std::uint16_t char_event = 0x1000;
inline constexpr std::uint16_t dtr_flow = 0x2000;
inline constexpr std::uint16_t rts_flow = 0x4000;
} // namespace dcb_flag

// The device control block (25 bytes on the 16-bit platform), field by field.
struct Dcb {
    std::uint8_t id = 0;
    std::uint16_t baud_rate = 9600;
    std::uint8_t byte_size = 8;
    std::uint8_t parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stop_bits = 0; // 0 one, 1 one and a half, 2 two
    std::uint16_t rls_timeout = 0;
    std::uint16_t cts_timeout = 0;
    std::uint16_t dsr_timeout = 0;
    std::uint16_t flags = dcb_flag::binary;
    std::uint8_t xon_char = 0x11;
    std::uint8_t xoff_char = 0x13;
    std::uint16_t xon_lim = 10;
    std::uint16_t xoff_lim = 10;
    std::uint8_t pe_char = 0;
    std::uint8_t eof_char = 0;
    std::uint8_t evt_char = 0;
    std::uint16_t tx_delay = 0;
};

struct ComStat {
    std::uint8_t status = 0;
    std::uint16_t in_queue = 0;
    std::uint16_t out_queue = 0;
};

class CommDriver {
public:
    // `devices`: COM number (1..9) -> host device path.
    explicit CommDriver(std::map<int, std::string> devices = {});
    ~CommDriver();
    CommDriver(const CommDriver&) = delete;
    CommDriver& operator=(const CommDriver&) = delete;

    // "COM1" (case and a trailing ":" do not matter): the port id (COM1 is 0), or a
    // comm_error code.
    int OpenComm(std::string_view name, std::uint16_t in_queue_size, std::uint16_t out_queue_size);
    int CloseComm(int id);
    // Reads a mode text ("COM1:9600,n,8,1", DOS MODE style) into the fields it names; the
    // others keep what `dcb` held. 0, or -1 for a text it cannot read.
    int BuildCommDCB(std::string_view mode, Dcb& dcb) const;
    int GetCommState(int id, Dcb& dcb) const;
    // Sets the port dcb.id names to the block's settings (the host line follows them).
    int SetCommState(const Dcb& dcb);
    // Up to `count` bytes of the input queue; the count taken, negated when an error is
    // pending (GetCommError tells it).
    int ReadComm(int id, std::uint8_t* buffer, int count);
    // Queues the bytes for sending; the count queued, negated when the queue could not take
    // them all.
    int WriteComm(int id, const std::uint8_t* data, int count);
    // The pending error flags, which are then cleared; comm_status::mode for a bad id.
    std::uint16_t GetCommError(int id, ComStat* stat);
    // Puts bytes that a read took but did not use back in front of the input queue.
    void return_to_input(int id, std::span<const std::uint8_t> bytes);

private:
    struct Port;
    Port* port(int id) const;
    void pump(Port& p);

    std::map<int, std::string> m_devices;
    std::map<int, std::unique_ptr<Port>> m_ports; // open ports by id
};

} // namespace zorv
