// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"

#include <memory>
#include <vector>

// Storage for the points of one loaded file, carved from a few large blocks.
//
// Loading a big file is dominated by committing fresh memory page by page.
// The arena takes its memory in large blocks that the system may back with
// huge pages, hands out runs of points from them, and reuses the blocks on
// the next load once no frame refers to them any more. Frames keep their
// block alive through a shared owner, so a frame copied out of the document
// stays valid whatever the arena does afterwards.
class PointArena
{
public:
    struct Allocation
    {
        std::shared_ptr<const void> owner;
        FramePoint *points = nullptr;
    };

    PointArena();
    ~PointArena();
    PointArena(const PointArena &) = delete;
    PointArena &operator=(const PointArena &) = delete;

    // Room for count uninitialised points (count at most a block's size).
    // Throws std::bad_alloc when the system has no memory for a new block.
    Allocation allocate(int count);

    // While on, every allocation fails as if the system had no memory left.
    // Tests use this to run a load out of memory.
    void simulateOutOfMemory(bool on) { m_outOfMemory = on; }

    // Starts a new load: blocks that nothing refers to any more are reused
    // from their start; blocks still held by frames elsewhere are left to them.
    void reset();
    // Returns the blocks the current load did not need to the system (all
    // but the first), and the unused memory of the blocks it keeps.
    void trim();

private:
    struct Block;
    std::vector<std::shared_ptr<Block>> m_blocks;
    size_t m_current = 0; // index of the block being filled
    bool m_outOfMemory = false;
};
