// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/pointarena.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t BlockBytes = size_t(64) << 20;
constexpr size_t BlockPoints = BlockBytes / sizeof(FramePoint);
constexpr size_t HugePage = size_t(2) << 20;

} // namespace

struct PointArena::Block
{
    Block()
    {
#if defined(__linux__)
        // Map a little more than needed so that the block can start on a
        // huge-page boundary; the kernel only backs aligned ranges with
        // huge pages. Without huge pages this is ordinary anonymous memory.
        const size_t mapped = BlockBytes + HugePage;
        void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const size_t start = reinterpret_cast<size_t>(raw);
        const size_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        const size_t tail = (start + mapped) - (aligned + BlockBytes);
        if (tail > 0)
            munmap(reinterpret_cast<void *>(aligned + BlockBytes), tail);
        memory = reinterpret_cast<FramePoint *>(aligned);
#ifdef MADV_HUGEPAGE
        madvise(memory, BlockBytes, MADV_HUGEPAGE);
#endif
#else
        memory = static_cast<FramePoint *>(std::malloc(BlockBytes));
        if (!memory)
            throw std::bad_alloc();
#endif
    }

    // Gives the memory beyond the points in use back to the system, keeping
    // the huge page that holds the last of them.
    void releaseUnused()
    {
#if defined(__linux__)
        const size_t keep = (used * sizeof(FramePoint) + HugePage - 1) & ~(HugePage - 1);
        if (keep < BlockBytes)
            madvise(reinterpret_cast<char *>(memory) + keep, BlockBytes - keep, MADV_DONTNEED);
#endif
    }

    ~Block()
    {
#if defined(__linux__)
        munmap(memory, BlockBytes);
#else
        std::free(memory);
#endif
    }

    FramePoint *memory = nullptr;
    size_t used = 0; // points handed out since the last reset
};

PointArena::PointArena() = default;
PointArena::~PointArena() = default;

PointArena::Allocation PointArena::allocate(int count)
{
    const size_t needed = count > 0 ? size_t(count) : 0;
    if (needed > BlockPoints || m_outOfMemory)
        throw std::bad_alloc();
    while (m_current < m_blocks.size() && m_blocks[m_current]->used + needed > BlockPoints)
        ++m_current;
    if (m_current == m_blocks.size())
        m_blocks.push_back(std::make_shared<Block>());
    Block &block = *m_blocks[m_current];
    FramePoint *points = block.memory + block.used;
    block.used += needed;
    return Allocation{m_blocks[m_current], points};
}

void PointArena::reset()
{
    std::vector<std::shared_ptr<Block>> kept;
    for (std::shared_ptr<Block> &block : m_blocks) {
        if (block.use_count() == 1) {
            // Frames on other threads (the laser output's) may have held
            // the block: their reads come before the points written next.
            std::atomic_thread_fence(std::memory_order_acquire);
            block->used = 0;
            kept.push_back(std::move(block));
        }
    }
    m_blocks = std::move(kept);
    m_current = 0;
}

void PointArena::trim()
{
    // The first block stays even when unused: opening one small file after
    // another then costs no mapping and no fresh pages at all.
    std::vector<std::shared_ptr<Block>> kept;
    for (std::shared_ptr<Block> &block : m_blocks) {
        if (block->used > 0 || kept.empty()) {
            // What an earlier, larger load committed beyond this one's
            // points is not kept resident.
            block->releaseUnused();
            kept.push_back(std::move(block));
        }
    }
    m_blocks = std::move(kept);
    m_current = m_blocks.empty() ? 0 : m_blocks.size() - 1;
}
