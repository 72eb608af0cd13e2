#include "platform/kernel/global_memory.h"

#include <algorithm>

namespace zorv {

namespace {

// Selectors as a protected-mode local descriptor table hands them out: index << 3, table
// bit and privilege level 3 set. Like every handle of the platform a selector lies in
// 0x0040..0x7FFF, so a script that reads it as a signed integer gets the same number, and
// selector 0 is never valid.
constexpr std::uint16_t first_selector_index = 8;
constexpr std::uint16_t selector_count = 4096;
constexpr std::uint16_t selector_of(std::uint16_t index) { return static_cast<std::uint16_t>((index << 3) | 7); }

} // namespace

GlobalMemory::GlobalMemory(std::size_t budget)
    : m_budget(budget)
{
    // Room for every selector, taken as they are first handed out: the table does not move,
    // and a run that allocates little touches little of it.
    m_blocks.reserve(selector_count);
    m_blocks.resize(first_selector_index);
}

bool GlobalMemory::selector_left() const
{
    return m_blocks.size() < selector_count || !m_free.empty();
}

std::uint16_t GlobalMemory::take_selector()
{
    // Never-used selectors go first, in order; then the freed ones, oldest first.
    if (m_blocks.size() < selector_count) {
        m_blocks.emplace_back();
        return static_cast<std::uint16_t>(m_blocks.size() - 1);
    }
    std::uint16_t index = m_free.front();
    m_free.pop_front();
    return index;
}

const GlobalMemory::Block* GlobalMemory::block_of(std::uint16_t handle) const
{
    if ((handle & 7) != 7)
        return nullptr;
    std::size_t index = handle >> 3;
    if (index == 0 || index >= m_blocks.size() || !m_blocks[index].live)
        return nullptr;
    return &m_blocks[index];
}

std::uint16_t GlobalMemory::GlobalAlloc(unsigned, std::uint32_t size)
{
    if (size == 0 || size > max_block_size || !selector_left() || size > m_budget - m_in_use)
        return 0;
    std::uint16_t index = take_selector();
    Block& b = m_blocks[index];
    b.bytes.assign(size, 0);
    b.live = true;
    m_in_use += size;
    return selector_of(index);
}

std::uint32_t GlobalMemory::GlobalLock(std::uint16_t handle)
{
    return block_of(handle) ? std::uint32_t{handle} << 16 : 0;
}

bool GlobalMemory::GlobalUnlock(std::uint16_t handle) { return block_of(handle) != nullptr; }

std::uint16_t GlobalMemory::GlobalFree(std::uint16_t handle)
{
    if (!block_of(handle))
        return handle;
    Block& b = m_blocks[handle >> 3];
    m_in_use -= b.bytes.size();
    b.bytes = {};
    b.live = false;
    m_free.push_back(static_cast<std::uint16_t>(handle >> 3));
    return 0;
}

std::uint32_t GlobalMemory::GlobalSize(std::uint16_t handle) const
{
    const Block* b = block_of(handle);
    return b ? static_cast<std::uint32_t>(b->bytes.size()) : 0;
}

std::uint16_t GlobalMemory::handle_of(std::uint32_t far_pointer) const
{
    auto selector = static_cast<std::uint16_t>(far_pointer >> 16);
    const Block* b = block_of(selector);
    if (!b || (far_pointer & 0xFFFF) >= b->bytes.size())
        return 0;
    return selector;
}

std::uint8_t* GlobalMemory::resolve(std::uint32_t far_pointer, std::uint32_t length)
{
    auto selector = static_cast<std::uint16_t>(far_pointer >> 16);
    if (!block_of(selector))
        return nullptr;
    Block& b = m_blocks[selector >> 3];
    std::uint32_t offset = far_pointer & 0xFFFF;
    if (offset > b.bytes.size() || length > b.bytes.size() - offset)
        return nullptr;
    return b.bytes.data() + offset;
}

std::span<std::uint8_t> GlobalMemory::bytes_from(std::uint32_t far_pointer)
{
    const auto selector = static_cast<std::uint16_t>(far_pointer >> 16);
    if (!block_of(selector))
        return {};
    std::vector<std::uint8_t>& bytes = m_blocks[selector >> 3].bytes;
    const std::uint32_t offset = far_pointer & 0xFFFF;
    if (offset >= bytes.size())
        return {};
    return std::span<std::uint8_t>(bytes).subspan(offset);
}

std::string GlobalMemory::text_at(std::uint32_t far_pointer)
{
    const std::span<std::uint8_t> b = bytes_from(far_pointer);
    const auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
    return std::string(b.begin(), end);
}

std::uint32_t GlobalMemory::copy_text(std::uint32_t far_pointer, std::size_t capacity, std::string_view text)
{
    const std::span<std::uint8_t> b = bytes_from(far_pointer);
    capacity = std::min(capacity, b.size());
    if (capacity == 0)
        return 0;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, b.begin());
    b[n] = 0;
    return static_cast<std::uint32_t>(n);
}

std::uint32_t GlobalMemory::largest_free_block() const
{
    if (!selector_left())
        return 0;
    return static_cast<std::uint32_t>(std::min<std::size_t>(max_block_size, m_budget - m_in_use));
}

} // namespace zorv
