// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/beamrenderer.h"

#include "model/frame.h"
#include "model/framestats.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Light is kept as integers: 4096 units are the light of a lit segment of
// the file's typical length at LineGain 1; 65535 (16) is far into the tone
// curve's white.
constexpr float LightUnit = 4096.0f;
constexpr int MaxLight = 65535;
// Light per pixel of a lit segment of the mean length in a frame of the
// file's typical light spread, before the tone curve (1 - e^-2: about 86 %
// of the beam's colour).
constexpr double LineGain = 2.0;
// The beam is a pixel wide in a picture of this many pixels (its shorter
// side), and proportionally wider or narrower in others.
constexpr double PicturePerBeam = 320.0;
// Strength of the glow, and its spread (the blur's sigma) as a part of the
// picture's shorter side: 6 pixels at 640.
constexpr float GlowGain = 2.0f;
constexpr double GlowSigmaPerPicture = 6.0 / 640.0;
// The glow is blurred at a reduced resolution, a power of two pixels to a
// sample, chosen so that the blur spans about this many samples; doubling
// the picture doubles the sample.
constexpr double GlowSigmaSamples = 1.5;
constexpr int MaxGlowShift = 6;
// Segments longer than this (in pixels) count as this long: far outside the
// view at high zoom, lengths would otherwise overflow.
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

// The soft tone curve from light to display light: light adds without
// limit, the screen's brightness approaches white.
double toneCurve(double light)
{
    return 1.0 - std::exp(-light);
}

// Light (in units) to an sRGB byte.
const quint8 *screenTable()
{
    static const auto table = [] {
        std::vector<quint8> t(MaxLight + 1);
        for (int i = 0; i <= MaxLight; ++i)
            t[size_t(i)] = quint8(std::lround(toSrgb(toneCurve(i / double(LightUnit))) * 255.0));
        return t;
    }();
    return table.data();
}

// Light to display light in 16 bits, for persistence.
const quint16 *displayTable()
{
    static const auto table = [] {
        std::vector<quint16> t(MaxLight + 1);
        for (int i = 0; i <= MaxLight; ++i)
            t[size_t(i)] = quint16(std::lround(toneCurve(i / double(LightUnit)) * 65535.0));
        return t;
    }();
    return table.data();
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

// One row of the reduced image to full width, bilinearly: sample s sits in
// the middle of its scale pixels, so pixel scale * s + k lies between
// samples s - 1 and s (k < scale / 2) or s and s + 1, by weights[k]; the
// edge samples hold beyond the first and last. out holds scale * samples
// values.
void expandRow(const float *in, int samples, int scale, const float *weights, float *out)
{
    const int half = scale / 2;
    for (int s = 0; s < samples; ++s) {
        const float a = in[s > 0 ? s - 1 : 0];
        const float b = in[s];
        const float c = in[s + 1 < samples ? s + 1 : s];
        float *to = out + size_t(s) * size_t(scale);
        for (int k = 0; k < half; ++k)
            to[k] = a + (b - a) * weights[k];
        for (int k = half; k < scale; ++k)
            to[k] = b + (c - b) * weights[k];
    }
}

// Shares the beam's cross-section start .. end (in 1/256 pixel; pixel k
// spans 256 k .. 256 k + 256) among the pixels it covers: cover(k, weight)
// for each pixel k it reaches, weight 1 .. 256.
template <typename Cover> inline void crossSection(qint64 start, qint64 end, Cover cover)
{
    const qint64 first = start >> 8;
    const qint64 last = (end - 1) >> 8;
    if (first == last) {
        cover(first, int(end - start));
        return;
    }
    cover(first, int((first + 1) * 256 - start));
    for (qint64 k = first + 1; k < last; ++k)
        cover(k, 256);
    cover(last, int(end - last * 256));
}

// The beam look's second pair of hands: one worker thread of its own, so
// that painting never waits behind other work of the process.
QThreadPool &helperThread()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Runs work(part, first, last) over first .. last (inclusive) in two parts,
// the second on the helper thread while the first runs here; the second
// part starts at a multiple of align. Small ranges, and machines with one
// processor, run in one part (part 1 then empty).
template <typename Work> void inTwoParts(int first, int last, Work work, int align = 1)
{
    const int middle = (first + (last - first + 1) / 2) / align * align;
    if (last - first < 32 || middle <= first || middle > last || QThread::idealThreadCount() < 2) {
        work(0, first, last);
        work(1, last + 1, last);
        return;
    }
    QSemaphore done;
    helperThread().start([&] {
        work(1, middle, last);
        done.release();
    });
    work(0, first, middle - 1);
    done.acquire();
}

} // namespace

BeamRenderer::BeamRenderer() = default;
BeamRenderer::~BeamRenderer() = default;

void BeamRenderer::setPersistence(bool on)
{
    m_persistence = on;
    m_pendingMs = 0;
    if (!on) {
        for (std::vector<quint16> &plane : m_history)
            std::vector<quint16>().swap(plane);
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
    const double picture = std::min(w, h);
    m_beamWidth = picture / PicturePerBeam;
    m_drawnWidth = std::max(256, int(std::lround(m_beamWidth * 256.0)));

    const double sigma = picture * GlowSigmaPerPicture;
    m_glowShift = sigma > GlowSigmaSamples
        ? std::clamp(int(std::lround(std::log2(sigma / GlowSigmaSamples))), 0, MaxGlowShift)
        : 0;
    const int scale = 1 << m_glowShift;
    const double sigmaSamples = sigma / scale;
    m_glowRadius = std::max(1, int(std::ceil(3.0 * sigmaSamples)));
    m_glowKernel.assign(size_t(2 * m_glowRadius + 1), 0.0f);
    double sum = 0;
    for (int i = -m_glowRadius; i <= m_glowRadius; ++i)
        sum += std::exp(-0.5 * i * i / (sigmaSamples * sigmaSamples));
    for (int i = -m_glowRadius; i <= m_glowRadius; ++i)
        m_glowKernel[size_t(i + m_glowRadius)] = float(std::exp(-0.5 * i * i / (sigmaSamples * sigmaSamples)) / sum);

    const size_t pixels = size_t(w) * size_t(h);
    m_glowWidth = (w + scale - 1) / scale;
    m_glowHeight = (h + scale - 1) / scale;
    const size_t samples = size_t(m_glowWidth) * size_t(m_glowHeight);
    m_light.assign(pixels * 4, 0);
    m_reduced.assign(samples * 4, 0u);
    for (int c = 0; c < 3; ++c) {
        m_glow[c].assign(samples, 0.0f);
        m_glowScratch[c].assign(samples, 0.0f);
        std::vector<quint16>().swap(m_history[c]);
    }
    // Sample s sits in the middle of its pixels, at pixel scale * s +
    // (scale - 1) / 2; beyond the first and last the edge sample holds.
    auto between = [scale](int count, int samplesCount, std::vector<int> *where, std::vector<float> &weights) {
        where[0].resize(size_t(count));
        where[1].resize(size_t(count));
        weights.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            const double at = (i + 0.5) / scale - 0.5;
            const int low = int(std::floor(at));
            where[0][size_t(i)] = std::clamp(low, 0, samplesCount - 1);
            where[1][size_t(i)] = std::clamp(low + 1, 0, samplesCount - 1);
            weights[size_t(i)] = float(at - low);
        }
    };
    between(h, m_glowHeight, m_rowSamples, m_rowWeights);
    m_columnWeights.resize(size_t(scale));
    for (int k = 0; k < scale; ++k) {
        const double at = (k + 0.5) / scale - 0.5;
        m_columnWeights[size_t(k)] = float(k < scale / 2 ? at + 1.0 : at);
    }
    m_lightTop = 0;
    m_lightBottom = -1;
    m_glowTop = 0;
    m_glowBottom = -1;
    m_historyTop = 0;
    m_historyBottom = -1;
}

void BeamRenderer::clearLight()
{
    if (m_lightBottom >= m_lightTop) {
        const size_t row = size_t(m_size.width()) * 4;
        std::fill(m_light.begin() + ptrdiff_t(row * size_t(m_lightTop)),
                  m_light.begin() + ptrdiff_t(row * size_t(m_lightBottom + 1)), 0);
    }
    m_lightTop = m_size.height();
    m_lightBottom = -1;
}

void BeamRenderer::drawSegments(const Frame &frame, const QPoint *pixels, const BeamExposure &exposure)
{
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (n < 2 || !points)
        return;
    const int h = m_size.height();

    // Every segment's length in pixel steps (at least the beam's width: a
    // shorter one still lights a spot of it), 0 when it emits no light.
    const float minSteps = float(m_drawnWidth) / 256.0f;
    m_steps.resize(size_t(n));
    bool anyLight = false;
    for (int i = 1; i < n; ++i) {
        const FramePoint &point = points[i];
        float steps = 0;
        if (!point.blanked && (point.red | point.green | point.blue)) {
            const qint64 dx = std::abs(qint64(pixels[i].x()) - pixels[i - 1].x());
            const qint64 dy = std::abs(qint64(pixels[i].y()) - pixels[i - 1].y());
            steps = std::max(float(std::min<qint64>(std::max(dx, dy), qint64(MaxSteps))), minSteps);
            anyLight = true;
        }
        m_steps[size_t(i)] = steps;
    }
    if (!anyLight)
        return;

    // The file's exposure: a segment of the typical mean length in a frame
    // of the typical spread gets LineGain per pixel of a beam covering it.
    // The beam's light is spread over its width, so per pixel it is the
    // same in pictures of every size (dimmer where it is narrower than the
    // pixel it is drawn in).
    const double spread
        = exposure.lightSpread > 0 ? exposure.lightSpread : FrameStats::lightSpread(FrameStats::analyze(frame));
    const double pixelsPerUnit
        = exposure.pixelsPerUnit > 0 ? exposure.pixelsPerUnit : std::min(m_size.width(), h) / 65536.0;
    const float light
        = float(LineGain * LightUnit * spread * pixelsPerUnit * m_beamWidth / (double(n) * (m_drawnWidth / 256.0)));

    // Two bands of rows, each drawn by one thread; a band starts at a
    // multiple of the glow's sample, so the two never share a reduced one.
    int tops[2];
    int bottoms[2];
    inTwoParts(
        0, h - 1,
        [&](int part, int bandTop, int bandBottom) {
            tops[part] = h;
            bottoms[part] = -1;
            if (bandTop <= bandBottom)
                drawBand(frame, pixels, light, bandTop, bandBottom, tops[part], bottoms[part]);
        },
        1 << m_glowShift);
    const int top = std::min(tops[0], tops[1]);
    const int bottom = std::max(bottoms[0], bottoms[1]);
    if (top <= bottom) {
        m_lightTop = std::min(m_lightTop, top);
        m_lightBottom = std::max(m_lightBottom, bottom);
    }
}

void BeamRenderer::drawBand(const Frame &frame, const QPoint *pixels, float segmentLight, int bandTop, int bandBottom,
                            int &top, int &bottom)
{
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    const float *linear = linearTable();
    const int w = m_size.width();
    const size_t gw = size_t(m_glowWidth);
    const int shift = m_glowShift;
    const qint64 width = m_drawnWidth;
    // Rows beyond a segment's ends that its beam may reach.
    const qint64 reach = (width / 2 + 255) / 256 + 1;
    quint16 *lightPlane = m_light.data();
    // The reduced image for the glow gets the same light, summed per sample,
    // as it is drawn.
    quint32 *reduced = m_reduced.data();
    // light: the colour's light per pixel in units; weight: 0 to 256.
    auto deposit = [&](unsigned x, unsigned y, const int light[3], int weight) {
        quint16 *pixel = lightPlane + (size_t(y) * size_t(w) + x) * 4;
        quint32 *sample = reduced + (size_t(y >> shift) * gw + (x >> shift)) * 4;
        for (int c = 0; c < 3; ++c) {
            const int add = (light[c] * weight + 128) >> 8;
            const int sum = pixel[c] + add;
            pixel[c] = quint16(sum > MaxLight ? MaxLight : sum);
            sample[c] += quint32(add);
        }
    };

    for (int i = 1; i < n; ++i) {
        const float steps = m_steps[size_t(i)];
        if (steps == 0)
            continue;
        const qint64 x0 = pixels[i - 1].x();
        const qint64 y0 = pixels[i - 1].y();
        const qint64 x1 = pixels[i].x();
        const qint64 y1 = pixels[i].y();
        if (std::max(y0, y1) + reach < bandTop || std::min(y0, y1) - reach > bandBottom)
            continue; // another band's
        const FramePoint &point = points[i];
        // The scanner spends one point's time on the segment: its light is
        // spread over its pixels.
        const float energy = segmentLight / steps;
        const int light[3] = {int(std::min(linear[point.red] * energy, float(MaxLight))),
                              int(std::min(linear[point.green] * energy, float(MaxLight))),
                              int(std::min(linear[point.blue] * energy, float(MaxLight)))};
        // The beam travels from the previous point to this one; the light
        // goes on every pixel after the start up to and including the end
        // (across the line, on the pixels the beam's width covers), so
        // joined segments share no pixel.
        const qint64 dx = x1 - x0;
        const qint64 dy = y1 - y0;
        if (dx == 0 && dy == 0) {
            // A spot of the beam's width around the point's pixel.
            const qint64 start = 128 - width / 2;
            crossSection(start, start + width, [&](qint64 row, int rowWeight) {
                const qint64 y = y0 + row;
                if (y < bandTop || y > bandBottom)
                    return;
                crossSection(start, start + width, [&](qint64 column, int columnWeight) {
                    const qint64 x = x0 + column;
                    if (x >= 0 && x < w)
                        deposit(unsigned(x), unsigned(y), light, (rowWeight * columnWeight + 128) >> 8);
                });
                top = std::min(top, int(y));
                bottom = std::max(bottom, int(y));
            });
            continue;
        }
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const qint64 major0 = xMajor ? x0 : y0;
        const qint64 majorDelta = xMajor ? dx : dy;
        const qint64 minor0 = xMajor ? y0 : x0;
        const qint64 minorDelta = xMajor ? dy : dx;
        // The major coordinate's range in the band, the minor one's limits.
        const qint64 majorLow = xMajor ? 0 : bandTop;
        const qint64 majorHigh = xMajor ? w - 1 : bandBottom;
        const qint64 minorLow = xMajor ? bandTop : 0;
        const qint64 minorHigh = xMajor ? bandBottom : w - 1;
        // Steps 1 .. |majorDelta| from the start, kept inside the band.
        const qint64 first = std::max<qint64>(majorDelta > 0 ? major0 + 1 : major0 + majorDelta, majorLow);
        const qint64 last = std::min<qint64>(majorDelta > 0 ? major0 + majorDelta : major0 - 1, majorHigh);
        if (first > last)
            continue;
        // Rows that may get light.
        top = int(std::min<qint64>(top, std::max<qint64>(bandTop, std::min(y0, y1) - reach)));
        bottom = int(std::max<qint64>(bottom, std::min<qint64>(bandBottom, std::max(y0, y1) + reach)));
        // The beam's middle across the line in 16.16 fixed point, stepped
        // from the first pixel drawn; pixel k covers k - 0.5 .. k + 0.5.
        const double slope = double(minorDelta) / double(majorDelta);
        const qint64 step = qint64(std::llround(slope * 65536.0));
        qint64 fixed = qint64(std::llround((double(minor0) + slope * double(first - major0)) * 65536.0));
        for (qint64 m = first; m <= last; ++m, fixed += step) {
            const qint64 start = (fixed >> 8) + 128 - width / 2;
            if ((start + width) >> 8 < minorLow - 1 || start >> 8 > minorHigh)
                continue;
            const unsigned along = unsigned(m);
            crossSection(start, start + width, [&](qint64 across, int weight) {
                if (across < minorLow || across > minorHigh)
                    return;
                if (xMajor)
                    deposit(along, unsigned(across), light, weight);
                else
                    deposit(unsigned(across), along, light, weight);
            });
        }
    }
}

void BeamRenderer::buildGlow()
{
    m_glowTop = 0;
    m_glowBottom = -1;
    if (m_lightBottom < m_lightTop)
        return;
    const int gw = m_glowWidth;
    const int gh = m_glowHeight;
    const int radius = m_glowRadius;
    const int sampleTop = m_lightTop >> m_glowShift;
    const int sampleBottom = m_lightBottom >> m_glowShift;
    const int rowTop = std::max(0, sampleTop - radius);
    const int rowBottom = std::min(gh - 1, sampleBottom + radius);
    const float *kernel = m_glowKernel.data();
    // The average of each sample's pixels, times the glow's gain.
    const float scale = GlowGain / float(1 << (2 * m_glowShift));
    // Blurred along the rows into the scratch planes ...
    inTwoParts(sampleTop, sampleBottom, [&](int, int first, int last) {
        std::vector<float> paddedRow(size_t(gw + 2 * radius), 0.0f); // zeros on both sides stay zeros
        float *padded = paddedRow.data();
        for (int c = 0; c < 3; ++c) {
            float *blurred = m_glowScratch[c].data();
            for (int y = first; y <= last; ++y) {
                const quint32 *in = m_reduced.data() + size_t(y) * size_t(gw) * 4 + size_t(c);
                for (int x = 0; x < gw; ++x)
                    padded[radius + x] = float(in[4 * x]) * scale;
                float *out = blurred + size_t(y) * size_t(gw);
                std::fill(out, out + gw, 0.0f);
                for (int t = 0; t <= 2 * radius; ++t) {
                    const float k = kernel[t];
                    const float *from = padded + t;
                    for (int x = 0; x < gw; ++x)
                        out[x] += from[x] * k;
                }
            }
        }
    });
    // ... and along the columns into the glow planes: the rows this frame
    // reaches, which are all that combine() reads of them.
    inTwoParts(rowTop, rowBottom, [&](int, int first, int last) {
        for (int c = 0; c < 3; ++c) {
            const float *blurred = m_glowScratch[c].data();
            float *glow = m_glow[c].data();
            for (int y = first; y <= last; ++y) {
                float *out = glow + size_t(y) * size_t(gw);
                std::fill(out, out + gw, 0.0f);
                const int from = std::max(sampleTop, y - radius);
                const int to = std::min(sampleBottom, y + radius);
                for (int s = from; s <= to; ++s) {
                    const float k = kernel[s - y + radius];
                    const float *in = blurred + size_t(s) * size_t(gw);
                    for (int x = 0; x < gw; ++x)
                        out[x] += in[x] * k;
                }
            }
        }
    });
    m_glowTop = rowTop;
    m_glowBottom = rowBottom;
    // The reduced image is used up: empty for the next frame.
    std::fill(m_reduced.begin() + ptrdiff_t(size_t(sampleTop) * size_t(gw) * 4),
              m_reduced.begin() + ptrdiff_t(size_t(sampleBottom + 1) * size_t(gw) * 4), 0u);
}

void BeamRenderer::combine(QImage &image)
{
    const int w = m_size.width();
    const int h = m_size.height();
    const int gw = m_glowWidth;
    // Rows the light or its glow reaches: the light's rows lie among the
    // glow's, and a row between two samples may reach one of them.
    int top = 0;
    int bottom = -1;
    if (m_glowBottom >= m_glowTop) {
        top = std::max(0, m_glowTop - 1) << m_glowShift;
        bottom = std::min(h - 1, ((m_glowBottom + 2) << m_glowShift) - 1);
    }
    const bool persistent = m_persistence;
    if (persistent && m_history[0].size() != size_t(w) * size_t(h)) {
        for (std::vector<quint16> &plane : m_history)
            plane.assign(size_t(w) * size_t(h), 0);
        m_historyTop = 0;
        m_historyBottom = -1;
    }
    int from = top;
    int to = bottom;
    if (persistent && m_historyBottom >= m_historyTop) {
        from = bottom >= top ? std::min(top, m_historyTop) : m_historyTop;
        to = bottom >= top ? std::max(bottom, m_historyBottom) : m_historyBottom;
    }
    const quint32 decay
        = persistent ? quint32(std::lround(std::exp(-m_pendingMs * 3.0 / BeamRenderer::PersistenceMs) * 65536.0)) : 0;
    m_pendingMs = 0;
    const quint8 *screen = screenTable();
    const quint16 *display = displayTable();
    const quint8 *displayScreen = displayToScreenTable();
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();

    // Rows first to last (a share of the work); returns the rows of the
    // history that still hold light.
    auto rows = [&](int first, int last, int &keptTop, int &keptBottom) {
        std::vector<float> reducedRow(static_cast<size_t>(gw), 0.0f);
        const std::vector<float> dark(static_cast<size_t>(gw), 0.0f);
        const int scale = 1 << m_glowShift;
        const size_t glowRowSize = size_t(gw) * size_t(scale);
        std::vector<float> glowRows(glowRowSize * 3, 0.0f);
        float *glowRed = glowRows.data();
        float *glowGreen = glowRed + glowRowSize;
        float *glowBlue = glowGreen + glowRowSize;
        float *glowRow[3] = {glowRed, glowGreen, glowBlue};
        // A row of a glow plane; rows this frame has not reached are dark.
        auto glowSamples = [&](int c, int row) {
            return row >= m_glowTop && row <= m_glowBottom ? m_glow[c].data() + size_t(row) * size_t(gw) : dark.data();
        };
        keptTop = h;
        keptBottom = -1;
        for (int y = first; y <= last; ++y) {
            quint32 *out = reinterpret_cast<quint32 *>(bits + y * bytesPerLine);
            const bool lit = y >= top && y <= bottom;
            if (lit) {
                // The glow of this row, from its two nearest reduced rows
                // and, along the row, from the two nearest samples.
                const float weight = m_rowWeights[size_t(y)];
                for (int c = 0; c < 3; ++c) {
                    const float *a = glowSamples(c, m_rowSamples[0][size_t(y)]);
                    const float *b = glowSamples(c, m_rowSamples[1][size_t(y)]);
                    for (int s = 0; s < gw; ++s)
                        reducedRow[size_t(s)] = a[s] + (b[s] - a[s]) * weight;
                    expandRow(reducedRow.data(), gw, scale, m_columnWeights.data(), glowRow[c]);
                }
            }
            const quint16 *light = m_light.data() + size_t(y) * size_t(w) * 4;
            // Light plus glow through the tables to the screen; a pixel keeps
            // what it holds where that is brighter (blanked moves, the title).
            auto lightAt = [&](int x, int sum[3]) {
                if (!lit) {
                    sum[0] = sum[1] = sum[2] = 0;
                    return;
                }
                const quint16 *l = light + 4 * x;
                sum[0] = std::min(MaxLight, int(l[0]) + int(glowRed[x]));
                sum[1] = std::min(MaxLight, int(l[1]) + int(glowGreen[x]));
                sum[2] = std::min(MaxLight, int(l[2]) + int(glowBlue[x]));
            };
            auto put = [](quint32 &pixel, quint32 value) {
                if (!value)
                    return;
                const quint32 old = pixel;
                if (old == 0xff000000u)
                    pixel = 0xff000000u | value; // black (most pixels): nothing to keep
                else
                    pixel = 0xff000000u | std::max(old & 0xff0000u, value & 0xff0000u)
                        | std::max(old & 0xff00u, value & 0xff00u) | std::max(old & 0xffu, value & 0xffu);
            };
            if (persistent) {
                quint16 *history[3];
                for (int c = 0; c < 3; ++c)
                    history[c] = m_history[c].data() + size_t(y) * size_t(w);
                bool kept = false;
                for (int x = 0; x < w; ++x) {
                    int sum[3];
                    lightAt(x, sum);
                    quint16 shown[3];
                    for (int c = 0; c < 3; ++c) {
                        const quint16 now = display[sum[c]];
                        const quint16 before = quint16((quint32(history[c][x]) * decay) >> 16);
                        shown[c] = std::max(now, before);
                        history[c][x] = shown[c];
                    }
                    kept |= (shown[0] | shown[1] | shown[2]) != 0;
                    put(out[x],
                        (quint32(displayScreen[shown[0] >> 4]) << 16) | (quint32(displayScreen[shown[1] >> 4]) << 8)
                            | displayScreen[shown[2] >> 4]);
                }
                if (kept) {
                    keptTop = std::min(keptTop, y);
                    keptBottom = std::max(keptBottom, y);
                }
            } else if (lit) {
                for (int x = 0; x < w; ++x) {
                    int sum[3];
                    lightAt(x, sum);
                    put(out[x], (quint32(screen[sum[0]]) << 16) | (quint32(screen[sum[1]]) << 8) | screen[sum[2]]);
                }
            }
        }
    };
    int keptTop[2];
    int keptBottom[2];
    inTwoParts(from, to, [&](int part, int first, int last) { rows(first, last, keptTop[part], keptBottom[part]); });
    if (persistent) {
        // Rows of the history outside this pass were all zero already.
        m_historyTop = std::min(keptTop[0], keptTop[1]);
        m_historyBottom = std::max(keptBottom[0], keptBottom[1]);
    }
}

void BeamRenderer::addLight(QImage &image, const Frame &frame, const QPoint *pixels, const BeamExposure &exposure)
{
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    if (image.isNull())
        return;
    resize(image.size());
    clearLight();
    drawSegments(frame, pixels, exposure);
    buildGlow();
    combine(image);
}
