#include "model/framestats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FrameStats {

namespace {

// Path lengths are summed as fixed-point numbers with 31 fraction bits: the
// sum is exact, so it does not depend on the order of the segments, and the
// rounding of each length to 2^-32 leaves the total within 10^-5 of the true
// sum. The longest possible path, 32767 segments across the diagonal of the
// whole field, stays below 2^63.
constexpr int FractionBits = 31;
constexpr double Scale = double(qint64(1) << FractionBits);

qint64 roundFixed(qint64 sum)
{
    return (sum + (qint64(1) << (FractionBits - 1))) >> FractionBits;
}

void appendFixed(QByteArray &out, qint64 value, int decimals)
{
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    out += QByteArray::number(value / unit);
    out += '.';
    const QByteArray fraction = QByteArray::number(value % unit);
    out += QByteArray(decimals - fraction.size(), '0');
    out += fraction;
}

static_assert(offsetof(FramePoint, x) == 0 && offsetof(FramePoint, y) == 2 && offsetof(FramePoint, z) == 4
                  && offsetof(FramePoint, blanked) == 6 && offsetof(FramePoint, red) == 7
                  && offsetof(FramePoint, green) == 8 && offsetof(FramePoint, blue) == 9,
              "the figures read points by their byte layout");

// The bounding boxes of all points and of the lit points. With SSE2 (every
// x86-64 has it) they live in the 16-bit lanes of registers: lanes 0 to 2
// hold x, y and z, and one minimum and one maximum take all three at once.
#if defined(__SSE2__)
class Boxes
{
public:
    // The point at `at`; `whole` when 16 bytes may be read there (not so
    // for the last point of a frame, whose 10 bytes are copied first).
    void add(const char *at, bool whole)
    {
        __m128i point;
        if (whole) {
            point = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        } else {
            alignas(16) char copy[16] = {};
            std::memcpy(copy, at, sizeof(FramePoint));
            point = _mm_load_si128(reinterpret_cast<const __m128i *>(copy));
        }
        m_min = _mm_min_epi16(m_min, point);
        m_max = _mm_max_epi16(m_max, point);
        // Lane 3 is the blanked byte and red: all ones in lanes 0 to 3 when
        // the point is lit. For the lit box a blanked point becomes the top
        // end (for the minimum) or the bottom end (for the maximum).
        const __m128i blankedByte = _mm_and_si128(_mm_shufflelo_epi16(point, 0xff), _mm_set1_epi16(0xff));
        const __m128i lit = _mm_cmpeq_epi16(blankedByte, _mm_setzero_si128());
        m_litMin = _mm_min_epi16(m_litMin, _mm_max_epi16(point, _mm_xor_si128(lit, m_top)));
        m_litMax = _mm_max_epi16(m_litMax, _mm_min_epi16(point, _mm_xor_si128(lit, m_bottom)));
    }

    void results(qint16 min[3], qint16 max[3], qint16 litMin[2], qint16 litMax[2]) const
    {
        alignas(16) qint16 lanes[4][8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), m_min);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), m_max);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[2]), m_litMin);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[3]), m_litMax);
        std::copy(lanes[0], lanes[0] + 3, min);
        std::copy(lanes[1], lanes[1] + 3, max);
        std::copy(lanes[2], lanes[2] + 2, litMin);
        std::copy(lanes[3], lanes[3] + 2, litMax);
    }

private:
    const __m128i m_top = _mm_set1_epi16(32767);
    const __m128i m_bottom = _mm_set1_epi16(-32768);
    __m128i m_min = m_top;
    __m128i m_max = m_bottom;
    __m128i m_litMin = m_top;
    __m128i m_litMax = m_bottom;
};
#else
class Boxes
{
public:
    void add(const char *at, bool)
    {
        FramePoint p;
        std::memcpy(&p, at, sizeof p);
        const qint16 value[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            m_min[k] = std::min(m_min[k], value[k]);
            m_max[k] = std::max(m_max[k], value[k]);
        }
        for (int k = 0; k < 2; ++k) {
            m_litMin[k] = std::min(m_litMin[k], p.blanked ? qint16(32767) : value[k]);
            m_litMax[k] = std::max(m_litMax[k], p.blanked ? qint16(-32768) : value[k]);
        }
    }

    void results(qint16 min[3], qint16 max[3], qint16 litMin[2], qint16 litMax[2]) const
    {
        std::copy(m_min, m_min + 3, min);
        std::copy(m_max, m_max + 3, max);
        std::copy(m_litMin, m_litMin + 2, litMin);
        std::copy(m_litMax, m_litMax + 2, litMax);
    }

private:
    qint16 m_min[3] = {32767, 32767, 32767};
    qint16 m_max[3] = {-32768, -32768, -32768};
    qint16 m_litMin[2] = {32767, 32767};
    qint16 m_litMax[2] = {-32768, -32768};
};
#endif

} // namespace

Figures analyze(const FramePoint *points, int count)
{
    Figures f;
    if (!points || count <= 0)
        return f;
    f.points = count;

    const char *bytes = reinterpret_cast<const char *>(points);
    Boxes boxes;
    int lit = 0;
    int litBlack = 0;
    qint64 path = 0;
    qint64 litPath = 0;
    qint64 longestSquare = 0;
    int run = 0;
    int longestRun = 0;
    int previousX = points[0].x;
    int previousY = points[0].y;
    quint32 previousXY;
    std::memcpy(&previousXY, bytes, 4);

    // Written without branches on the data, so that blanked runs and dwells
    // cost no mispredictions. The first point makes a segment of length 0
    // with itself, which adds nothing and starts the first run of equal points.
    for (int i = 0; i < count; ++i) {
        const char *at = bytes + i * qsizetype(sizeof(FramePoint));
        const int x = points[i].x;
        const int y = points[i].y;
        quint32 xy;    // x and y together: equal exactly when both are
        quint32 state; // blanked, red, green, blue: 0 exactly for a lit black point
        std::memcpy(&xy, at, 4);
        std::memcpy(&state, at + 6, 4);
        const bool isLit = points[i].blanked == 0;
        lit += isLit;
        litBlack += state == 0;
        run = xy == previousXY ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
        previousXY = xy;

        // Differences of 16-bit values: their squares, and the sum of two,
        // are below 2^33, exact in 64-bit integers and in doubles.
        const qint64 dx = x - previousX;
        const qint64 dy = y - previousY;
        previousX = x;
        previousY = y;
        const qint64 square = dx * dx + dy * dy;
        longestSquare = std::max(longestSquare, square);
        const qint64 length = qint64(std::sqrt(double(square)) * Scale + 0.5);
        path += length;
        litPath += length & -qint64(isLit);

        boxes.add(at, i + 1 < count);
    }

    qint16 min[3], max[3], litMin[2], litMax[2];
    boxes.results(min, max, litMin, litMax);
    f.lit = lit;
    f.litBlack = litBlack;
    f.minX = min[0];
    f.maxX = max[0];
    f.minY = min[1];
    f.maxY = max[1];
    f.minZ = min[2];
    f.maxZ = max[2];
    f.litPath = roundFixed(litPath);
    f.blankedPath = roundFixed(path - litPath);
    // The square root of an integer is an integer or irrational: never a tie.
    f.longestMove = std::llround(std::sqrt(double(longestSquare)));
    f.longestDwell = longestRun;

    if (lit > 0 && litMax[0] - litMin[0] <= StaticBeamBox && litMax[1] - litMin[1] <= StaticBeamBox)
        f.fixedWarnings |= StaticBeam;
    if (longestSquare > qint64(LongJumpLength) * LongJumpLength)
        f.fixedWarnings |= LongJump;
    if (litBlack > 0)
        f.fixedWarnings |= LitBlack;
    return f;
}

std::vector<Figures> analyzeAll(const QList<Frame> &frames, const std::atomic<bool> *cancel, int threads)
{
    const int count = int(frames.size());
    std::vector<Figures> result(static_cast<size_t>(count));
    std::atomic<bool> stopped{false};
    // Frames from..to-1, into their places in result.
    auto work = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            result[size_t(i)] = analyze(frames.at(i));
        }
    };

    qint64 points = 0;
    for (const Frame &frame : frames)
        points += frame.pointCount();
    threads = int(std::clamp<qint64>(std::min<qint64>(threads, points / MinPointsPerThread), 1, std::max(count, 1)));
    if (threads == 1) {
        work(0, count);
    } else {
        // Contiguous runs of frames with about the same number of points each.
        std::vector<std::thread> helpers;
        int from = 0;
        qint64 done = 0;
        for (int t = 0; t < threads; ++t) {
            const qint64 until = points * (t + 1) / threads;
            int to = from;
            while (to < count && (done < until || t == threads - 1))
                done += frames.at(to++).pointCount();
            if (t == threads - 1)
                work(from, to);
            else
                helpers.emplace_back(work, from, to);
            from = to;
        }
        for (std::thread &helper : helpers)
            helper.join();
    }
    if (stopped)
        result.clear();
    return result;
}

qint64 scanMicroseconds(int points, int scanRate)
{
    if (points <= 0 || scanRate <= 0)
        return 0;
    // points * 10^6 / scanRate, rounded half up, in whole numbers.
    const qint64 numerator = qint64(points) * 1000000;
    return (2 * numerator + scanRate) / (2 * qint64(scanRate));
}

qint64 refreshDeciHertz(int points, int scanRate)
{
    if (points <= 0)
        return -1;
    return (20 * qint64(scanRate) + points) / (2 * qint64(points));
}

QByteArray scanMsText(int points, int scanRate)
{
    QByteArray text;
    appendFixed(text, scanMicroseconds(points, scanRate), 3);
    return text;
}

QByteArray refreshHzText(int points, int scanRate)
{
    if (points <= 0)
        return QByteArrayLiteral("-");
    QByteArray text;
    appendFixed(text, refreshDeciHertz(points, scanRate), 1);
    return text;
}

QByteArray warningCodes(unsigned warnings)
{
    static const char *const codes[WarningCount] = {"static-beam", "flicker", "long-jump", "lit-black"};
    QByteArray text;
    for (int i = 0; i < WarningCount; ++i) {
        if (!(warnings & (1u << i)))
            continue;
        if (!text.isEmpty())
            text += ',';
        text += codes[i];
    }
    return text.isEmpty() ? QByteArrayLiteral("-") : text;
}

QByteArray headerLine()
{
    return QByteArrayLiteral("frame\tpoints\tlit\tblanked\tlit_black\tmin_x\tmax_x\tmin_y\tmax_y\tmin_z\tmax_z\t"
                             "lit_path\tblanked_path\tlongest_move\tlongest_dwell\tscan_ms\trefresh_hz\twarnings\n");
}

QByteArray line(int frameNumber, const Figures &f, int scanRate)
{
    QByteArray text;
    text.reserve(160);
    auto number = [&text](qint64 value) {
        text += QByteArray::number(value);
        text += '\t';
    };
    number(frameNumber);
    number(f.points);
    number(f.lit);
    number(f.blanked());
    number(f.litBlack);
    if (f.points > 0) {
        for (int value : {f.minX, f.maxX, f.minY, f.maxY, f.minZ, f.maxZ})
            number(value);
    } else {
        text += "-\t-\t-\t-\t-\t-\t";
    }
    number(f.litPath);
    number(f.blankedPath);
    number(f.longestMove);
    number(f.longestDwell);
    text += scanMsText(f.points, scanRate);
    text += '\t';
    text += refreshHzText(f.points, scanRate);
    text += '\t';
    text += warningCodes(warnings(f, scanRate));
    text += '\n';
    return text;
}

} // namespace FrameStats
