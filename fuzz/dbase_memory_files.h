/*
 * Serves the engine's file calls from byte vectors held in a map by name. A caller fills the map
 * or opens a name in create mode, and open() hands back a File that shares the vector with the map
 * entry. Handles on the same bytes therefore see each other's writes, and a handle stays usable
 * after its name is removed, renamed or replaced. Each read or write brings its own offset, so
 * handles keep no position.
 */
#pragma once
// An in-memory file system for the table engine, so the fuzz targets run without touching the
// disk. Names are compared exactly.

#include "data/engine_files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorv::fuzz {

class MemoryFileSystem final : public EngineFileSystem {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Entries placed here directly must hold a non-null pointer, since File dereferences it
    // unchecked.
    std::map<std::string, std::shared_ptr<Bytes>> files;

    std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) override
    {
        auto it = files.find(std::string(name));
        // Creating an existing name swaps in a new empty vector; handles already open keep the old
        // bytes.
        if (mode == OpenMode::create) {
            auto bytes = std::make_shared<Bytes>();
            files[std::string(name)] = bytes;
            error = 0;
            return std::make_unique<File>(bytes);
        }
        if (it == files.end()) {
            error = file_error::not_found;
            return nullptr;
        }
        error = 0;
        return std::make_unique<File>(it->second);
    }
    int remove(std::string_view name) override
    {
        return files.erase(std::string(name)) ? 0 : file_error::not_found;
    }
    int rename(std::string_view from, std::string_view to) override
    {
        auto it = files.find(std::string(from));
        if (it == files.end())
            return file_error::not_found;
        // Keeps the bytes alive across the erase, which invalidates the iterator. An existing
        // target is replaced.
        auto bytes = it->second;
        files.erase(it);
        files[std::string(to)] = bytes;
        return 0;
    }

private:
    class File final : public EngineFile {
    public:
        explicit File(std::shared_ptr<Bytes> bytes)
            : m_bytes(std::move(bytes))
        {
        }
        std::int64_t read_at(std::uint64_t offset, void* destination, std::size_t count) override
        {
            // Must precede the subtraction below, which would wrap for an offset past the end.
            if (offset >= m_bytes->size())
                return 0;
            std::size_t n = std::min<std::size_t>(count, m_bytes->size() - offset);
            std::memcpy(destination, m_bytes->data() + offset, n);
            return static_cast<std::int64_t>(n);
        }
        bool write_at(std::uint64_t offset, const void* source, std::size_t count) override
        {
            if (offset + count > (64u << 20))
                return false; // a fuzz input must not make the engine write gigabytes
            // Writing 4 bytes at offset 20 of a 10-byte file grows it to 24, with zeros in 10 to
            // 19.
            if (m_bytes->size() < offset + count)
                m_bytes->resize(offset + count);
            std::memcpy(m_bytes->data() + offset, source, count);
            return true;
        }
        std::uint64_t size() override { return m_bytes->size(); }
        bool truncate(std::uint64_t length) override
        {
            if (length > (64u << 20))
                return false;
            // Also lengthens a shorter file, filling with zeros.
            m_bytes->resize(length);
            return true;
        }

    private:
        std::shared_ptr<Bytes> m_bytes;
    };
};

} // namespace zorv::fuzz
