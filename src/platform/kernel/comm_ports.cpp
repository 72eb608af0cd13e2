/*
 * Serial ports run over non-blocking host descriptors, with an input and an output queue in memory
 * between caller and device. OpenComm turns a COM name into an id and creates the port's state,
 * which the later calls look up by that id. Reads, writes and status calls run pump first; it
 * moves bytes both ways and collects error flags, so no background thread is needed. BuildCommDCB
 * parses settings without touching a port, and SetCommState puts them into effect. Error flags
 * pile up in the port until GetCommError hands them over.
 */
#include "platform/kernel/comm_ports.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace zorv {

struct CommDriver::Port {
    int fd = -1;
    bool terminal = false; // the device takes line settings
    Dcb dcb;
    // Queue limits, fixed at the open: pump drops received bytes above in_size, and WriteComm
    // stops queuing at out_size.
    std::size_t in_size = 0;
    std::size_t out_size = 0;
    std::deque<std::uint8_t> input;
    std::deque<std::uint8_t> output;
    // Sticky comm_status bits: while one is set, ReadComm negates its counts.
    std::uint16_t errors = 0;
};

namespace {

// Ids run from 0 to 8; this bound separates bad_id (no such id) from not_open.
constexpr int max_ports = 9;

// "COM1".."COM9", optionally followed by ":": the port number, or 0.
int com_number(std::string_view name, std::size_t& end)
{
    // The length check must come first, as it guards the four index reads. Text after the number
    // is left to the caller through end: "COM1:9600" gives 1 with end at 5.
    if (name.size() < 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C'
        || std::toupper(static_cast<unsigned char>(name[1])) != 'O'
        || std::toupper(static_cast<unsigned char>(name[2])) != 'M' || name[3] < '1' || name[3] > '9')
        return 0;
    end = 4;
    if (end < name.size() && name[end] == ':')
        ++end;
    return name[3] - '0';
}

// The baud rates a host line takes; the platform's rate indexes (0xFF10..) stand for them too.
speed_t host_speed(std::uint16_t rate)
{
    // B0 marks a rate that is not supported. Callers must test for it before setting a line,
    // because B0 tells a terminal to hang up.
    switch (rate) {
    case 110: case 0xFF10: return B110;
    case 300: case 0xFF11: return B300;
    case 600: case 0xFF12: return B600;
    case 1200: case 0xFF13: return B1200;
    case 2400: case 0xFF14: return B2400;
    case 4800: case 0xFF15: return B4800;
    case 9600: case 0xFF16: return B9600;
    case 19200: case 0xFF18: return B19200;
    case 38400: case 0xFF1B: return B38400;
    case 57600: return B57600;
    default: return B0;
    }
}

int apply_to_line(int fd, const Dcb& dcb)
{
    if (dcb.byte_size < 5 || dcb.byte_size > 8)
        return comm_error::byte_size;
    speed_t speed = host_speed(dcb.baud_rate);
    if (speed == B0)
        return comm_error::baud_rate;
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return 0; // not a line: nothing to set
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, speed);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Old framing bits are cleared first so that they cannot mix with the new ones. CLOCAL ignores
    // the modem control lines and CREAD turns the receiver on. The range check above keeps the
    // index valid: byte_size 7 gives sizes[2], CS7.
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS)) | CLOCAL | CREAD
        | sizes[dcb.byte_size - 5];
    switch (dcb.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // termios knows one or two stop bits, so one and a half is set as two.
    if (dcb.stop_bits != 0)
        t.c_cflag |= CSTOPB;
    if (dcb.flags & (dcb_flag::out_cts_flow | dcb_flag::rts_flow))
        t.c_cflag |= CRTSCTS;
    if (dcb.flags & dcb_flag::parity_check)
        t.c_iflag |= INPCK;
    if (dcb.flags & dcb_flag::out_x)
        t.c_iflag |= IXON;
    if (dcb.flags & dcb_flag::in_x)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(dcb.xon_char);
    t.c_cc[VSTOP] = static_cast<cc_t>(dcb.xoff_char);
    // With both at zero a read returns at once, with 0 bytes when nothing has arrived; pump relies
    // on this to end its loop.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) == 0)
        return 0;
    // A pseudo-terminal has no framing of its own: it keeps eight data bits without parity
    // and refuses anything else. Its other settings still follow the block.
    termios now{};
    if (::tcgetattr(fd, &now) != 0)
        return comm_error::hardware;
    constexpr tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR;
    // Takes the framing the line has now and keeps the rest of the request: a block asking for 7
    // bits, even parity, on a line at 8 bits without parity goes out as the latter, with the new
    // speed and flow control.
    t.c_cflag = (t.c_cflag & ~framing) | (now.c_cflag & framing);
    return ::tcsetattr(fd, TCSANOW, &t) == 0 ? 0 : comm_error::hardware;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_fields(std::string_view s)
{
    std::vector<std::string_view> out;
    // Empty fields are kept because a field's position gives its meaning: "9600,,8" yields three
    // fields, the second empty. The views point into the caller's text and must not outlive it.
    for (;;) {
        std::size_t comma = s.find(',');
        out.push_back(trim(s.substr(0, comma)));
        if (comma == std::string_view::npos)
            return out;
        s.remove_prefix(comma + 1);
    }
}

bool read_number(std::string_view s, unsigned& value)
{
    // The number must fill the whole text: "96x", an empty text and a value too large for unsigned
    // all fail.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc{} && end == s.data() + s.size();
}

// DOS MODE accepts the first two digits of a rate.
unsigned full_baud_rate(std::string_view text, unsigned value)
{
    // The length of the text decides, not the value: "96" becomes 9600, while "9600" and unlisted
    // pairs such as "50" pass unchanged.
    if (text.size() != 2)
        return value;
    switch (value) {
    case 11: return 110;
    case 15: return 150;
    case 30: return 300;
    case 60: return 600;
    case 12: return 1200;
    case 24: return 2400;
    case 48: return 4800;
    case 96: return 9600;
    case 19: return 19200;
    default: return value;
    }
}

} // namespace

CommDriver::CommDriver(std::map<int, std::string> devices)
    : m_devices(std::move(devices))
{
}

CommDriver::~CommDriver()
{
    for (auto& [id, p] : m_ports)
        if (p->fd >= 0)
            ::close(p->fd);
}

CommDriver::Port* CommDriver::port(int id) const
{
    // The Port is held by unique_ptr, so the returned pointer stays good while other ports open or
    // close, until this id is erased.
    auto it = m_ports.find(id);
    return it == m_ports.end() ? nullptr : it->second.get();
}

void CommDriver::pump(Port& p)
{
    std::uint8_t buffer[512];
    for (;;) {
        ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n <= 0) {
            // An empty device or an interrupted call just ends this round. EIO is let pass too: a
            // pseudo-terminal's master reports it when the other side is closed.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != EIO)
                p.errors |= comm_status::io_error;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            // Reading goes on when the queue is full, so the newest bytes are the ones lost and
            // the flag records it.
            if (p.input.size() < p.in_size)
                p.input.push_back(buffer[i]);
            else
                p.errors |= comm_status::rx_overflow;
        }
    }
    while (!p.output.empty()) {
        std::size_t count = std::min<std::size_t>(p.output.size(), sizeof buffer);
        std::copy_n(p.output.begin(), count, buffer);
        ssize_t n = ::write(p.fd, buffer, count);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                p.errors |= comm_status::io_error;
            break;
        }
        // Removes just what the device took; after a short or failed write the remainder keeps its
        // order and waits for the next pump.
        p.output.erase(p.output.begin(), p.output.begin() + n);
    }
}

int CommDriver::OpenComm(std::string_view name, std::uint16_t in_queue_size,
    std::uint16_t out_queue_size)
{
    std::size_t end = 0;
    int number = com_number(name, end);
    if (number == 0 || end != name.size())
        return comm_error::bad_id;
    auto device = m_devices.find(number);
    if (device == m_devices.end())
        return comm_error::bad_id;
    const int id = number - 1;
    if (port(id))
        return comm_error::open;
    if (in_queue_size == 0 || out_queue_size == 0)
        return comm_error::memory;
    // O_NONBLOCK keeps the open and later transfers from waiting, O_NOCTTY keeps the device from
    // becoming the process's controlling terminal, and O_CLOEXEC keeps the descriptor out of
    // programs the process starts.
    int fd = ::open(device->second.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return comm_error::hardware;
    auto p = std::make_unique<Port>();
    p->fd = fd;
    termios t{};
    p->terminal = ::tcgetattr(fd, &t) == 0;
    p->dcb.id = static_cast<std::uint8_t>(id);
    p->in_size = in_queue_size;
    p->out_size = out_queue_size;
    // The line starts with the default block, 9600 baud, 8 bits, no parity, one stop bit. The
    // result does not decide the open, so a device without line settings can serve as a port.
    apply_to_line(fd, p->dcb);
    m_ports[id] = std::move(p);
    return id;
}

int CommDriver::CloseComm(int id)
{
    Port* p = port(id);
    if (!p)
        return id < 0 || id >= max_ports ? comm_error::bad_id : comm_error::not_open;
    pump(*p); // what is queued still goes out
    ::close(p->fd);
    m_ports.erase(id);
    return 0;
}

int CommDriver::BuildCommDCB(std::string_view mode, Dcb& dcb) const
{
    std::size_t end = 0;
    int number = com_number(trim(mode), end);
    if (number == 0)
        return -1;
    std::string_view rest = trim(trim(mode).substr(end));
    // Parsing works on a copy, so a text refused halfway leaves the caller's block as it was.
    // "COM2:96,e,7,2" gives id 1, 9600 baud, parity 2, 7 bits, stop_bits 2.
    Dcb next = dcb;
    next.id = static_cast<std::uint8_t>(number - 1);
    if (!rest.empty()) {
        std::vector<std::string_view> fields = split_fields(rest);
        if (fields.size() > 5)
            return -1;
        unsigned value = 0;
        if (!fields[0].empty()) {
            if (!read_number(fields[0], value))
                return -1;
            next.baud_rate = static_cast<std::uint16_t>(full_baud_rate(fields[0], value));
        }
        if (fields.size() > 1 && !fields[1].empty()) {
            static constexpr std::string_view letters = "noems";
            static constexpr std::uint8_t values[] = {0, 1, 2, 3, 4};
            // The letter's position is its parity code, so "E" finds index 2, even. More than one
            // character is refused.
            std::size_t at = fields[1].size() == 1
                ? letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(fields[1][0]))))
                : std::string_view::npos;
            if (at == std::string_view::npos)
                return -1;
            next.parity = values[at];
        }
        if (fields.size() > 2 && !fields[2].empty()) {
            if (!read_number(fields[2], value) || value < 5 || value > 8)
                return -1;
            next.byte_size = static_cast<std::uint8_t>(value);
        }
        if (fields.size() > 3 && !fields[3].empty()) {
            if (fields[3] == "1")
                next.stop_bits = 0;
            else if (fields[3] == "1.5")
                next.stop_bits = 1;
            else if (fields[3] == "2")
                next.stop_bits = 2;
            else
                return -1;
        }
        // The fifth field, the printer retry of DOS MODE, has no meaning for a serial line.
        if (fields.size() > 4 && fields[4].size() > 1)
            return -1;
    }
    dcb = next;
    return 0;
}

int CommDriver::GetCommState(int id, Dcb& dcb) const
{
    Port* p = port(id);
    if (!p)
        return id < 0 || id >= max_ports ? comm_error::bad_id : comm_error::not_open;
    // This is the block the driver stored, not what the host line reports; the two can differ on a
    // pseudo-terminal that kept its own framing.
    dcb = p->dcb;
    return 0;
}

int CommDriver::SetCommState(const Dcb& dcb)
{
    Port* p = port(dcb.id);
    if (!p)
        return dcb.id >= max_ports ? comm_error::bad_id : comm_error::not_open;
    // Checked here as well as in apply_to_line, so that a device without line settings refuses the
    // same blocks.
    if (dcb.byte_size < 5 || dcb.byte_size > 8)
        return comm_error::byte_size;
    if (host_speed(dcb.baud_rate) == B0)
        return comm_error::baud_rate;
    if (p->terminal) {
        if (int r = apply_to_line(p->fd, dcb); r != 0)
            return r;
    }
    // Stored after the line has accepted it, so a refused block leaves the former one in place.
    p->dcb = dcb;
    return 0;
}

int CommDriver::ReadComm(int id, std::uint8_t* buffer, int count)
{
    Port* p = port(id);
    if (!p || count <= 0)
        return p ? 0 : -1;
    pump(*p);
    int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), p->input.size()));
    std::copy_n(p->input.begin(), n, buffer);
    p->input.erase(p->input.begin(), p->input.begin() + n);
    // The bytes are delivered even with an error pending: five bytes after an overflow return -5.
    // An empty read gives 0 either way, so the flags have to be asked for separately.
    return p->errors ? -n : n;
}

int CommDriver::WriteComm(int id, const std::uint8_t* data, int count)
{
    Port* p = port(id);
    if (!p || count < 0)
        return -1;
    // The first pump makes room by sending older output, the second one sends what was just
    // queued. If the device takes nothing and 2 of 4 places are filled, a write of 5 bytes queues
    // 2, sets tx_full and returns -2.
    pump(*p);
    int n = 0;
    for (; n < count && p->output.size() < p->out_size; ++n)
        p->output.push_back(data[n]);
    if (n < count)
        p->errors |= comm_status::tx_full;
    pump(*p);
    return n < count ? -n : n;
}

std::uint16_t CommDriver::GetCommError(int id, ComStat* stat)
{
    Port* p = port(id);
    if (!p)
        return comm_status::mode;
    // Pumping before the counts are taken brings both the queue lengths and the flags up to date.
    pump(*p);
    if (stat) {
        stat->in_queue = static_cast<std::uint16_t>(p->input.size());
        stat->out_queue = static_cast<std::uint16_t>(p->output.size());
    }
    std::uint16_t errors = p->errors;
    p->errors = 0;
    return errors;
}

void CommDriver::return_to_input(int id, std::span<const std::uint8_t> bytes)
{
    // The queue limit is not applied, so returned bytes are not lost; pump then accepts new input
    // once the queue is below in_size again. Order holds if the bytes are the tail of the latest
    // read.
    if (Port* p = port(id))
        p->input.insert(p->input.begin(), bytes.begin(), bytes.end());
}

} // namespace zorv
