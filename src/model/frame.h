// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"

#include <QString>

#include <memory>

// One frame: header values and up to MaxPoints points in drawing order.
//
// A value type. Copies share their point storage (copying a frame costs two
// string copies and a reference count), and a frame that is about to change
// shared storage takes its own copy first, so frames always behave as
// independent values.
class Frame
{
public:
    static constexpr int MaxPoints = 32768;

    Frame() = default;
    Frame(const QString &name, const QString &company, int frameNumber, int totalFrames);

    QString name() const { return m_name; }
    QString company() const { return m_company; }
    int frameNumber() const { return m_frameNumber; }
    int totalFrames() const { return m_totalFrames; }
    void setName(const QString &name) { m_name = name; }

    // The projector number of the frame's section (0 where the file names none).
    int projector() const { return m_projector; }
    void setProjector(int projector) { m_projector = quint8(projector); }

    // Points the file gave the frame beyond MaxPoints, which it could not keep.
    // A writer reports them: they are gone before anything is written.
    int droppedPoints() const { return m_droppedPoints; }
    void setDroppedPoints(int count) { m_droppedPoints = count; }

    int pointCount() const { return m_count; }
    FramePoint point(int i) const { return (i >= 0 && i < m_count) ? m_points.get()[i] : FramePoint::defaultPoint(); }
    // The points as one contiguous array of pointCount() entries (null when empty).
    const FramePoint *constData() const { return m_points.get(); }

    // Appends p while the frame holds fewer than MaxPoints points; otherwise
    // only counts it as dropped.
    void addPoint(const FramePoint &p);

    // Gives the frame room for count points (at most MaxPoints) so that the
    // next addPoint calls allocate nothing.
    void reserve(int count);

    // Replaces the points by count uninitialised ones (clamped to 0..MaxPoints)
    // and returns them for the caller to fill, every one of them. Readers that
    // know a section's size use this to decode straight into the frame.
    FramePoint *allocatePoints(int count);

    // Adopts points that live in storage shared with other frames (the
    // storage is kept alive by owner). count is clamped to 0..MaxPoints.
    void setSharedPoints(std::shared_ptr<const void> owner, const FramePoint *points, int count);

private:
    void detach(int capacity);

    QString m_name;
    QString m_company;
    int m_frameNumber = 0;
    int m_totalFrames = 1;
    std::shared_ptr<FramePoint> m_points;
    int m_count = 0;
    int m_capacity = 0;
    int m_droppedPoints = 0;
    quint8 m_projector = 0;
};

// Two strings, numbers and a shared_ptr (two plain pointers): a growing list
// of frames may move them instead of copying each one.
Q_DECLARE_TYPEINFO(Frame, Q_RELOCATABLE_TYPE);
