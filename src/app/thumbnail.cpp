// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/thumbnail.h"

#include "app/commandline.h"
#include "formats/outputfile.h"
#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "model/picturerule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QPointF>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <new>

namespace Thumbnail {

namespace {

// The share of a pixel (a unit square around its centre) that lies below
// the distance s along a line's normal (nx, ny), a unit vector. Seen along
// the normal the square's area spreads out as a trapezoid; its rising and
// falling edges are |nx| and |ny| wide.
class PixelShare
{
public:
    PixelShare(double nx, double ny)
        : m_narrow(std::min(std::abs(nx), std::abs(ny))), m_wide(std::max(std::abs(nx), std::abs(ny))),
          m_half((m_narrow + m_wide) / 2), m_flat((m_wide - m_narrow) / 2)
    {
    }

    double below(double s) const
    {
        if (s <= -m_half)
            return 0;
        if (s >= m_half)
            return 1;
        if (s < -m_flat)
            return (s + m_half) * (s + m_half) / (2 * m_narrow * m_wide);
        if (s > m_flat)
            return 1 - (m_half - s) * (m_half - s) / (2 * m_narrow * m_wide);
        return 0.5 + s / m_wide;
    }

private:
    double m_narrow;
    double m_wide; // at least 1/sqrt(2)
    double m_half;
    double m_flat;
};

// Draws smoothed round-capped lines and round dots into a picture. A pixel
// takes a segment's colour by how much of it the segment covers: along the
// segment the exact share of the pixel within the line's width; around the
// ends and for dots a share judged from the distance of the pixel's centre,
// whole within the radius, nothing half a pixel beyond it.
class Canvas
{
public:
    explicit Canvas(Picture &picture) : m_picture(picture) { }

    void line(QPointF from, QPointF to, double radius, quint32 colour)
    {
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        const double lengthSquared = dx * dx + dy * dy;
        if (lengthSquared == 0) {
            dot(from, radius, colour);
            return;
        }
        const double inverseLength = 1 / std::sqrt(lengthSquared);
        const PixelShare share(dy * inverseLength, dx * inverseLength);
        const auto coverage = [&](double px, double py) {
            const double ax = px - from.x();
            const double ay = py - from.y();
            const double along = ax * dx + ay * dy;
            if (along <= 0)
                return radius + 0.5 - std::sqrt(ax * ax + ay * ay);
            if (along >= lengthSquared) {
                const double bx = px - to.x();
                const double by = py - to.y();
                return radius + 0.5 - std::sqrt(bx * bx + by * by);
            }
            const double across = (ax * dy - ay * dx) * inverseLength;
            return share.below(radius - across) - share.below(-radius - across);
        };
        // Along the major axis u one pixel at a time; across it, v, only the
        // few pixels the line's width reaches at that u.
        const bool steep = std::abs(dy) > std::abs(dx);
        const double u0 = steep ? from.y() : from.x();
        const double u1 = steep ? to.y() : to.x();
        const double v0 = steep ? from.x() : from.y();
        const double slope = (steep ? dx : dy) / (u1 - u0);
        const double uLow = std::min(u0, u1);
        const double uHigh = std::max(u0, u1);
        // A pixel's corner reaches 1/sqrt(2) from its centre.
        const double reach = radius + M_SQRT1_2;
        const auto vAt = [&](double u) { return v0 + (std::clamp(u, uLow, uHigh) - u0) * slope; };
        const int firstU = pixelFrom(uLow - reach);
        const int lastU = pixelTo(uHigh + reach);
        for (int u = firstU; u <= lastU; ++u) {
            const double uCentre = u + 0.5;
            const double a = vAt(uCentre - reach);
            const double b = vAt(uCentre + reach);
            const int lastV = pixelTo(std::max(a, b) + reach);
            for (int v = pixelFrom(std::min(a, b) - reach); v <= lastV; ++v) {
                const double vCentre = v + 0.5;
                if (steep)
                    blend(v, u, colour, coverage(vCentre, uCentre));
                else
                    blend(u, v, colour, coverage(uCentre, vCentre));
            }
        }
    }

    void dot(QPointF centre, double radius, quint32 colour)
    {
        const double reach = radius + 0.5;
        const int lastY = pixelTo(centre.y() + reach);
        const int lastX = pixelTo(centre.x() + reach);
        for (int y = pixelFrom(centre.y() - reach); y <= lastY; ++y) {
            const double oy = y + 0.5 - centre.y();
            for (int x = pixelFrom(centre.x() - reach); x <= lastX; ++x) {
                const double ox = x + 0.5 - centre.x();
                blend(x, y, colour, reach - std::sqrt(ox * ox + oy * oy));
            }
        }
    }

private:
    // The first and last pixel whose centre lies at or after, at or before,
    // a coordinate, kept within the picture.
    int pixelFrom(double coordinate) const
    {
        return int(std::clamp(std::ceil(coordinate - 0.5), 0.0, double(m_picture.size)));
    }
    int pixelTo(double coordinate) const
    {
        return int(std::clamp(std::floor(coordinate - 0.5), -1.0, double(m_picture.size - 1)));
    }

    void blend(int x, int y, quint32 colour, double coverage)
    {
        if (coverage <= 0)
            return;
        quint32 &pixel = m_picture.pixels[size_t(y) * size_t(m_picture.size) + size_t(x)];
        if (coverage >= 1) {
            pixel = colour;
            return;
        }
        const int weight = int(coverage * 256 + 0.5);
        quint32 mixed = 0xff000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const int below = int(pixel >> shift) & 0xff;
            const int above = int(colour >> shift) & 0xff;
            mixed |= quint32(below + (((above - below) * weight + 128) >> 8)) << shift;
        }
        pixel = mixed;
    }

    Picture &m_picture;
};

void appendToBytes(png_structp png, png_bytep data, size_t length)
{
    auto *bytes = static_cast<QByteArray *>(png_get_io_ptr(png));
    // Room was made for the largest output before writing began: growing
    // here could throw through libpng.
    if (qsizetype(length) > bytes->capacity() - bytes->size())
        png_error(png, "PNG output larger than expected");
    bytes->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp)
{
}

} // namespace

bool hasLitPoint(const Frame &frame)
{
    const FramePoint *points = frame.constData();
    const int n = frame.pointCount();
    for (int i = 0; i < n; ++i) {
        if (!points[i].blanked)
            return true;
    }
    return false;
}

Picture render(const Frame &frame, int size)
{
    Picture picture;
    picture.size = std::clamp(size, 1, MaxSize);
    picture.pixels.assign(size_t(picture.size) * size_t(picture.size), 0xff000000);
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (n == 0 || !points)
        return picture;

    // One pixel wide up to 256 pixels, then growing with the size, so that
    // the picture reads alike at every thumbnail size.
    const double width = std::max(1.0, picture.size / 256.0);
    // Where the Front view of this size puts each point.
    const PictureRule::Square square = PictureRule::square(picture.size, picture.size);
    const auto at = [&](const FramePoint &p) { return PictureRule::position(square, p.x, p.y); };

    // In the order of the points, as the views draw them: a segment takes
    // the colour of the point it ends at.
    Canvas canvas(picture);
    for (int i = 0; i < n; ++i) {
        const FramePoint &p = points[i];
        if (p.blanked)
            continue;
        const quint32 colour = PictureRule::segmentColour(p);
        const QPointF to = at(p);
        if (i > 0) {
            const QPointF from = at(points[i - 1]);
            if (from != to) {
                canvas.line(from, to, width / 2, colour);
                continue;
            }
        } else if (n > 1 && !points[1].blanked) {
            continue; // the first line starts here
        }
        // A lit point that no lit line shows: a round dot a little wider
        // than the lines.
        canvas.dot(to, width * 0.75, colour);
    }
    return picture;
}

QByteArray encodePng(const Picture &picture)
{
    const size_t rowBytes = size_t(picture.size) * 3;
    // Incompressible rows are the worst case: zlib adds less than a byte in
    // 4000 to them, and every 8 KiB chunk 12 bytes of framing.
    const size_t raw = (rowBytes + 1) * size_t(picture.size);
    const size_t largest = raw + raw / 256 + 1024;
    QByteArray bytes;
    std::vector<png_byte> row;
    try {
        bytes.reserve(qsizetype(largest));
        row.resize(rowBytes);
    } catch (const std::bad_alloc &) {
        return QByteArray();
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return QByteArray();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return QByteArray();
    }
    // libpng reports its errors by a jump back to here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &bytes, appendToBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(picture.size), png_uint_32(picture.size), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A thumbnail is mostly black: the fastest compression without row
    // filters is small enough, and quick.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < picture.size; ++y) {
        const quint32 *pixel = &picture.pixels[size_t(y) * size_t(picture.size)];
        for (size_t x = 0; x < size_t(picture.size); ++x) {
            row[3 * x] = png_byte(pixel[x] >> 16);
            row[3 * x + 1] = png_byte(pixel[x] >> 8);
            row[3 * x + 2] = png_byte(pixel[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QCommandLineOption requestOption()
{
    return QCommandLineOption(QStringLiteral("thumbnail"),
                              QCoreApplication::translate("CommandLine",
                                                          "Write the thumbnail of <file> (its first frame with lit "
                                                          "points, seen from the front) as a PNG image to <image> "
                                                          "and exit; used as: --thumbnail -s <size> <file> <image>."));
}

QCommandLineOption sizeOption()
{
    return QCommandLineOption(
        QStringLiteral("s"),
        QCoreApplication::translate("CommandLine", "The thumbnail's width and height in pixels (default 256)."),
        QStringLiteral("size"), QStringLiteral("256"));
}

std::optional<Request> requestIn(const QStringList &arguments, QString *problem)
{
    // The options as the program's command line knows them: arguments the
    // thumbnailer accepts mean the same to both.
    QCommandLineParser parser;
    const QCommandLineOption thumbnail = requestOption();
    const QCommandLineOption size = sizeOption();
    parser.addOption(thumbnail);
    parser.addOption(size);
    const auto refuse = [problem](const QString &message) -> std::optional<Request> {
        if (problem)
            *problem = message;
        return std::nullopt;
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.positionalArguments().size() != 2)
        return refuse(QCoreApplication::translate("CommandLine",
                                                  "quorvane-thumbnailer needs a file and an output image: "
                                                  "quorvane-thumbnailer -s SIZE FILE OUT.png"));
    Request request;
    bool ok = false;
    request.size = parser.value(size).toInt(&ok);
    if (!ok || request.size < 1 || request.size > MaxSize)
        return refuse(QCoreApplication::translate("CommandLine", "Invalid thumbnail size: %1 (use 1 to %2)")
                          .arg(parser.value(size))
                          .arg(MaxSize));
    request.fileName = parser.positionalArguments().at(0);
    request.outputFile = parser.positionalArguments().at(1);
    return request;
}

int write(const QString &fileName, int size, const QString &outputFile, QIODevice &err)
{
    FrameDocument &document = FrameDocument::instance();
    InfoRowList rows;
    // Whatever follows the first lit frame is never read: a large file costs
    // what its first frames cost.
    document.setLoadStop(hasLitPoint);
    const bool loaded = CommandLine::loadQuietly(fileName, rows, err);
    document.setLoadStop({});
    if (!loaded)
        return 1;

    Frame shown;
    for (const Frame &frame : document.frames()) {
        if (hasLitPoint(frame)) {
            shown = frame;
            break;
        }
    }
    const QByteArray png = encodePng(render(shown, size));
    if (png.isEmpty()) {
        err.write(CommandLine::escapeText(
                      QCoreApplication::translate("CommandLine", "Cannot write the image %1.").arg(outputFile))
                  + '\n');
        return 1;
    }
    OutputFile file(outputFile, fileName);
    if (!file.open() || file.device().write(png) != png.size() || !file.commit()) {
        err.write(CommandLine::escapeText(file.errorString()) + '\n');
        return 1;
    }
    return 0;
}

} // namespace Thumbnail
