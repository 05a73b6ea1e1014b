#include "model/framestats.h"

#include <algorithm>
#include <cmath>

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

} // namespace

Figures analyze(const FramePoint *points, int count)
{
    Figures f;
    if (!points || count <= 0)
        return f;
    f.points = count;

    int minX = points[0].x, maxX = minX;
    int minY = points[0].y, maxY = minY;
    int minZ = points[0].z, maxZ = minZ;
    int litMinX = 32767, litMaxX = -32768, litMinY = 32767, litMaxY = -32768;
    int lit = 0;
    int litBlack = 0;
    qint64 path[2] = {0, 0}; // [0] lit segments, [1] the others
    qint64 longestSquare = 0;
    int run = 1;
    int longestRun = 1;

    for (int i = 0; i < count; ++i) {
        const FramePoint &b = points[i];
        minX = std::min(minX, int(b.x));
        maxX = std::max(maxX, int(b.x));
        minY = std::min(minY, int(b.y));
        maxY = std::max(maxY, int(b.y));
        minZ = std::min(minZ, int(b.z));
        maxZ = std::max(maxZ, int(b.z));
        if (!b.blanked) {
            ++lit;
            if ((b.red | b.green | b.blue) == 0)
                ++litBlack;
            litMinX = std::min(litMinX, int(b.x));
            litMaxX = std::max(litMaxX, int(b.x));
            litMinY = std::min(litMinY, int(b.y));
            litMaxY = std::max(litMaxY, int(b.y));
        }
        if (i == 0)
            continue;
        const FramePoint &a = points[i - 1];
        const qint64 dx = int(b.x) - int(a.x);
        const qint64 dy = int(b.y) - int(a.y);
        const qint64 square = dx * dx + dy * dy;
        if (square == 0) {
            longestRun = std::max(longestRun, ++run);
            continue;
        }
        run = 1;
        longestSquare = std::max(longestSquare, square);
        path[b.blanked ? 1 : 0] += qint64(std::sqrt(double(square)) * Scale + 0.5);
    }

    f.lit = lit;
    f.litBlack = litBlack;
    f.minX = qint16(minX);
    f.maxX = qint16(maxX);
    f.minY = qint16(minY);
    f.maxY = qint16(maxY);
    f.minZ = qint16(minZ);
    f.maxZ = qint16(maxZ);
    f.litPath = roundFixed(path[0]);
    f.blankedPath = roundFixed(path[1]);
    // The square root of an integer is an integer or irrational: never a tie.
    f.longestMove = std::llround(std::sqrt(double(longestSquare)));
    f.longestDwell = longestRun;

    if (lit > 0 && litMaxX - litMinX <= StaticBeamBox && litMaxY - litMinY <= StaticBeamBox)
        f.fixedWarnings |= StaticBeam;
    if (longestSquare > qint64(LongJumpLength) * LongJumpLength)
        f.fixedWarnings |= LongJump;
    if (litBlack > 0)
        f.fixedWarnings |= LitBlack;
    return f;
}

std::vector<Figures> analyzeAll(const QList<Frame> &frames, const std::atomic<bool> *cancel)
{
    std::vector<Figures> result;
    result.reserve(size_t(frames.size()));
    for (const Frame &frame : frames) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            break;
        result.push_back(analyze(frame));
    }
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
