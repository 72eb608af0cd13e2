#pragma once
// The block cache every engine file goes through: one buffer of file bytes, filled on a read
// miss and kept up to date by writes that fall inside it. Positions are counted in the file's
// record size; -1 means "at the next position" for reads and "at the current position" for
// writes. Writes always reach the file at once. Requests larger than the buffer bypass it.
//
// A cache bound with more than one line keeps that many buffers instead, each for one aligned
// stretch of the file (line n holds the bytes from n × buffer size); a stretch goes to the
// line of its number modulo the line count, and a write keeps every line it touches exact.
// Lines get their memory when they are first filled.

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
// Lines of the data file in use: 4 MB at most, so that seeks and scans in index order of a
// table of some 100,000 short records read each block of it once.
inline constexpr std::size_t data_cache_lines = 1024;
// File names are kept up to this length (host paths are longer than the 64 characters of DOS).
inline constexpr std::size_t max_file_name = 255;

class BlockCache {
public:
    BlockCache(EngineFileSystem& files, DbError& error)
        : m_files(&files)
        , m_error(&error)
    {
    }

    // Binds the cache to a file name, a buffer size and a number of lines; no file is opened yet.
    void bind(std::string_view name, std::size_t buffer_size, std::size_t lines = 1);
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
    struct Line {
        std::uint64_t stretch = 0; // the line holds the bytes from stretch × buffer size
        std::size_t valid = 0;
        std::vector<std::uint8_t> bytes;
    };

    void fail(int code);
    std::size_t read_lines(std::uint64_t offset, std::uint8_t* destination, std::size_t bytes);
    void write_lines(std::uint64_t offset, const std::uint8_t* source, std::size_t bytes);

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
    std::size_t m_line_count = 1;
    std::vector<Line> m_lines; // only with more than one line
};

} // namespace zorv
