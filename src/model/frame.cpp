// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/frame.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::shared_ptr<FramePoint> allocateStorage(int capacity)
{
    // Uninitialised on purpose: every slot is written before it is read, and
    // touching the memory only once keeps loading large files cheap.
    void *memory = std::malloc(size_t(capacity) * sizeof(FramePoint));
    if (!memory)
        throw std::bad_alloc();
    return std::shared_ptr<FramePoint>(static_cast<FramePoint *>(memory), [](FramePoint *p) { std::free(p); });
}

// Whether other frames hold the points too. Copies of a frame may live on
// other threads (the laser output streams its own copies): when the count
// read here is one, the fence orders the writes that follow after the last
// reads of the copy that was dropped elsewhere.
bool sharedWithOthers(const std::shared_ptr<FramePoint> &points)
{
    if (points.use_count() > 1)
        return true;
    std::atomic_thread_fence(std::memory_order_acquire);
    return false;
}

} // namespace

Frame::Frame(const QString &name, const QString &company, int frameNumber, int totalFrames)
    : m_name(name), m_company(company), m_frameNumber(frameNumber), m_totalFrames(totalFrames)
{
}

void Frame::detach(int capacity)
{
    capacity = std::clamp(capacity, m_count, MaxPoints);
    if (capacity == 0) {
        m_points.reset();
        m_capacity = 0;
        return;
    }
    std::shared_ptr<FramePoint> storage = allocateStorage(capacity);
    if (m_count > 0)
        std::memcpy(storage.get(), m_points.get(), size_t(m_count) * sizeof(FramePoint));
    m_points = std::move(storage);
    m_capacity = capacity;
}

void Frame::addPoint(const FramePoint &p)
{
    if (m_count >= MaxPoints) {
        ++m_droppedPoints;
        return;
    }
    if (m_count == m_capacity || sharedWithOthers(m_points))
        detach(m_count == m_capacity ? std::max(16, m_capacity * 2) : m_capacity);
    m_points.get()[m_count++] = p;
}

void Frame::reserve(int count)
{
    count = std::min(count, MaxPoints);
    if (count > m_capacity || (m_points && sharedWithOthers(m_points)))
        detach(std::max(count, m_capacity));
}

FramePoint *Frame::allocatePoints(int count)
{
    count = std::clamp(count, 0, MaxPoints);
    m_count = 0;
    m_points.reset();
    m_capacity = 0;
    if (count == 0)
        return nullptr;
    m_points = allocateStorage(count);
    m_capacity = count;
    m_count = count;
    return m_points.get();
}

void Frame::setSharedPoints(std::shared_ptr<const void> owner, const FramePoint *points, int count)
{
    count = std::clamp(count, 0, MaxPoints);
    if (count == 0 || !points) {
        m_points.reset();
        m_count = m_capacity = 0;
        return;
    }
    // The aliasing constructor ties the points' lifetime to owner. The
    // storage is never written through this frame: addPoint sees a count of
    // two or more (owner and us) and copies first.
    m_points = std::shared_ptr<FramePoint>(std::const_pointer_cast<void>(std::move(owner)),
                                           const_cast<FramePoint *>(points));
    m_count = count;
    m_capacity = count;
}
