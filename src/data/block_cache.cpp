/*
 * Serves reads of one open file from memory and sends each write to the file first, then copies it
 * into the cached bytes it overlaps. The layout follows the bound line count: one buffer that
 * starts at the record of the last miss, or many lines at fixed offsets, in which case the single
 * buffer stays empty and its valid count 0. A bind and a successful open must come before any
 * transfer; without a file, reads and writes set an error and return 0. Both layouts share the
 * next position, which successful transfers and truncations move.
 */
#include "data/block_cache.h"

#include <algorithm>
#include <cstring>

namespace zorv {

void BlockCache::bind(std::string_view name, std::size_t buffer_size, std::size_t lines)
{
    close();
    m_name.assign(name.substr(0, max_file_name));
    m_buffer_size = buffer_size;
    // A line count of 0 becomes 1, because stretch numbers are later taken modulo this count.
    m_line_count = std::max<std::size_t>(lines, 1);
}

void BlockCache::fail(int code) { m_error->set(code, m_name); }

bool BlockCache::open(OpenMode mode, std::size_t record_size)
{
    m_file.reset();
    int code = 0;
    m_file = m_files->open(m_name, mode, code);
    if (!m_file) {
        fail(code);
        return false;
    }
    // Positions are divided by the record size, so 0 is stored as 1.
    m_record_size = record_size == 0 ? 1 : record_size;
    // Bytes cached from an earlier open are dropped here. Lines start without memory, which
    // read_lines takes as the sign that they need filling.
    if (m_line_count > 1)
        m_lines.assign(m_line_count, Line{});
    else
        m_buffer.assign(m_buffer_size, 0);
    m_valid = 0;
    m_start = 0;
    m_next = 0;
    return true;
}

void BlockCache::close()
{
    m_file.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_valid = 0;
    m_next = 0;
}

// Copies `bytes` bytes at `offset` from the lines, filling each line the copy needs that does
// not hold its part; stops at the end of the file. The number of bytes copied, or -1 (as a
// size) after a read fault.
std::size_t BlockCache::read_lines(std::uint64_t offset, std::uint8_t* destination, std::size_t bytes)
{
    std::size_t copied = 0;
    while (copied < bytes) {
        const std::uint64_t at = offset + copied;
        const std::uint64_t stretch = at / m_buffer_size;
        const std::size_t in = static_cast<std::size_t>(at - stretch * m_buffer_size);
        const std::size_t want = std::min(bytes - copied, m_buffer_size - in);
        Line& line = m_lines[static_cast<std::size_t>(stretch % m_line_count)];
        // A line with fewer valid bytes than wanted is read again too: a write behind a gap leaves
        // it short although the file has grown.
        if (line.bytes.empty() || line.stretch != stretch || in + want > line.valid) {
            line.bytes.resize(m_buffer_size);
            std::int64_t n = m_file->read_at(stretch * m_buffer_size, line.bytes.data(), m_buffer_size);
            if (n < 0) {
                // The failed read may have overwritten part of the line, so none of it counts any
                // more.
                line.valid = 0;
                return static_cast<std::size_t>(-1);
            }
            line.stretch = stretch;
            line.valid = static_cast<std::size_t>(n);
        }
        const std::size_t take = line.valid > in ? std::min(want, line.valid - in) : 0;
        std::memcpy(destination + copied, line.bytes.data() + in, take);
        copied += take;
        if (take < want)
            break; // the end of the file
    }
    return copied;
}

// After a write reached the file: the lines that hold a part of it take the new bytes, and a
// line that ends where the write begins (the end of the file) grows by them.
void BlockCache::write_lines(std::uint64_t offset, const std::uint8_t* source, std::size_t bytes)
{
    std::size_t done = 0;
    while (done < bytes) {
        const std::uint64_t at = offset + done;
        const std::uint64_t stretch = at / m_buffer_size;
        const std::size_t in = static_cast<std::size_t>(at - stretch * m_buffer_size);
        const std::size_t take = std::min(bytes - done, m_buffer_size - in);
        Line& line = m_lines[static_cast<std::size_t>(stretch % m_line_count)];
        // A write that begins behind the valid bytes would leave a gap of unknown content. The
        // line then stays as it is, and the next read that goes past its valid bytes fills it
        // anew.
        if (!line.bytes.empty() && line.stretch == stretch && in <= line.valid) {
            std::memcpy(line.bytes.data() + in, source + done, take);
            line.valid = std::max(line.valid, in + take);
        }
        done += take;
    }
}

std::size_t BlockCache::read(std::int64_t position, void* destination, std::size_t count)
{
    if (!m_file) {
        fail(file_error::read_fault);
        return 0;
    }
    std::uint64_t offset = position < 0 ? m_next : static_cast<std::uint64_t>(position) * m_record_size;
    std::size_t bytes = count * m_record_size;
    if (!m_lines.empty() && bytes <= m_buffer_size) {
        std::size_t copied = read_lines(offset, static_cast<std::uint8_t*>(destination), bytes);
        if (copied == static_cast<std::size_t>(-1)) {
            fail(file_error::read_fault);
            return 0;
        }
        // The position moves by the full request even when the file ended early and fewer records
        // are returned.
        m_next = offset + bytes;
        return copied / m_record_size;
    }
    // The whole request must lie in the buffer; a partial overlap counts as a miss. With lines in
    // use m_valid is 0, so this branch is not taken.
    if (m_valid != 0 && offset >= m_start && offset + bytes <= m_start + m_valid) {
        std::memcpy(destination, m_buffer.data() + (offset - m_start), bytes);
        m_next = offset + bytes;
        return count;
    }
    // Writes go straight to the file, so a direct read sees them and the cached bytes can stay
    // untouched.
    if (bytes > m_buffer_size) {
        std::int64_t n = m_file->read_at(offset, destination, bytes);
        if (n < 0) {
            fail(file_error::read_fault);
            return 0;
        }
        m_next = offset + bytes;
        return static_cast<std::size_t>(n) / m_record_size;
    }
    // A miss fills the whole buffer from the record the read starts at.
    std::uint64_t start = offset / m_record_size * m_record_size;
    std::int64_t n = m_file->read_at(start, m_buffer.data(), m_buffer_size);
    if (n < 0) {
        m_valid = 0;
        fail(file_error::read_fault);
        return 0;
    }
    m_valid = static_cast<std::size_t>(n);
    m_start = start;
    m_next = offset + bytes;
    std::size_t skip = static_cast<std::size_t>(offset - start);
    std::size_t available = m_valid > skip ? m_valid - skip : 0;
    std::size_t copied = std::min(available, bytes);
    std::memcpy(destination, m_buffer.data() + skip, copied);
    return copied / m_record_size;
}

std::size_t BlockCache::write(std::int64_t position, const void* source, std::size_t count)
{
    if (!m_file) {
        fail(file_error::write_fault);
        return 0;
    }
    std::uint64_t offset = position < 0 ? m_next : static_cast<std::uint64_t>(position) * m_record_size;
    std::size_t bytes = count * m_record_size;
    if (!m_file->write_at(offset, source, bytes)) {
        // What part of the write reached the file is unknown: the lines it touches go.
        for (std::uint64_t s = offset / m_buffer_size; !m_lines.empty() && s * m_buffer_size < offset + bytes; ++s) {
            Line& line = m_lines[static_cast<std::size_t>(s % m_line_count)];
            if (line.stretch == s)
                line.valid = 0;
        }
        fail(file_error::write_fault);
        return 0;
    }
    if (!m_lines.empty())
        write_lines(offset, static_cast<const std::uint8_t*>(source), bytes);
    // Keep the buffered copy in step wherever the write overlaps it.
    std::uint64_t lo = std::max(offset, m_start);
    // For a buffer over bytes 4096 to 8191 and a write of 8000 to 8199, lo is 8000 and hi is 8192:
    // 192 bytes are copied to buffer offset 3904.
    std::uint64_t hi = std::min(offset + bytes, m_start + m_valid);
    if (m_valid != 0 && lo < hi)
        std::memcpy(m_buffer.data() + (lo - m_start), static_cast<const std::uint8_t*>(source) + (lo - offset),
            static_cast<std::size_t>(hi - lo));
    m_next = offset + bytes;
    return count;
}

bool BlockCache::truncate(std::int64_t position)
{
    if (!m_file) {
        fail(file_error::write_fault);
        return false;
    }
    std::uint64_t offset = position < 0 ? m_next : static_cast<std::uint64_t>(position) * m_record_size;
    if (!m_file->truncate(offset)) {
        fail(file_error::write_fault);
        return false;
    }
    // Bytes behind the cut must not be served any more. With a start of 4096 and a cut at 5000,
    // 904 bytes stay valid; a cut at or before the start leaves none.
    if (m_start + m_valid > offset)
        m_valid = offset > m_start ? static_cast<std::size_t>(offset - m_start) : 0;
    for (Line& line : m_lines) {
        std::uint64_t start = line.stretch * m_buffer_size;
        if (start + line.valid > offset)
            line.valid = offset > start ? static_cast<std::size_t>(offset - start) : 0;
    }
    m_next = offset;
    return true;
}

} // namespace zorv
