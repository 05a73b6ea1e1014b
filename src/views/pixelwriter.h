// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <utility>

// Writes one-pixel lines and dots straight into an RGB32 image, setting
// exactly the pixels that QPainter (raster engine, default pen of width 1
// with square caps, no antialiasing, no transformation, no clipping) sets
// for drawLine(a, b) and for the closed five-corner drawPolyline of a dot.
// The painter walks every line through a general stroker, several times
// slower than this for the short segments of a laser path.
//
// line() and dot() draw only shapes that keep a pixel away from the image's
// edges and return false for the others. clippedLine() draws any line: near
// and beyond the edges the painter clips lines in floating point, which
// moves their pixels, and it follows that clipping step by step. Dots across
// an edge are left to the painter (its closed outline is clipped side by
// side); dotOutside() tells the dots it draws nothing of. Tests compare every
// rule with QPainter.
class PixelWriter
{
public:
    // image must be Format_RGB32 and stay alive and unshared while in use.
    explicit PixelWriter(QImage &image)
        : m_bits(reinterpret_cast<quint32 *>(image.bits())), m_stride(image.bytesPerLine() / 4), m_width(image.width()),
          m_height(image.height())
    {
    }

    // The pixel value the painter writes for an opaque colour.
    static quint32 pixelValue(QRgb colour) { return 0xff000000u | colour; }

    bool line(int x1, int y1, int x2, int y2, quint32 pixel)
    {
        if (!inside(x1, y1) || !inside(x2, y2))
            return false;
        if (x1 == x2 && y1 == y2) {
            m_bits[y1 * m_stride + x1] = pixel;
            return true;
        }
        // The stroker's rules in 26.6 fixed point: the ends move half a
        // pixel outwards (the square caps), and the minor coordinate starts
        // at the first pixel centre along the major axis, stepping in 16.16.
        const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
        const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
        if (dx < dy) {
            if (y1 > y2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const int increment = fixedDivide((x2 - x1) * 64, (y2 - y1) * 64);
            int x = (x1 * 64) << 10;
            const int top = y1 * 64 - 32;
            const int bottom = y2 * 64 + 32;
            x -= increment >> 1;
            int y = (top + 32) >> 6;
            const int end = (bottom + 32) >> 6;
            const int round = increment > 0 ? 32 : 0;
            x += (((y << 6) + round - top) * increment) >> 6;
            quint32 *row = m_bits + qptrdiff(y) * m_stride;
            do {
                row[x >> 16] = pixel;
                x += increment;
                row += m_stride;
            } while (++y < end);
        } else {
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const int increment = fixedDivide((y2 - y1) * 64, (x2 - x1) * 64);
            int y = (y1 * 64) << 10;
            const int left = x1 * 64 - 32;
            const int right = x2 * 64 + 32;
            y -= increment >> 1;
            int x = (left + 32) >> 6;
            const int end = (right + 32) >> 6;
            const int round = increment > 0 ? 32 : 0;
            y += (((x << 6) + round - left) * increment) >> 6;
            do {
                m_bits[qptrdiff(y >> 16) * m_stride + x] = pixel;
                y += increment;
            } while (++x < end);
        }
        return true;
    }

    // Any line, also one that leaves the image or lies far outside it: the
    // pixels the painter sets for drawLine(a, b) on an image of this size
    // without a clip region. The painter first clips the line in floating
    // point to the image widened by one pixel on the left and top and by two
    // on the right and bottom, truncates the clipped ends to 26.6 fixed
    // point and strokes that line with both caps (also at the cut ends),
    // setting only the pixels that lie in the image. The same arithmetic
    // here, in the same order, gives the same pixels.
    void clippedLine(int x1, int y1, int x2, int y2, quint32 pixel)
    {
        if (!line(x1, y1, x2, y2, pixel))
            lineAcrossEdges(x1, y1, x2, y2, pixel);
    }

    // The outline of the 3 x 3 square around (x, y): its eight pixels.
    bool dot(int x, int y, quint32 pixel)
    {
        if (!inside(x, y))
            return false;
        quint32 *above = m_bits + qptrdiff(y - 1) * m_stride + x;
        quint32 *middle = above + m_stride;
        quint32 *below = middle + m_stride;
        above[-1] = above[0] = above[1] = pixel;
        middle[-1] = middle[1] = pixel;
        below[-1] = below[0] = below[1] = pixel;
        return true;
    }

    // Sets the pixels of the rectangle from (left, top) to (right, bottom),
    // both included, that lie in the image.
    void fill(qint64 left, qint64 top, qint64 right, qint64 bottom, quint32 pixel)
    {
        const int x0 = int(std::max<qint64>(left, 0));
        const int y0 = int(std::max<qint64>(top, 0));
        const int x1 = int(std::min<qint64>(right, m_width - 1));
        const int y1 = int(std::min<qint64>(bottom, m_height - 1));
        if (x0 > x1)
            return;
        for (int y = y0; y <= y1; ++y)
            std::fill(m_bits + qptrdiff(y) * m_stride + x0, m_bits + qptrdiff(y) * m_stride + x1 + 1, pixel);
    }

    // True when no pixel of the dot around (x, y) lies in the image: the
    // painter draws nothing for it.
    bool dotOutside(int x, int y) const { return x < -1 || y < -1 || x > m_width || y > m_height; }

private:
    // At least two pixels from every edge: whatever rounding does, no pixel
    // of the line or dot leaves the image, and the painter would not clip.
    bool inside(int x, int y) const { return x >= 2 && y >= 2 && x < m_width - 2 && y < m_height - 2; }

    bool inImage(int x, int y) const { return unsigned(x) < unsigned(m_width) && unsigned(y) < unsigned(m_height); }

    // clippedLine() for lines that reach the edges or beyond; out of line,
    // so that the short way stays small where it is called.
    Q_NEVER_INLINE void lineAcrossEdges(int x1, int y1, int x2, int y2, quint32 pixel)
    {
        if (x1 == x2 && y1 == y2) {
            if (inImage(x1, y1))
                m_bits[qptrdiff(y1) * m_stride + x1] = pixel;
            return;
        }
        double fx1 = x1;
        double fy1 = y1;
        double fx2 = x2;
        double fy2 = y2;
        if (!clip(fx1, fy1, fx2, fy2))
            return;
        strokeInImage(toFixed(fx1), toFixed(fy1), toFixed(fx2), toFixed(fy2), pixel);
    }

    static int toFixed(double value) { return int(value * 64.); }

    // Cuts the line to the painter's clip bounds; false when nothing is
    // left. The order of the cuts and every expression are the painter's:
    // each cut uses the ends as the cuts before it left them.
    bool clip(double &x1, double &y1, double &x2, double &y2) const
    {
        const double xmin = -1;
        const double ymin = -1;
        const double xmax = m_width + 1;
        const double ymax = m_height + 1;
        if (x1 < xmin) {
            if (x2 <= xmin)
                return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
            x1 = xmin;
        } else if (x1 > xmax) {
            if (x2 >= xmax)
                return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
            x1 = xmax;
        }
        if (x2 < xmin) {
            y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
            x2 = xmin;
        } else if (x2 > xmax) {
            y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
            x2 = xmax;
        }
        if (y1 < ymin) {
            if (y2 <= ymin)
                return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
            y1 = ymin;
        } else if (y1 > ymax) {
            if (y2 >= ymax)
                return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
            y1 = ymax;
        }
        if (y2 < ymin) {
            x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
            y2 = ymin;
        } else if (y2 > ymax) {
            x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
            y2 = ymax;
        }
        return true;
    }

    // The stroker's rules, as in line(), for a line between two ends in
    // 26.6 fixed point; only the pixels in the image are set.
    void strokeInImage(int x1, int y1, int x2, int y2, quint32 pixel)
    {
        const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
        const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
        if (dx < dy) {
            if (y1 > y2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const int increment = fixedDivide(x2 - x1, y2 - y1);
            int x = x1 * 1024 - (increment >> 1);
            const int top = y1 - 32;
            const int bottom = y2 + 32;
            int y = (top + 32) >> 6;
            const int end = (bottom + 32) >> 6;
            if (y == end)
                return;
            const int round = increment > 0 ? 32 : 0;
            x += ((y * 64 + round - top) * increment) >> 6;
            do {
                if (inImage(x >> 16, y))
                    m_bits[qptrdiff(y) * m_stride + (x >> 16)] = pixel;
                x += increment;
            } while (++y < end);
        } else {
            if (dx == 0)
                return;
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const int increment = fixedDivide(y2 - y1, x2 - x1);
            int y = y1 * 1024 - (increment >> 1);
            const int left = x1 - 32;
            const int right = x2 + 32;
            int x = (left + 32) >> 6;
            const int end = (right + 32) >> 6;
            if (x == end)
                return;
            const int round = increment > 0 ? 32 : 0;
            y += ((x * 64 + round - left) * increment) >> 6;
            do {
                if (inImage(x, y >> 16))
                    m_bits[qptrdiff(y >> 16) * m_stride + x] = pixel;
                y += increment;
            } while (++x < end);
        }
    }

    static int fixedDivide(int numerator, int denominator) { return int((qint64(numerator) * 65536) / denominator); }

    quint32 *m_bits;
    qptrdiff m_stride;
    int m_width;
    int m_height;
};
