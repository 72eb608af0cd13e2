#pragma once
// Global memory blocks in a far-pointer space of our own. A block is reached through a
// selector; a far pointer is selector:offset (selector in the high word). Every pointer handed
// out maps back to its own block and nowhere else: resolve() gives host bytes only when the
// whole range lies inside one live block, and a freed selector is reused only after every
// other one has been, so a stale pointer does not land in a fresh block at once.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class GlobalMemory {
public:
    // One selector spans 64 KB; the budget stands in for the free memory of the machine.
    static constexpr std::uint32_t max_block_size = 65536;
    static constexpr std::size_t default_budget = 64u << 20;

    explicit GlobalMemory(std::size_t budget = default_budget);

    // GlobalAlloc: a zero-filled block of `size` bytes; handle 0 when it cannot be had (size
    // 0 or above 64 KB, no selector left, budget used up).
    std::uint16_t GlobalAlloc(unsigned flags, std::uint32_t size);
    // GlobalLock: the far pointer of the block's first byte; 0 for a bad handle.
    std::uint32_t GlobalLock(std::uint16_t handle);
    // GlobalUnlock: false for a bad handle.
    bool GlobalUnlock(std::uint16_t handle);
    // GlobalFree: 0 when the block was released, otherwise the handle.
    std::uint16_t GlobalFree(std::uint16_t handle);
    // GlobalSize: the block's size in bytes, 0 for a bad handle.
    std::uint32_t GlobalSize(std::uint16_t handle) const;

    // The handle of the block a far pointer points into; 0 when none.
    std::uint16_t handle_of(std::uint32_t far_pointer) const;
    // Host bytes for `length` bytes at a far pointer, or nullptr unless they all lie inside
    // one live block.
    std::uint8_t* resolve(std::uint32_t far_pointer, std::uint32_t length);
    // The bytes from a far pointer to the end of its block; empty when it points into no live
    // block (a null pointer for the callers of the platform).
    std::span<std::uint8_t> bytes_from(std::uint32_t far_pointer);
    // The zero-terminated text at a far pointer, ended by its block's end at the latest; empty
    // for a pointer into no block.
    std::string text_at(std::uint32_t far_pointer);
    // Copies a text into a buffer of `capacity` bytes at a far pointer, zero-terminated and
    // never past the block; returns the number of characters copied.
    std::uint32_t copy_text(std::uint32_t far_pointer, std::size_t capacity, std::string_view text);
    // The largest block GlobalAlloc could give now.
    std::uint32_t largest_free_block() const;
    // The bytes of every live block together.
    std::size_t bytes_in_use() const { return m_in_use; }

private:
    struct Block {
        std::vector<std::uint8_t> bytes;
        bool live = false;
    };
    const Block* block_of(std::uint16_t handle) const;
    bool selector_left() const;
    std::uint16_t take_selector();

    std::vector<Block> m_blocks;          // index = selector >> 3
    std::deque<std::uint16_t> m_free;     // freed selector indexes, oldest first
    std::size_t m_budget;
    std::size_t m_in_use = 0;
};

} // namespace zorv
