#include "views/beamrenderer.h"

#include "model/frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Light per pixel of a lit segment of the frame's mean length, before the
// tone curve (1 - e^-2: about 86 % of the beam's colour).
constexpr float LineGain = 2.0f;
// Strength of the glow, and its spread (in pixels of the reduced image).
constexpr float GlowGain = 2.0f;
constexpr int GlowScale = 4;
constexpr float GlowSigma = 1.5f;
constexpr int GlowRadius = 5;
// Segments longer than this (in pixels) count as this long: far outside the
// view at high zoom, lengths would otherwise swamp the mean.
constexpr double MaxSteps = 1 << 20;

// sRGB byte to linear light.
const float *linearTable()
{
    static const auto table = [] {
        std::vector<float> t(256);
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[size_t(i)] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table.data();
}

double toSrgb(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double toneCurve(double light)
{
    return 1.0 - std::exp(-light);
}

// Light to screen through tables indexed by the light's float bits: 1024
// steps per octave from 2^-14 to 2^4, finer than a byte of output anywhere.
constexpr int ToneShift = 13;
constexpr quint32 ToneBase = quint32(127 - 14) << (23 - ToneShift);
constexpr int ToneSize = 18 << (23 - ToneShift);

inline int toneIndex(float light)
{
    quint32 bits;
    std::memcpy(&bits, &light, 4);
    const int index = int(bits >> ToneShift) - int(ToneBase);
    return index < 0 ? -1 : (index >= ToneSize ? ToneSize - 1 : index);
}

inline float lightAt(int index)
{
    const quint32 bits = ((quint32(index) + ToneBase) << ToneShift) | (1u << (ToneShift - 1));
    float light;
    std::memcpy(&light, &bits, 4);
    return light;
}

// Light to an sRGB byte; index -1 (no light) is the entry before the table.
const quint8 *screenTable()
{
    static const auto table = [] {
        std::vector<quint8> t(size_t(ToneSize) + 1);
        t[0] = 0;
        for (int i = 0; i < ToneSize; ++i)
            t[size_t(i) + 1] = quint8(std::lround(toSrgb(toneCurve(lightAt(i))) * 255.0));
        return t;
    }();
    return table.data() + 1;
}

// Light to display light (after the tone curve) in 16 bits, for persistence.
const quint16 *displayTable()
{
    static const auto table = [] {
        std::vector<quint16> t(size_t(ToneSize) + 1);
        t[0] = 0;
        for (int i = 0; i < ToneSize; ++i)
            t[size_t(i) + 1] = quint16(std::lround(toneCurve(lightAt(i)) * 65535.0));
        return t;
    }();
    return table.data() + 1;
}

// Display light in 16 bits to an sRGB byte, by its top 12 bits.
const quint8 *displayToScreenTable()
{
    static const auto table = [] {
        std::vector<quint8> t(4096);
        for (int i = 0; i < 4096; ++i)
            t[size_t(i)] = quint8(std::lround(toSrgb((i + 0.5) / 4096.0) * 255.0));
        t[0] = 0;
        return t;
    }();
    return table.data();
}

std::vector<float> glowKernel()
{
    std::vector<float> kernel(2 * GlowRadius + 1);
    double sum = 0;
    for (int i = -GlowRadius; i <= GlowRadius; ++i) {
        kernel[size_t(i + GlowRadius)] = float(std::exp(-0.5 * i * i / (GlowSigma * GlowSigma)));
        sum += kernel[size_t(i + GlowRadius)];
    }
    for (float &k : kernel)
        k = float(k / sum);
    return kernel;
}

} // namespace

BeamRenderer::BeamRenderer() = default;
BeamRenderer::~BeamRenderer() = default;

void BeamRenderer::setPersistence(bool on)
{
    m_persistence = on;
    m_pendingMs = 0;
    if (!on) {
        std::vector<quint16>().swap(m_history);
        m_historyTop = 0;
        m_historyBottom = -1;
    }
}

void BeamRenderer::elapse(double milliseconds)
{
    if (milliseconds > 0)
        m_pendingMs += milliseconds;
}

void BeamRenderer::resize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    const int w = size.width();
    const int h = size.height();
    m_light.assign(size_t(w) * size_t(h) * 3, 0.0f);
    m_lightTop = 0;
    m_lightBottom = -1;
    m_glowWidth = (w + GlowScale - 1) / GlowScale;
    m_glowHeight = (h + GlowScale - 1) / GlowScale;
    m_glow.assign(size_t(m_glowWidth) * size_t(m_glowHeight) * 3, 0.0f);
    m_glowScratch.assign(m_glow.size(), 0.0f);
    m_glowRow.assign(size_t(m_glowWidth) * 3, 0.0f);
    // Bilinear upsampling: glow sample s sits at pixel (s + 0.5) * scale - 0.5.
    m_glowColumn.resize(size_t(w));
    m_glowWeight.resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        const float f = (x + 0.5f) / GlowScale - 0.5f;
        const int left = std::clamp(int(std::floor(f)), 0, std::max(0, m_glowWidth - 2));
        m_glowColumn[size_t(x)] = left;
        m_glowWeight[size_t(x)] = m_glowWidth > 1 ? std::clamp(f - float(left), 0.0f, 1.0f) : 0.0f;
    }
    std::vector<quint16>().swap(m_history);
    m_historyTop = 0;
    m_historyBottom = -1;
}

void BeamRenderer::clearLight()
{
    if (m_lightBottom >= m_lightTop) {
        const size_t row = size_t(m_size.width()) * 3;
        std::fill(m_light.begin() + ptrdiff_t(row * size_t(m_lightTop)),
                  m_light.begin() + ptrdiff_t(row * size_t(m_lightBottom + 1)), 0.0f);
    }
    m_lightTop = m_size.height();
    m_lightBottom = -1;
}

void BeamRenderer::drawSegments(const Frame &frame, const QPoint *pixels)
{
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (n < 2 || !points)
        return;
    const float *linear = linearTable();
    const int w = m_size.width();
    const int h = m_size.height();

    // The frame's mean lit segment length in pixel steps (at least 1 each).
    double stepSum = 0;
    int lit = 0;
    auto stepsOf = [&](int i) {
        const double dx = std::abs(double(pixels[i].x()) - pixels[i - 1].x());
        const double dy = std::abs(double(pixels[i].y()) - pixels[i - 1].y());
        return std::clamp(std::max(dx, dy), 1.0, MaxSteps);
    };
    for (int i = 1; i < n; ++i) {
        if (!points[i].blanked && (points[i].red | points[i].green | points[i].blue)) {
            stepSum += stepsOf(i);
            ++lit;
        }
    }
    if (lit == 0)
        return;
    const double meanSteps = stepSum / lit;

    float *light = m_light.data();
    const size_t stride = size_t(w) * 3;
    int top = m_lightTop;
    int bottom = m_lightBottom;
    auto deposit = [&](int x, int y, float r, float g, float b) {
        float *p = light + size_t(y) * stride + size_t(x) * 3;
        p[0] += r;
        p[1] += g;
        p[2] += b;
    };

    for (int i = 1; i < n; ++i) {
        const FramePoint &point = points[i];
        if (point.blanked || !(point.red | point.green | point.blue))
            continue;
        const double steps = stepsOf(i);
        const float energy = float(LineGain * meanSteps / steps);
        const float r = linear[point.red] * energy;
        const float g = linear[point.green] * energy;
        const float b = linear[point.blue] * energy;
        // The beam travels from the previous point to this one; the light
        // goes on every pixel after the start, up to and including the end
        // (antialiased across the line), so joined segments share no pixel.
        const qint64 x0 = pixels[i - 1].x();
        const qint64 y0 = pixels[i - 1].y();
        const qint64 dx = qint64(pixels[i].x()) - x0;
        const qint64 dy = qint64(pixels[i].y()) - y0;
        if (dx == 0 && dy == 0) {
            const qint64 x = x0;
            const qint64 y = y0;
            if (x >= 0 && x < w && y >= 0 && y < h) {
                deposit(int(x), int(y), r, g, b);
                top = std::min(top, int(y));
                bottom = std::max(bottom, int(y));
            }
            continue;
        }
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const qint64 major0 = xMajor ? x0 : y0;
        const qint64 majorDelta = xMajor ? dx : dy;
        const double minor0 = double(xMajor ? y0 : x0);
        const double slope = double(xMajor ? dy : dx) / double(majorDelta);
        const qint64 majorLimit = xMajor ? w : h;
        const qint64 minorLimit = xMajor ? h : w;
        // Steps 1 .. |majorDelta| from the start, kept inside the image.
        qint64 first = majorDelta > 0 ? major0 + 1 : major0 + majorDelta;
        qint64 last = majorDelta > 0 ? major0 + majorDelta : major0 - 1;
        first = std::max<qint64>(first, 0);
        last = std::min<qint64>(last, majorLimit - 1);
        for (qint64 m = first; m <= last; ++m) {
            const double minor = minor0 + slope * double(m - major0);
            const double floorMinor = std::floor(minor);
            if (floorMinor < -1 || floorMinor >= double(minorLimit))
                continue;
            const int low = int(floorMinor);
            const float upper = float(minor - floorMinor);
            const float lower = 1.0f - upper;
            if (xMajor) {
                const int x = int(m);
                if (low >= 0) {
                    deposit(x, low, r * lower, g * lower, b * lower);
                    top = std::min(top, low);
                    bottom = std::max(bottom, low);
                }
                if (upper > 0 && low + 1 < h) {
                    deposit(x, low + 1, r * upper, g * upper, b * upper);
                    top = std::min(top, low + 1);
                    bottom = std::max(bottom, low + 1);
                }
            } else {
                const int y = int(m);
                bool any = false;
                if (low >= 0) {
                    deposit(low, y, r * lower, g * lower, b * lower);
                    any = true;
                }
                if (upper > 0 && low + 1 < w) {
                    deposit(low + 1, y, r * upper, g * upper, b * upper);
                    any = true;
                }
                if (any) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
    }
    m_lightTop = top;
    m_lightBottom = bottom;
}

void BeamRenderer::buildGlow()
{
    std::fill(m_glow.begin(), m_glow.end(), 0.0f);
    if (m_lightBottom < m_lightTop)
        return;
    const int w = m_size.width();
    const int gw = m_glowWidth;
    const int gh = m_glowHeight;
    const float scale = 1.0f / float(GlowScale * GlowScale);
    // Box-averaged down to the reduced image.
    for (int y = m_lightTop; y <= m_lightBottom; ++y) {
        const float *row = m_light.data() + size_t(y) * size_t(w) * 3;
        float *out = m_glow.data() + size_t(y / GlowScale) * size_t(gw) * 3;
        for (int x = 0; x < w; ++x) {
            float *o = out + size_t(x / GlowScale) * 3;
            o[0] += row[0] * scale;
            o[1] += row[1] * scale;
            o[2] += row[2] * scale;
            row += 3;
        }
    }
    // A separable Gaussian: rows into the scratch image, then columns back.
    static const std::vector<float> kernel = glowKernel();
    const int rowTop = std::max(0, m_lightTop / GlowScale - GlowRadius);
    const int rowBottom = std::min(gh - 1, m_lightBottom / GlowScale + GlowRadius);
    std::fill(m_glowScratch.begin(), m_glowScratch.end(), 0.0f);
    for (int y = m_lightTop / GlowScale; y <= m_lightBottom / GlowScale; ++y) {
        const float *in = m_glow.data() + size_t(y) * size_t(gw) * 3;
        float *out = m_glowScratch.data() + size_t(y) * size_t(gw) * 3;
        for (int x = 0; x < gw; ++x) {
            float r = 0, g = 0, b = 0;
            const int from = std::max(0, x - GlowRadius);
            const int to = std::min(gw - 1, x + GlowRadius);
            for (int s = from; s <= to; ++s) {
                const float k = kernel[size_t(s - x + GlowRadius)];
                r += in[s * 3] * k;
                g += in[s * 3 + 1] * k;
                b += in[s * 3 + 2] * k;
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
    for (int y = rowTop; y <= rowBottom; ++y) {
        float *out = m_glow.data() + size_t(y) * size_t(gw) * 3;
        std::fill(out, out + size_t(gw) * 3, 0.0f);
        const int from = std::max(m_lightTop / GlowScale, y - GlowRadius);
        const int to = std::min(m_lightBottom / GlowScale, y + GlowRadius);
        for (int s = from; s <= to; ++s) {
            const float k = kernel[size_t(s - y + GlowRadius)] * GlowGain;
            const float *in = m_glowScratch.data() + size_t(s) * size_t(gw) * 3;
            for (int i = 0; i < gw * 3; ++i)
                out[i] += in[i] * k;
        }
    }
}

void BeamRenderer::combine(QImage &image)
{
    const int w = m_size.width();
    const int h = m_size.height();
    const int gw = m_glowWidth;
    const quint8 *screen = screenTable();
    // Rows the light or its glow reaches.
    int top = 0;
    int bottom = -1;
    if (m_lightBottom >= m_lightTop) {
        top = std::max(0, (m_lightTop / GlowScale - GlowRadius - 1) * GlowScale);
        bottom = std::min(h - 1, (m_lightBottom / GlowScale + GlowRadius + 2) * GlowScale);
    }
    const bool persistent = m_persistence;
    if (persistent) {
        if (m_history.size() != size_t(w) * size_t(h) * 3) {
            m_history.assign(size_t(w) * size_t(h) * 3, 0);
            m_historyTop = 0;
            m_historyBottom = -1;
        }
    }
    int from = top;
    int to = bottom;
    if (persistent && m_historyBottom >= m_historyTop) {
        from = bottom >= top ? std::min(top, m_historyTop) : m_historyTop;
        to = bottom >= top ? std::max(bottom, m_historyBottom) : m_historyBottom;
    }
    const quint32 decay = persistent ? quint32(std::lround(
                              std::exp(-m_pendingMs * 3.0 / BeamRenderer::PersistenceMs) * 65536.0))
                                     : 0;
    m_pendingMs = 0;
    const quint16 *display = displayTable();
    const quint8 *displayScreen = displayToScreenTable();
    int historyTop = h;
    int historyBottom = -1;

    float *glowRow = m_glowRow.data();
    for (int y = from; y <= to; ++y) {
        quint32 *out = reinterpret_cast<quint32 *>(image.scanLine(y));
        const float *light = m_light.data() + size_t(y) * size_t(w) * 3;
        const bool lit = y >= top && y <= bottom;
        if (lit) {
            // The glow of this row, between its two nearest reduced rows.
            const float f = (y + 0.5f) / GlowScale - 0.5f;
            int above = std::max(0, int(std::floor(f)));
            const int below = std::min(m_glowHeight - 1, above + 1);
            above = std::min(above, m_glowHeight - 1);
            const float weight = std::clamp(f - float(above), 0.0f, 1.0f);
            const float *a = m_glow.data() + size_t(above) * size_t(gw) * 3;
            const float *b = m_glow.data() + size_t(below) * size_t(gw) * 3;
            for (int i = 0; i < gw * 3; ++i)
                glowRow[i] = a[i] + (b[i] - a[i]) * weight;
        }
        quint16 *history = persistent ? m_history.data() + size_t(y) * size_t(w) * 3 : nullptr;
        bool rowKept = false;
        for (int x = 0; x < w; ++x) {
            int index[3] = {-1, -1, -1};
            if (lit) {
                const float *g0 = glowRow + size_t(m_glowColumn[size_t(x)]) * 3;
                const float *g1 = gw > 1 ? g0 + 3 : g0;
                const float weight = m_glowWeight[size_t(x)];
                for (int c = 0; c < 3; ++c)
                    index[c] = toneIndex(light[x * 3 + c] + g0[c] + (g1[c] - g0[c]) * weight);
            }
            quint32 value;
            if (persistent) {
                quint16 shown[3];
                for (int c = 0; c < 3; ++c) {
                    const quint16 now = display[index[c]];
                    const quint16 before = quint16((quint32(history[x * 3 + c]) * decay) >> 16);
                    shown[c] = std::max(now, before);
                    history[x * 3 + c] = shown[c];
                }
                rowKept |= (shown[0] | shown[1] | shown[2]) != 0;
                value = (quint32(displayScreen[shown[0] >> 4]) << 16) | (quint32(displayScreen[shown[1] >> 4]) << 8)
                        | displayScreen[shown[2] >> 4];
            } else {
                value = (quint32(screen[index[0]]) << 16) | (quint32(screen[index[1]]) << 8) | screen[index[2]];
            }
            if (value) {
                const quint32 old = out[x];
                out[x] = 0xff000000u | std::max(old & 0xff0000u, value & 0xff0000u)
                         | std::max(old & 0xff00u, value & 0xff00u) | std::max(old & 0xffu, value & 0xffu);
            }
        }
        if (rowKept) {
            historyTop = std::min(historyTop, y);
            historyBottom = std::max(historyBottom, y);
        }
    }
    if (persistent) {
        // Rows of the history outside this pass were all zero already.
        m_historyTop = historyTop;
        m_historyBottom = historyBottom;
    }
}

void BeamRenderer::addLight(QImage &image, const Frame &frame, const QPoint *pixels)
{
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    if (image.isNull())
        return;
    resize(image.size());
    clearLight();
    drawSegments(frame, pixels);
    buildGlow();
    combine(image);
}
