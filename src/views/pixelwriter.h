#pragma once

#include <QImage>
#include <QtGlobal>

#include <utility>

// Writes one-pixel lines and dots straight into an RGB32 image, setting
// exactly the pixels that QPainter (raster engine, default pen of width 1
// with square caps, no antialiasing, no transformation, no clipping) sets
// for drawLine(a, b) and for the closed five-corner drawPolyline of a dot.
// The painter walks every line through a general stroker, several times
// slower than this for the short segments of a laser path.
//
// Only shapes that keep a pixel away from the image's edges are drawn here:
// near the edges the painter clips lines in floating point, which moves
// their pixels, so line() and dot() return false for those and leave them to
// the painter. Tests compare every rule with QPainter.
class PixelWriter
{
public:
    // image must be Format_RGB32 and stay alive and unshared while in use.
    explicit PixelWriter(QImage &image)
        : m_bits(reinterpret_cast<quint32 *>(image.bits()))
        , m_stride(image.bytesPerLine() / 4)
        , m_width(image.width())
        , m_height(image.height())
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

private:
    // At least two pixels from every edge: whatever rounding does, no pixel
    // of the line or dot leaves the image, and the painter would not clip.
    bool inside(int x, int y) const { return x >= 2 && y >= 2 && x < m_width - 2 && y < m_height - 2; }

    static int fixedDivide(int numerator, int denominator)
    {
        return int((qint64(numerator) * 65536) / denominator);
    }

    quint32 *m_bits;
    qptrdiff m_stride;
    int m_width;
    int m_height;
};
