// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framestats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FrameStats {

namespace {

// Path lengths are summed as fixed-point numbers with 31 fraction bits: the
// sum is exact, so it does not depend on the order of the segments, and
// rounding each length to the nearest 2^-31 (off by at most 2^-32) leaves the
// total within 10^-5 of the true sum. The longest possible path, 32767 segments across the diagonal of the
// whole field, stays below 2^63.
constexpr int FractionBits = 31;
constexpr double Scale = double(qint64(1) << FractionBits);

qint64 roundFixed(qint64 sum)
{
    return (sum + (qint64(1) << (FractionBits - 1))) >> FractionBits;
}

// Builds one line of text in place: these are written for every frame of
// files with a hundred thousand frames, so no piece allocates.
class LineWriter
{
public:
    void number(qint64 value) { m_at = std::to_chars(m_at, m_end, value).ptr; }
    void text(const char *text)
    {
        while (*text && m_at < m_end)
            *m_at++ = *text++;
    }
    void put(char c)
    {
        if (m_at < m_end)
            *m_at++ = c;
    }
    // value / 10^decimals with exactly that many decimals (value >= 0).
    void fixed(qint64 value, int decimals)
    {
        qint64 unit = 1;
        for (int i = 0; i < decimals; ++i)
            unit *= 10;
        number(value / unit);
        put('.');
        char digits[24];
        char *end = std::to_chars(digits, digits + sizeof digits, value % unit).ptr;
        for (qsizetype pad = decimals - (end - digits); pad > 0; --pad)
            put('0');
        for (const char *d = digits; d < end; ++d)
            put(*d);
    }
    void appendTo(QByteArray &out) const { out.append(m_buffer, qsizetype(m_at - m_buffer)); }

private:
    char m_buffer[320]; // a line is at most about 200 characters
    char *m_at = m_buffer;
    char *const m_end = m_buffer + sizeof m_buffer;
};

const char *const warningCodeTexts[WarningCount] = {"static-beam", "flicker", "long-jump", "lit-black"};

void writeWarningCodes(LineWriter &writer, unsigned warnings)
{
    bool any = false;
    for (int i = 0; i < WarningCount; ++i) {
        if (!(warnings & (1u << i)))
            continue;
        if (any)
            writer.put(',');
        writer.text(warningCodeTexts[i]);
        any = true;
    }
    if (!any)
        writer.put('-');
}

static_assert(offsetof(FramePoint, x) == 0 && offsetof(FramePoint, y) == 2 && offsetof(FramePoint, z) == 4
                  && offsetof(FramePoint, blanked) == 6 && offsetof(FramePoint, red) == 7
                  && offsetof(FramePoint, green) == 8 && offsetof(FramePoint, blue) == 9 && sizeof(FramePoint) == 10,
              "the figures read points by their byte layout");

// 2^52: adding it to a double below 2^51 rounds that to the nearest integer
// (ties to even) in its lowest bits.
constexpr double RoundingMagic = 4503599627370496.0;

// A segment's length from its squared length, as a fixed-point number.
qint64 fixedLength(double square)
{
    return qint64(std::sqrt(square) * Scale + RoundingMagic) - qint64(RoundingMagic);
}

// The sums and extremes of a frame so far, one point at a time.
struct Tally
{
    int lit = 0;
    int litBlack = 0;
    qint64 path = 0;
    qint64 litPath = 0;
    double longestSquare = 0;
    int run = 0; // equal x and y so far; the first point starts a run of 1
    int longestRun = 0;
    int previousX = 0;
    int previousY = 0;
    qint16 min[3] = {32767, 32767, 32767};
    qint16 max[3] = {-32768, -32768, -32768};
    qint16 litMin[2] = {32767, 32767};
    qint16 litMax[2] = {-32768, -32768};

    void add(const FramePoint &p)
    {
        const bool isLit = p.blanked == 0;
        lit += isLit;
        litBlack += isLit && p.red == 0 && p.green == 0 && p.blue == 0;
        const qint16 value[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], value[k]);
            max[k] = std::max(max[k], value[k]);
        }
        for (int k = 0; k < 2; ++k) {
            litMin[k] = std::min(litMin[k], isLit ? value[k] : qint16(32767));
            litMax[k] = std::max(litMax[k], isLit ? value[k] : qint16(-32768));
        }
        // Differences of 16-bit values: their squares, and the sum of two,
        // are integers below 2^33, exact in a double.
        const double dx = p.x - previousX;
        const double dy = p.y - previousY;
        previousX = p.x;
        previousY = p.y;
        const double square = dx * dx + dy * dy;
        longestSquare = std::max(longestSquare, square);
        run = square == 0 ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
        const qint64 length = fixedLength(square);
        path += length;
        litPath += isLit ? length : 0;
    }

    Figures figures(int count) const
    {
        Figures f;
        f.points = count;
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
        f.longestMove = std::llround(std::sqrt(longestSquare));
        f.longestDwell = longestRun;
        if (lit > 0 && litMax[0] - litMin[0] <= StaticBeamBox && litMax[1] - litMin[1] <= StaticBeamBox)
            f.fixedWarnings |= StaticBeam;
        if (longestSquare > double(LongJumpLength) * LongJumpLength)
            f.fixedWarnings |= LongJump;
        if (litBlack > 0)
            f.fixedWarnings |= LitBlack;
        return f;
    }
};

// The first point makes a segment of length 0 with itself: it adds nothing
// and starts the first run of equal points.
Tally startTally(const FramePoint *points)
{
    Tally tally;
    tally.previousX = points[0].x;
    tally.previousY = points[0].y;
    return tally;
}

#if defined(__SSE2__)
// Two points at a time in SSE2 registers (every x86-64 has them), without
// branches on the data: 20 bytes hold two points, read as the 16 bytes from
// the first and the 16 bytes from the fourth byte, both within the pair.
//   a: x0 y0 z0 s0 c0 x1 y1 z1    (16-bit lanes; s = blanked and red,
//   b: z0 s0 c0 x1 y1 z1 s1 c1     c = green and blue)
// The same sums and extremes as Tally, the same roundings.
Figures analyzeSse2(const FramePoint *points, int count)
{
    const char *bytes = reinterpret_cast<const char *>(points);
    const __m128i top = _mm_set1_epi16(32767);
    const __m128i bottom = _mm_set1_epi16(-32768);
    const __m128i lowByte = _mm_set1_epi16(0xff);
    const __m128i zero = _mm_setzero_si128();
    const __m128d scale = _mm_set1_pd(Scale);
    const __m128d magic = _mm_set1_pd(RoundingMagic);
    __m128i min = top, max = bottom, litMin = top, litMax = bottom;
    __m128i path = zero, litPath = zero, lit = zero;
    __m128d longestSquare = _mm_setzero_pd();
    int litBlack = 0;
    int run = 0;
    int longestRun = 0;
    // x and y of the pair before, as 32-bit lanes x y x y: at first point 0 twice.
    __m128i previous = _mm_set_epi32(points[0].y, points[0].x, points[0].y, points[0].x);

    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const char *at = bytes + i * qsizetype(sizeof(FramePoint));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 4));

        // Boxes: lanes 0 to 2 and 5 to 7 of a are the two points' x, y, z.
        min = _mm_min_epi16(min, a);
        max = _mm_max_epi16(max, a);
        // All ones in lanes 0 to 3 when point 0 is lit, in lanes 4 to 7 when
        // point 1 is. For the lit box a blanked point becomes the top end
        // (for the minimum) or the bottom end (for the maximum).
        const __m128i s0 = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i s1 = _mm_shufflehi_epi16(b, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128i s = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(s1), _mm_castsi128_pd(s0)));
        const __m128i litLanes = _mm_cmpeq_epi16(_mm_and_si128(s, lowByte), zero);
        litMin = _mm_min_epi16(litMin, _mm_max_epi16(a, _mm_xor_si128(litLanes, top)));
        litMax = _mm_max_epi16(litMax, _mm_min_epi16(a, _mm_xor_si128(litLanes, bottom)));

        // Lit black: blanked byte and colour all 0, bytes 6 to 9 of a and 12 to 15 of b.
        const int zeroBytesA = _mm_movemask_epi8(_mm_cmpeq_epi8(a, zero));
        const int zeroBytesB = _mm_movemask_epi8(_mm_cmpeq_epi8(b, zero));
        litBlack += ((zeroBytesA >> 6) & 0xf) == 0xf;
        litBlack += ((zeroBytesB >> 12) & 0xf) == 0xf;

        // x0 y0 x1 y1 as 32-bit lanes, and the segments' differences.
        const __m128i xy1 = _mm_srli_si128(_mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 2, 2, 1)), 8);
        const __m128i xy = _mm_unpacklo_epi32(a, xy1);
        const __m128i current = _mm_srai_epi32(_mm_unpacklo_epi16(xy, xy), 16);
        const __m128i before
            = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(previous), _mm_castsi128_pd(current), 1));
        previous = current;
        const __m128i d = _mm_sub_epi32(current, before);
        const __m128d d0 = _mm_cvtepi32_pd(d);
        const __m128d d1 = _mm_cvtepi32_pd(_mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2)));
        const __m128d q0 = _mm_mul_pd(d0, d0);
        const __m128d q1 = _mm_mul_pd(d1, d1);
        const __m128d square = _mm_add_pd(_mm_unpacklo_pd(q0, q1), _mm_unpackhi_pd(q0, q1));
        longestSquare = _mm_max_pd(longestSquare, square);

        const int same = _mm_movemask_pd(_mm_cmpeq_pd(square, _mm_setzero_pd()));
        run = (same & 1) ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
        run = (same & 2) ? run + 1 : 1;
        longestRun = std::max(longestRun, run);

        const __m128i length = _mm_sub_epi64(
            _mm_castpd_si128(_mm_add_pd(_mm_mul_pd(_mm_sqrt_pd(square), scale), magic)), _mm_castpd_si128(magic));
        // 64-bit lanes of all ones for the lit points (32-bit lanes 0 and 3).
        const __m128i litMask = _mm_shuffle_epi32(litLanes, _MM_SHUFFLE(3, 3, 0, 0));
        path = _mm_add_epi64(path, length);
        litPath = _mm_add_epi64(litPath, _mm_and_si128(length, litMask));
        lit = _mm_sub_epi64(lit, litMask);
    }

    alignas(16) qint16 lanes[4][8];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), min);
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), max);
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes[2]), litMin);
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes[3]), litMax);
    alignas(16) qint64 sums[3][2];
    _mm_store_si128(reinterpret_cast<__m128i *>(sums[0]), path);
    _mm_store_si128(reinterpret_cast<__m128i *>(sums[1]), litPath);
    _mm_store_si128(reinterpret_cast<__m128i *>(sums[2]), lit);
    alignas(16) double squares[2];
    _mm_store_pd(squares, longestSquare);
    alignas(16) qint32 last[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(last), previous);

    Tally tally;
    for (int k = 0; k < 3; ++k) {
        tally.min[k] = std::min(lanes[0][k], lanes[0][k + 5]);
        tally.max[k] = std::max(lanes[1][k], lanes[1][k + 5]);
    }
    for (int k = 0; k < 2; ++k) {
        tally.litMin[k] = std::min(lanes[2][k], lanes[2][k + 5]);
        tally.litMax[k] = std::max(lanes[3][k], lanes[3][k + 5]);
    }
    tally.path = sums[0][0] + sums[0][1];
    tally.litPath = sums[1][0] + sums[1][1];
    tally.lit = int(sums[2][0] + sums[2][1]);
    tally.litBlack = litBlack;
    tally.longestSquare = std::max(squares[0], squares[1]);
    tally.run = run;
    tally.longestRun = longestRun;
    tally.previousX = last[2];
    tally.previousY = last[3];
    if (i < count) // an odd point at the end
        tally.add(points[i]);
    return tally.figures(count);
}
#endif

} // namespace

Figures analyzePortable(const FramePoint *points, int count)
{
    if (!points || count <= 0)
        return Figures();
    Tally tally = startTally(points);
    for (int i = 0; i < count; ++i)
        tally.add(points[i]);
    return tally.figures(count);
}

Figures analyze(const FramePoint *points, int count)
{
#if defined(__SSE2__)
    if (!points || count <= 0)
        return Figures();
    return analyzeSse2(points, count);
#else
    return analyzePortable(points, count);
#endif
}

std::vector<Figures> analyzeAll(const QList<Frame> &frames, const std::atomic<bool> *cancel, int threads)
{
    const int count = int(frames.size());
    std::vector<Figures> result(static_cast<size_t>(count));

    // Frames that share their points (an animation shows the same picture
    // many times) are worked out once: `own` lists the first frame of each
    // set of points, `same[i]` the frame whose figures frame i takes.
    std::vector<int> own;
    std::vector<int> same(static_cast<size_t>(count));
    own.reserve(static_cast<size_t>(count));
    std::unordered_map<const FramePoint *, int> first;
    qint64 points = 0;
    for (int i = 0; i < count; ++i) {
        const Frame &frame = frames.at(i);
        same[size_t(i)] = i;
        if (frame.pointCount() > 0) {
            const auto known = first.emplace(frame.constData(), i);
            if (!known.second && frames.at(known.first->second).pointCount() == frame.pointCount()) {
                same[size_t(i)] = known.first->second;
                continue;
            }
        }
        own.push_back(i);
        points += frame.pointCount();
    }

    std::atomic<bool> stopped{false};
    // The frames own[from] to own[to - 1], into their places in result.
    auto work = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            result[size_t(own[k])] = analyze(frames.at(own[k]));
        }
    };
    threads = int(std::clamp<qint64>(std::min<qint64>(threads, points / MinPointsPerThread), 1,
                                     std::max<qint64>(qint64(own.size()), 1)));
    if (threads == 1) {
        work(0, own.size());
    } else {
        // Runs of frames with about the same number of points each.
        std::vector<std::thread> helpers;
        size_t from = 0;
        qint64 done = 0;
        for (int t = 0; t < threads; ++t) {
            const qint64 until = points * (t + 1) / threads;
            size_t to = from;
            while (to < own.size() && (done < until || t == threads - 1))
                done += frames.at(own[to++]).pointCount();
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
        return std::vector<Figures>();
    for (int i = 0; i < count; ++i) {
        if (same[size_t(i)] != i)
            result[size_t(i)] = result[size_t(same[size_t(i)])];
    }
    return result;
}

double lightSpread(const Figures &figures)
{
    if (figures.lit == 0)
        return 0.0;
    return double(figures.points) * std::max(double(figures.litPath) / figures.lit, MinMeanLitLength);
}

double typicalLightSpread(const QList<Frame> &frames)
{
    const qsizetype count = frames.size();
    const qsizetype samples = std::min<qsizetype>(count, SpreadSamples);
    std::vector<double> spreads;
    spreads.reserve(size_t(samples));
    for (qsizetype i = 0; i < samples; ++i) {
        const qsizetype index = samples > 1 ? i * (count - 1) / (samples - 1) : 0;
        const double spread = lightSpread(analyze(frames.at(index)));
        if (spread > 0)
            spreads.push_back(spread);
    }
    if (spreads.empty())
        return 0.0;
    const auto middle = spreads.begin() + ptrdiff_t(spreads.size() / 2);
    std::nth_element(spreads.begin(), middle, spreads.end());
    return *middle;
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
    LineWriter writer;
    writer.fixed(scanMicroseconds(points, scanRate), 3);
    QByteArray text;
    writer.appendTo(text);
    return text;
}

QByteArray refreshHzText(int points, int scanRate)
{
    if (points <= 0)
        return QByteArrayLiteral("-");
    LineWriter writer;
    writer.fixed(refreshDeciHertz(points, scanRate), 1);
    QByteArray text;
    writer.appendTo(text);
    return text;
}

QByteArray warningCodes(unsigned warnings)
{
    LineWriter writer;
    writeWarningCodes(writer, warnings);
    QByteArray text;
    writer.appendTo(text);
    return text;
}

QByteArray headerLine()
{
    return QByteArrayLiteral("frame\tpoints\tlit\tblanked\tlit_black\tmin_x\tmax_x\tmin_y\tmax_y\tmin_z\tmax_z\t"
                             "lit_path\tblanked_path\tlongest_move\tlongest_dwell\tscan_ms\trefresh_hz\twarnings\n");
}

void appendLine(QByteArray &out, int frameNumber, const Figures &f, int scanRate)
{
    LineWriter writer;
    auto number = [&writer](qint64 value) {
        writer.number(value);
        writer.put('\t');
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
        writer.text("-\t-\t-\t-\t-\t-\t");
    }
    number(f.litPath);
    number(f.blankedPath);
    number(f.longestMove);
    number(f.longestDwell);
    writer.fixed(scanMicroseconds(f.points, scanRate), 3);
    writer.put('\t');
    if (f.points > 0)
        writer.fixed(refreshDeciHertz(f.points, scanRate), 1);
    else
        writer.put('-');
    writer.put('\t');
    writeWarningCodes(writer, warnings(f, scanRate));
    writer.put('\n');
    writer.appendTo(out);
}

QByteArray line(int frameNumber, const Figures &figures, int scanRate)
{
    QByteArray text;
    appendLine(text, frameNumber, figures, scanRate);
    return text;
}

} // namespace FrameStats
