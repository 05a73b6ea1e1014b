// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"

#include "model/framestats.h"

namespace {
// Constructed before main() runs, like every object with static storage.
FrameDocument theDocument;
} // namespace

FrameDocument::FrameDocument()
{
    // Sets the bank to the same state that resetPalettes() gives it.
    m_palettes.reset();
}

FrameDocument &FrameDocument::instance()
{
    return theDocument;
}

// Returns a copy. With no frames, or an index out of range, this is an empty default Frame.
Frame FrameDocument::currentFrame() const
{
    if (m_currentIndex >= 0 && m_currentIndex < frameCount())
        return m_frames.at(m_currentIndex);
    return Frame();
}

double FrameDocument::lightSpread() const
{
    // -1 marks the value as stale; addFrame and clearFrames set it. A computed 0 stays cached.
    if (m_lightSpread < 0)
        m_lightSpread = FrameStats::typicalLightSpread(m_frames);
    return m_lightSpread;
}

void FrameDocument::setCurrentIndex(int index)
{
    if (index >= 0 && index < frameCount())
        m_currentIndex = index;
}

void FrameDocument::previous()
{
    if (m_currentIndex > 0)
        --m_currentIndex;
}

void FrameDocument::next()
{
    // With no frames the limit is -1, so the cursor stays where it is.
    if (m_currentIndex < frameCount() - 1)
        ++m_currentIndex;
}
