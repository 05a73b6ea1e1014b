// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <memory>
#include <vector>

class BeamRenderer;
class Frame;
class QFont;
struct ViewPaintOptions;

// One view's picture, made without a widget: the image it is painted into
// and, with the beam look, the light kept from frame to frame. A view widget
// holds one, and so does every view of an image drawn for an export.
class ViewPicture
{
public:
    ViewPicture();
    ~ViewPicture();
    ViewPicture(ViewPicture &&) noexcept;
    ViewPicture &operator=(ViewPicture &&) noexcept;

    // Where a device shows the picture: device pixels per pixel of the view
    // (1 or more) and its logical resolution, which sizes the title's font.
    struct Device
    {
        qreal devicePixelRatio = 1.0;
        int logicalDpiX = 96;
        int logicalDpiY = 96;
    };

    // Paints frame as a view of the given size shows it, with pixels holding
    // the view's pixel of every point (turned into device pixels here on a
    // high-density device). options.beamPixelsPerUnit must be set for the
    // beam look; options.beamTime is the time of this paint, and with
    // persistence the light of earlier frames fades by the time since the
    // last one. The image is the picture's until the next paint, with the
    // device pixel ratio it is to be drawn at.
    const QImage &paint(QSize size, const Device &device, const QFont &font, const QString &title, const Frame &frame,
                        std::vector<QPoint> &pixels, const ViewPaintOptions &options);

private:
    QImage m_image;
    std::unique_ptr<BeamRenderer> m_beam; // made at the first paint with the beam look
    double m_beamTime = 0;                // the beam time of the last paint
};
