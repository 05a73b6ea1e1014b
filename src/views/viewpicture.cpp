// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/viewpicture.h"

#include "model/frame.h"
#include "views/beamrenderer.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"

#include <QtMath>

ViewPicture::ViewPicture() = default;
ViewPicture::~ViewPicture() = default;
ViewPicture::ViewPicture(ViewPicture &&) noexcept = default;
ViewPicture &ViewPicture::operator=(ViewPicture &&) noexcept = default;

const QImage &ViewPicture::paint(QSize size, const Device &device, const QFont &font, const QString &title,
                                 const Frame &frame, std::vector<QPoint> &pixels, const ViewPaintOptions &paintOptions)
{
    ViewPaintOptions options = paintOptions;
    QSize imageSize = size;
    const qreal ratio = device.devicePixelRatio;
    // The beam look is made at the view's size, also on scaled screens.
    if (ratio > 1.0 && !options.beamLook) {
        // High-density screens: the same picture in the device's pixels,
        // each point at the device pixel in the middle of its pixel, so
        // that lines are sharp and one device pixel wide.
        for (QPoint &pixel : pixels)
            pixel = ViewGeometry::devicePixel(pixel, ratio);
        imageSize = QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
        options.devicePixelRatio = ratio;
    }
    if (m_image.size() != imageSize)
        m_image = QImage(imageSize, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(1.0);
    // The title's font is sized for the device's resolution.
    m_image.setDotsPerMeterX(qRound(device.logicalDpiX / 0.0254));
    m_image.setDotsPerMeterY(qRound(device.logicalDpiY / 0.0254));
    if (options.beamLook) {
        if (!m_beam)
            m_beam = std::make_unique<BeamRenderer>();
        // While playing, earlier frames fade by the time since the last paint.
        if (m_beam->persistence() != options.beamPersistence)
            m_beam->setPersistence(options.beamPersistence);
        m_beam->elapse(options.beamTime - m_beamTime);
        m_beamTime = options.beamTime;
    } else {
        m_beam.reset(); // its buffers are large; the look is off
    }
    ViewRenderer::paintViewImage(m_image, font, title, frame, pixels.data(), options,
                                 options.beamLook ? m_beam.get() : nullptr);
    // Copied one to one onto the device's pixels; the beam look's image is
    // scaled up by the painter.
    m_image.setDevicePixelRatio(options.beamLook ? 1.0 : ratio);
    return m_image;
}
