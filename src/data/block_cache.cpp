#include "data/block_cache.h"

#include <algorithm>
#include <cstring>

namespace zorv {

void BlockCache::bind(std::string_view name, std::size_t buffer_size)
{
    close();
    m_name.assign(name.substr(0, max_file_name));
    m_buffer_size = buffer_size;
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
    m_record_size = record_size == 0 ? 1 : record_size;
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
    m_valid = 0;
    m_next = 0;
}

std::size_t BlockCache::read(std::int64_t position, void* destination, std::size_t count)
{
    if (!m_file) {
        fail(file_error::read_fault);
        return 0;
    }
    std::uint64_t offset = position < 0 ? m_next : static_cast<std::uint64_t>(position) * m_record_size;
    std::size_t bytes = count * m_record_size;
    if (m_valid != 0 && offset >= m_start && offset + bytes <= m_start + m_valid) {
        std::memcpy(destination, m_buffer.data() + (offset - m_start), bytes);
        m_next = offset + bytes;
        return count;
    }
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
        fail(file_error::write_fault);
        return 0;
    }
    // Keep the buffered copy in step wherever the write overlaps it.
    std::uint64_t lo = std::max(offset, m_start);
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
    if (m_start + m_valid > offset)
        m_valid = offset > m_start ? static_cast<std::size_t>(offset - m_start) : 0;
    m_next = offset;
    return true;
}

} // namespace zorv
