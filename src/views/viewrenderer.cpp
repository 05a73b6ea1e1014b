// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/viewrenderer.h"

#include "model/frame.h"
#include "model/picturerule.h"
#include "views/beamrenderer.h"
#include "views/pixelwriter.h"
#include "views/viewstate.h"

#include <QCoreApplication>
#include <QLine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ViewRenderer {

QRgb blankedColour()
{
    return qRgb(48, 48, 48);
}
QRgb titleColour()
{
    return qRgb(128, 128, 128);
}
QRgb activeBorderColour()
{
    return qRgb(60, 140, 240);
}
QRgb borderColour()
{
    return qRgb(192, 192, 192);
}

namespace {

// A lit segment's colour, and so that of a lit point's dot.
QRgb colourOf(const FramePoint &point)
{
    return PictureRule::segmentColour(point);
}

// The hint in a smaller font, grey, along the bottom edge of a view of the
// given size (in the painter's coordinates), wrapped onto more lines when the
// view is narrow, and never over the title.
void drawBlankedHint(QPainter &painter, const QFont &viewFont, QSizeF size)
{
    const QRectF area(6.0, 20.0, size.width() - 12.0, size.height() - 25.0);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QFont font = viewFont;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() * 85 / 100));
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(titleColour()));
    painter.setClipRect(area);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, blankedHint());
    painter.restore();
}

// Sets the pen only when the colour changes, and collects consecutive lines
// of one colour to hand them to the painter in one call. The painter draws
// the lines of one call in order, exactly as one drawLine per line would, so
// the pixels stay those of drawing every line on its own. Moderate batches
// are faster than one huge call.
class LineBatch
{
public:
    explicit LineBatch(QPainter &painter) : m_painter(painter) { m_lines.reserve(MaxBatch); }
    ~LineBatch() { flush(); }

    void setColour(QRgb colour)
    {
        if (m_hasColour && colour == m_colour)
            return;
        flush();
        m_colour = colour;
        m_hasColour = true;
        m_painter.setPen(QColor(colour));
    }

    void addLine(const QPoint &from, const QPoint &to)
    {
        m_lines.emplace_back(from, to);
        if (m_lines.size() >= MaxBatch)
            flush();
    }

    // The outline of the 3 x 3 pixel square around p, as a closed polyline:
    // one call per dot is faster here than any batch of its four sides or
    // eight pixels, and sets exactly the pixels of drawing it on its own.
    void addDot(const QPoint &p)
    {
        flush();
        const int x = p.x();
        const int y = p.y();
        const QPoint corners[5] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}, {x - 1, y - 1}};
        m_painter.drawPolyline(corners, 5);
    }

    void flush()
    {
        if (!m_lines.empty())
            m_painter.drawLines(m_lines.data(), int(m_lines.size()));
        m_lines.clear();
    }

private:
    static constexpr size_t MaxBatch = 256;

    QPainter &m_painter;
    std::vector<QLine> m_lines;
    QRgb m_colour = 0;
    bool m_hasColour = false;
};

// The view pixel that ViewGeometry::devicePixel() puts its middle of at the
// device coordinate d, along one axis: the inverse of floor((v + 0.5) * r),
// which is one to one for a ratio of 1 or more.
qint64 viewPixelAt(int d, qreal ratio)
{
    auto middle = [ratio](qint64 v) { return std::floor((double(v) + 0.5) * ratio); };
    auto v = qint64(std::ceil(d / ratio - 0.5));
    while (middle(v) > d)
        --v;
    while (middle(v + 1) <= d)
        ++v;
    return v;
}

// The first device coordinate of view pixel v along one axis.
qint64 deviceStart(qint64 v, qreal ratio)
{
    return qint64(std::floor(double(v) * ratio));
}

// On a high-density screen a dot is the dot of ratio 1 scaled: the device
// pixels of the view's 3 x 3 pixels around the point's pixel, less those of
// that pixel itself. A thin outline instead would look hollow, and dense
// paths grey and checkered.
void scaledDot(PixelWriter &writer, const QPoint &p, qreal ratio, quint32 pixel)
{
    const qint64 vx = viewPixelAt(p.x(), ratio);
    const qint64 vy = viewPixelAt(p.y(), ratio);
    const qint64 left = deviceStart(vx - 1, ratio);
    const qint64 innerLeft = deviceStart(vx, ratio);
    const qint64 innerRight = deviceStart(vx + 1, ratio) - 1;
    const qint64 right = deviceStart(vx + 2, ratio) - 1;
    const qint64 top = deviceStart(vy - 1, ratio);
    const qint64 innerTop = deviceStart(vy, ratio);
    const qint64 innerBottom = deviceStart(vy + 1, ratio) - 1;
    const qint64 bottom = deviceStart(vy + 2, ratio) - 1;
    writer.fill(left, top, right, innerTop - 1, pixel);
    writer.fill(left, innerBottom + 1, right, bottom, pixel);
    writer.fill(left, innerTop, innerLeft - 1, innerBottom, pixel);
    writer.fill(innerRight + 1, innerTop, right, innerBottom, pixel);
}

BeamExposure beamExposure(const ViewPaintOptions &options)
{
    BeamExposure exposure;
    exposure.lightSpread = options.beamLightSpread;
    exposure.pixelsPerUnit = options.beamPixelsPerUnit;
    return exposure;
}

} // namespace

QString blankedHint()
{
    return QCoreApplication::translate("IldaView", "All points blanked: Options > Show Blanked Lines");
}

bool showsBlankedHint(const Frame &frame, const ViewPaintOptions &options)
{
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (options.showBlankedLines || n == 0 || !points)
        return false;
    return std::all_of(points, points + n, [](const FramePoint &p) { return p.blanked; });
}

void paintView(QPainter &painter, QSize size, const QString &title, const Frame &frame, const QPoint *pixels,
               const ViewPaintOptions &options)
{
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, w, h, Qt::black);
    painter.setPen(QColor(titleColour()));
    painter.drawText(QPointF(6.0, 15.0), title);

    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (n > 0 && points) {
        LineBatch batch(painter);
        if (options.showBlankedLines) {
            batch.setColour(blankedColour());
            for (int i = 1; i < n; ++i) {
                if (points[i].blanked)
                    batch.addLine(pixels[i - 1], pixels[i]);
            }
        }
        for (int i = 1; i < n; ++i) {
            if (!points[i].blanked) {
                batch.setColour(colourOf(points[i]));
                batch.addLine(pixels[i - 1], pixels[i]);
            }
        }
        if (options.showDots) {
            if (options.showBlankedLines) {
                batch.setColour(blankedColour());
                for (int j = 0; j < n; ++j) {
                    if (points[j].blanked && (j == n - 1 || points[j + 1].blanked))
                        batch.addDot(pixels[j]);
                }
            }
            for (int j = 0; j < n; ++j) {
                if (!points[j].blanked) {
                    batch.setColour(colourOf(points[j]));
                    batch.addDot(pixels[j]);
                } else if (j + 1 < n && !points[j + 1].blanked) {
                    // where a lit segment starts
                    batch.setColour(colourOf(points[j + 1]));
                    batch.addDot(pixels[j]);
                }
            }
        }
    }

    if (showsBlankedHint(frame, options))
        drawBlankedHint(painter, painter.font(), QSizeF(size));

    painter.setPen(QColor(options.active ? activeBorderColour() : borderColour()));
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawRect(1, 1, w - 3, h - 3);
}

void paintViewImage(QImage &image, const QFont &font, const QString &title, const Frame &frame, const QPoint *pixels,
                    const ViewPaintOptions &options, BeamRenderer *beam)
{
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    image.fill(QColor(Qt::black));
    PixelWriter writer(image);
    QPainter painter(&image);
    painter.setFont(font);
    QRgb penColour = titleColour();
    painter.setPen(QColor(penColour));
    // On a high-density screen the image has more pixels than the view: the
    // lines stay one device pixel wide, the rest keeps its size on screen.
    const qreal ratio = options.devicePixelRatio > 1.0 ? options.devicePixelRatio : 1.0;
    const QSizeF viewSize(w / ratio, h / ratio);
    if (ratio > 1.0) {
        painter.save();
        painter.scale(ratio, ratio);
        painter.drawText(QPointF(6.0, 15.0), title);
        painter.restore();
    } else {
        painter.drawText(QPointF(6.0, 15.0), title);
    }

    // Lines go straight into the image, clipped as the painter clips them;
    // so do dots away from the edges, and dots wholly outside the image are
    // left out as the painter leaves them out. The few dots across an edge
    // go to the painter, in the same order, so later shapes still cover
    // earlier ones exactly as when the painter draws them all.
    auto usePen = [&](QRgb colour) {
        if (colour != penColour) {
            penColour = colour;
            painter.setPen(QColor(colour));
        }
    };
    auto segment = [&](const QPoint &a, const QPoint &b, QRgb colour) {
        // Most lines of a laser path lie inside: the short way first.
        if (!writer.line(a.x(), a.y(), b.x(), b.y(), PixelWriter::pixelValue(colour)))
            writer.clippedLine(a.x(), a.y(), b.x(), b.y(), PixelWriter::pixelValue(colour));
    };
    auto dot = [&](const QPoint &p, QRgb colour) {
        if (ratio > 1.0) {
            scaledDot(writer, p, ratio, PixelWriter::pixelValue(colour));
        } else if (!writer.dot(p.x(), p.y(), PixelWriter::pixelValue(colour)) && !writer.dotOutside(p.x(), p.y())) {
            usePen(colour);
            const int x = p.x();
            const int y = p.y();
            const QPoint corners[5] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}, {x - 1, y - 1}};
            painter.drawPolyline(corners, 5);
        }
    };

    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (n > 0 && points) {
        if (options.showBlankedLines) {
            for (int i = 1; i < n; ++i) {
                if (points[i].blanked)
                    segment(pixels[i - 1], pixels[i], blankedColour());
            }
        }
        if (options.beamLook && beam) {
            beam->addLight(image, frame, pixels, beamExposure(options));
        } else {
            for (int i = 1; i < n; ++i) {
                if (!points[i].blanked)
                    segment(pixels[i - 1], pixels[i], colourOf(points[i]));
            }
        }
        if (options.showDots) {
            if (options.showBlankedLines) {
                for (int j = 0; j < n; ++j) {
                    if (points[j].blanked && (j == n - 1 || points[j + 1].blanked))
                        dot(pixels[j], blankedColour());
                }
            }
            for (int j = 0; j < n; ++j) {
                if (!points[j].blanked)
                    dot(pixels[j], colourOf(points[j]));
                else if (j + 1 < n && !points[j + 1].blanked)
                    dot(pixels[j], colourOf(points[j + 1])); // where a lit segment starts
            }
        }
    } else if (options.beamLook && beam) {
        beam->addLight(image, frame, pixels,
                       beamExposure(options)); // no points: only what persists from earlier frames
    }

    if (showsBlankedHint(frame, options)) {
        painter.save();
        painter.scale(ratio, ratio);
        drawBlankedHint(painter, font, viewSize);
        painter.restore();
    }

    painter.setPen(QColor(options.active ? activeBorderColour() : borderColour()));
    // Two pixels of the view wide, in as many device pixels as cover them.
    const int border = std::max(2, qRound(2 * ratio));
    for (int i = 0; i < border; ++i)
        painter.drawRect(i, i, w - 1 - 2 * i, h - 1 - 2 * i);
}

QString viewTitle(int kind)
{
    switch (kind) {
    case ViewSide:
        return QCoreApplication::translate("IldaView", "Side");
    case ViewTop:
        return QCoreApplication::translate("IldaView", "Top");
    case ViewPerspective:
        return QCoreApplication::translate("IldaView", "Perspective");
    default:
        return QCoreApplication::translate("IldaView", "Front");
    }
}

} // namespace ViewRenderer
