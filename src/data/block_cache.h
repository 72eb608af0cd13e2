#pragma once
// The block cache every engine file goes through: one buffer of file bytes, filled on a read
// miss and kept up to date by writes that fall inside it. Positions are counted in the file's
// record size; -1 means "at the next position" for reads and "at the current position" for
// writes. Writes always reach the file at once. Requests larger than the buffer bypass it.

#include "data/db_error.h"
#include "data/engine_files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorv {

inline constexpr std::size_t header_cache_size = 8192;
inline constexpr std::size_t data_cache_size = 4096;
inline constexpr std::size_t memo_cache_size = 2048;
inline constexpr std::size_t index_cache_size = 16384;
// File names are kept up to this length (host paths are longer than the 64 characters of DOS).
inline constexpr std::size_t max_file_name = 255;

class BlockCache {
public:
    BlockCache(EngineFileSystem& files, DbError& error)
        : m_files(&files)
        , m_error(&error)
    {
    }

    // Binds the cache to a file name and a buffer size; no file is opened yet.
    void bind(std::string_view name, std::size_t buffer_size);
    // Opens the bound file (an existing one, or a new empty one for OpenMode::create). A
    // failure sets the database error to the file code with the file name as detail.
    bool open(OpenMode mode, std::size_t record_size);
    void close();
    bool is_open() const { return m_file != nullptr; }
    const std::string& name() const { return m_name; }

    // Reads `count` records at `position`; returns the number of whole records read.
    std::size_t read(std::int64_t position, void* destination, std::size_t count);
    // Writes `count` records at `position`; returns the number written (0 after a failure).
    std::size_t write(std::int64_t position, const void* source, std::size_t count);
    // Cuts the file at `position` (or at the current position for -1).
    bool truncate(std::int64_t position);
    // The position in records where the next read or write goes.
    std::int64_t position() const { return static_cast<std::int64_t>(m_next / m_record_size); }
    std::uint64_t size_bytes() const { return m_file ? m_file->size() : 0; }

private:
    void fail(int code);

    EngineFileSystem* m_files;
    DbError* m_error;
    std::string m_name;
    std::unique_ptr<EngineFile> m_file;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_buffer_size = 0;
    std::size_t m_valid = 0;
    std::uint64_t m_start = 0;
    std::uint64_t m_next = 0;
    std::size_t m_record_size = 1;
};

} // namespace zorv
