// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Thumbnails: loads that end after the first frame with a lit point, the
// picture drawn, and --thumbnail through the real program.
#include "app/thumbnail.h"
#include "model/framedocument.h"
#include "support/controllerwriter.h"
#include "support/framebuilding.h"
#include "support/ildawriter.h"
#include "support/programrun.h"
#include "support/testfiles.h"
#include "ui/infowindow.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace FrameBuilding;

namespace {

// Status byte given to every point of a blanked ILDA frame; lit frames pass 0 instead.
constexpr quint8 IldaBlanked = 0x40;
// Status byte given to blanked controller-format points; lit points pass 4 instead.
constexpr quint8 ControllerBlanked = 0x40;

// An ILDA frame of n points, all blanked or all lit.
QByteArray ildaFrame(int n, bool blanked)
{
    // The first header argument picks the section format: 0 here, matching the point3 records that
    // follow, as 2 goes with a colour table and 4 with true-colour points further down.
    QByteArray bytes = Ilda::header(0, quint16(n));
    // Point i sits at (i*1000, -i*1000), so the points of a frame are distinct and lie on one
    // diagonal; n stays small in these tests, well inside qint16.
    for (int i = 0; i < n; ++i)
        bytes += Ilda::point3(qint16(i * 1000), qint16(-i * 1000), 0, blanked ? IldaBlanked : 0, 1);
    return bytes;
}

// A catalog picture of n points, all blanked or all lit.
QByteArray catalogPicture(const QByteArray &name, int n, bool blanked)
{
    // Same points as ildaFrame but along the x axis, each record named so an animation can refer
    // to it.
    QByteArray bytes = Controller::pictureRecord(name, quint16(n));
    for (int i = 0; i < n; ++i)
        bytes += Controller::point(qint16(i * 1000), 0, 0, blanked ? ControllerBlanked : 4);
    return bytes;
}

QByteArray pictureFile(int n, bool blanked)
{
    QByteArray points;
    for (int i = 0; i < n; ++i)
        points += Controller::point(qint16(i * 1000), 0, 0, blanked ? ControllerBlanked : 4);
    return Controller::picture(quint16(n), points);
}

// A thumbnail's picture as an image, for the comparisons below.
QImage toImage(const Thumbnail::Picture &picture)
{
    // The QImage built on the picture's buffer does not own it, so copy() detaches the data before
    // the temporary Picture from rendered() is destroyed; rows are read as size pixels of 32 bits
    // each.
    return QImage(reinterpret_cast<const uchar *>(picture.pixels.data()), picture.size, picture.size,
                  QImage::Format_RGB32)
        .copy();
}

// Renders in process, with no program run, giving the reference that the program's PNG output is
// compared against.
QImage rendered(const Frame &frame, int size)
{
    return toImage(Thumbnail::render(frame, size));
}

// Counts every pixel whose red, green or blue is non-zero, alpha masked off, so even a faint
// smoothed edge pixel counts as lit.
int litPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) != 0;
    return count;
}

} // namespace

// Qt Test fixture: each private slot is one test, and each *_data slot feeds rows to the slot of
// the same name without the suffix.
class TestThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loadStopsAfterFirstLitFrame_data();
    void loadStopsAfterFirstLitFrame();

    void picture_data();
    void picture();
    void sizesAndEmptyFrame();
    void agreesWithFrontView_data();
    void agreesWithFrontView();
    void linesCoverTheirArea_data();
    void linesCoverTheirArea();
    void pngKeepsEveryPixel_data();
    void pngKeepsEveryPixel();
    void requestsServedWithoutTheWindowsLibraries_data();
    void requestsServedWithoutTheWindowsLibraries();

    void programWritesThumbnail();
    void programStopsAtFirstLitFrame();
    void programFailures_data();
    void programFailures();
    void leavesTemporaryFolderEmpty();
    void loadsNoGraphicalLibrary();
    void programWithoutItsModule();
    void thumbnailerFailures_data();
    void thumbnailerFailures();

private:
    // Writes bytes under a name relative to the test folder and returns the full path, creating
    // subfolders such as C.catl as needed.
    QString write(const QString &name, const QByteArray &bytes) { return files->write(name, bytes); }

    // Replaced in init(), so no row sees files left over from an earlier one.
    std::unique_ptr<TestFiles> files;
};

void TestThumbnail::init()
{
    // Qt Test calls init() before every test function and before each data row, so every row gets
    // a fresh TestFiles.
    files = std::make_unique<TestFiles>();
}

// Each file: a frame without lit points, one with, a third, then bytes the
// reader rejects. A load that stops at the first lit frame never meets them.
void TestThumbnail::loadStopsAfterFirstLitFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The three formats report a different number of rows for the same stopped load, so the
    // expected count comes with each row.
    QTest::addColumn<int>("rows"); // rows of the stopped load
    QTest::addColumn<QString>("fullLoadMessage");

    // Three blanked points, a format-2 colour table, a lit frame of two and a second lit frame,
    // then a header promising 5 points followed by only one point: the full load fails on that
    // last section.
    QTest::newRow("ILDA") << "show.ild"
                          << ildaFrame(3, true) + Ilda::header(2, 1) + Ilda::colour(1, 2, 3) + ildaFrame(2, false)
            + ildaFrame(2, false) + Ilda::header(0, 5) + Ilda::point3(0, 0, 0, 0, 0)
                          << 3 << "Invalid data section (Format 0)!";
    // The header and group announce four pictures: dark, lit, more, then a "cut" record promising
    // 9 points with none after it.
    QTest::newRow("catalog") << "show.ccat"
                             << Controller::catalogHeader(4, 1) + Controller::groupRecord(4)
            + catalogPicture("dark", 3, true) + catalogPicture("lit", 2, false) + catalogPicture("more", 2, false)
            + Controller::pictureRecord("cut", 9)
                             << 2 << "Unknown file format!";
    // Four references to pictures in C.catl; the last names missing.pic, which is never written,
    // so the full load stops with Cannot open.
    QTest::newRow("animation") << "Main.ani"
                               << Controller::animationHead(4) + Controller::reference("C", "dark")
            + Controller::reference("C", "lit") + Controller::reference("C", "lit")
            + Controller::reference("C", "missing") + Controller::trailer()
                               << 2 << "Cannot open '%1'!";
}

void TestThumbnail::loadStopsAfterFirstLitFrame()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QString, fullLoadMessage);
    // The animation's references resolve to these files, one frame without lit points and one
    // with.
    write(QStringLiteral("C.catl/dark.pic"), pictureFile(3, true));
    write(QStringLiteral("C.catl/lit.pic"), pictureFile(2, false));
    const QString path = write(name, bytes);

    FrameDocument document;
    InfoWindow info;
    // Only the animation row has %1; the loader names the missing picture by its resolved path, so
    // the expected text is built from the canonical folder path too.
    if (fullLoadMessage.contains(QLatin1String("%1")))
        fullLoadMessage
            = fullLoadMessage.arg(QDir(files->path()).canonicalPath() + QStringLiteral("/C.catl/missing.pic"));
    // The load with no condition set must fail, which proves the trailing bytes really are
    // unreadable and that the stopped load below never reaches them.
    QCOMPARE(loadReportingMessage(document, path, info), fullLoadMessage);

    // With hasLitPoint as the stop condition, the load ends after the first frame for which it
    // returns true.
    document.setLoadStop(Thumbnail::hasLitPoint);
    QCOMPARE(loadReportingMessage(document, path, info), QString());
    // Two frames: the dark one and the first lit one. The ILDA colour table is not counted as a
    // frame, and the third frame is never read.
    QCOMPARE(document.frameCount(), 2);
    QVERIFY(!Thumbnail::hasLitPoint(document.frames().at(0)));
    QVERIFY(Thumbnail::hasLitPoint(document.frames().at(1)));
    QCOMPARE(info.rowCount(), rows);

    // Without the condition the whole file is read again.
    document.setLoadStop({});
    // The same document and info window are reused; an empty condition turns stopping off, so the
    // bad bytes are reached again and a message comes back.
    QVERIFY(!loadReportingMessage(document, path, info).isEmpty());
}

void TestThumbnail::picture_data()
{
    QTest::addColumn<Frame>("frame");
    // litAt must show the row's colour; blackAt must stay exactly black.
    QTest::addColumn<QPoint>("litAt");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QPoint>("blackAt");

    // 101 pixels, as the Front view of that size: laser 0 falls in the middle
    // of pixel 50, the extremes in the pixels two within the edges.
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    // At 101 pixels a line is one pixel wide, so (50, 45), five rows above the line, gets nothing
    // of it.
    QTest::newRow("line across the middle")
        << makeFrame({lit(-32768, 0, red), lit(32767, 0, red)}) << QPoint(50, 50) << red << QPoint(50, 45);
    // y = 32767 maps to row 2, the first row inside the two-pixel margin; the corner (0, 0) lies
    // outside the drawn square.
    QTest::newRow("whole range") << makeFrame({lit(-32768, 32767, red), lit(32767, 32767, red)}) << QPoint(2, 2) << red
                                 << QPoint(0, 0);
    // Laser y grows upward: y 20000 maps to about row 2 + (32767 - 20000) * 96 / 65535, roughly
    // 20.7, and y 32767 to row 2, so row 10 lies on the segment while row 90 lies in the negative
    // half.
    QTest::newRow("y up") << makeFrame({lit(0, 20000, green), lit(0, 32767, green)}) << QPoint(50, 10) << green
                          << QPoint(50, 90);
    // (20, 50) lies in the left half, nearer the green start, yet must be red: a segment is drawn
    // wholly in its end point's colour, with no blend along it.
    QTest::newRow("a segment takes the colour of its end")
        << makeFrame({lit(-32768, 0, green), lit(32767, 0, red)}) << QPoint(20, 50) << red << QPoint(20, 40);
    // x from -20000 to 0 covers pixels from about 20.7 to 50, so (40, 50) is lit; (50, 70) lies on
    // the blanked move from (0, 0) down to (0, -32768) and stays black.
    QTest::newRow("blanked moves stay dark")
        << makeFrame({lit(-20000, 0, red), lit(0, 0, red), blank(0, -32768), lit(0, -30000, red)}) << QPoint(40, 50)
        << red << QPoint(50, 70);
    // A lit point with no lit segment ending at it still shows as a dot, and the blanked move
    // after it to (70, 50) draws nothing.
    QTest::newRow("lit first point, then a blanked move: a dot")
        << makeFrame({lit(0, 0, green), blank(30000, 0)}) << QPoint(50, 50) << green << QPoint(70, 50);
    // The lit point repeats the blanked point before it, so its segment has no length and is drawn
    // as a dot.
    QTest::newRow("segment of no length: a dot")
        << makeFrame({blank(0, 0), lit(0, 0, green), blank(30000, 0)}) << QPoint(50, 50) << green << QPoint(70, 50);
    // A single lit point also gives a dot, small enough that (40, 50), ten pixels away, stays
    // black.
    QTest::newRow("lit first point") << makeFrame({lit(0, 0, green)}) << QPoint(50, 50) << green << QPoint(40, 50);
}

void TestThumbnail::picture()
{
    QFETCH(Frame, frame);
    QFETCH(QPoint, litAt);
    QFETCH(QRgb, colour);
    QFETCH(QPoint, blackAt);
    // 101 pixels, the size for which the row comments above give their pixel positions.
    const QImage image = rendered(frame, 101);
    QCOMPARE(image.size(), QSize(101, 101));
    // Smoothed edges may dim a line a little; its hue stays.
    const QRgb at = image.pixel(litAt);
    // Smoothing may lower a lit channel to three quarters of the row colour but never above it,
    // and blue, absent from every colour here, must stay 0; on failure the pixel is printed in
    // hex.
    QVERIFY2(qRed(at) >= qRed(colour) * 3 / 4 && qGreen(at) >= qGreen(colour) * 3 / 4 && qRed(at) <= qRed(colour)
                 && qGreen(at) <= qGreen(colour) && qBlue(at) == 0,
             qPrintable(QStringLiteral("%1").arg(at, 8, 16)));
    // Exact black: a line's smoothing must not reach this pixel.
    QCOMPARE(image.pixel(blackAt), qRgb(0, 0, 0));
}

void TestThumbnail::sizesAndEmptyFrame()
{
    // A diagonal from near one corner to near the other, in white so any channel counts.
    const Frame line = makeFrame({lit(-30000, -30000, qRgb(255, 255, 255)), lit(30000, 30000, qRgb(255, 255, 255))});
    // Sizes from the smallest to large: for size 1, 1 * 9 / 10 is 0 in integers, so only the image
    // size is checked there.
    for (int size : {1, 16, 128, 256, 1024}) {
        const QImage image = rendered(line, size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(litPixels(image) >= size * 9 / 10);
    }
    // Large thumbnails draw wider lines, so the picture reads alike.
    QVERIFY(litPixels(rendered(line, 1024)) > 3 * 1024);
    // A size above MaxSize is clamped to it, not refused.
    QCOMPARE(rendered(line, 100000).size(), QSize(Thumbnail::MaxSize, Thumbnail::MaxSize));
    // An empty frame and a frame with only blanked points both leave every pixel black.
    QCOMPARE(litPixels(rendered(Frame(), 64)), 0);
    QCOMPARE(litPixels(rendered(makeFrame({blank(0, 0), blank(100, 100)}), 64)), 0);
}

void TestThumbnail::agreesWithFrontView_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<int>("size");

    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // A blanked start, then four lit edges each in its own colour, so a segment drawn in the wrong
    // colour shows in the channel check.
    const Frame square = makeFrame({blank(-30000, -30000), lit(30000, -30000, red), lit(30000, 30000, green),
                                    lit(-30000, 30000, blue), lit(-30000, -30000, qRgb(255, 255, 0))});
    // Lines along the outermost coordinates: top and right lit, a blanked move to the bottom-left
    // corner, then the left edge lit, so the bottom edge stays dark.
    const Frame edges = makeFrame({blank(-32768, 32767), lit(32767, 32767, red), lit(32767, -32768, green),
                                   blank(-32768, -32768), lit(-32768, 32767, blue)});
    // Three separate lines at different slopes, joined by blanked moves that neither picture
    // draws.
    const Frame slopes = makeFrame({blank(-31000, -29000), lit(29000, 31000, red), blank(-5000, 31000),
                                    lit(3000, -31000, green), blank(-31000, 9000), lit(31000, 2000, blue)});
    // An odd size and two powers of two, so rounding of the pixel mapping is tried both ways.
    for (int size : {64, 101, 256}) {
        QTest::addRow("square, %d pixels", size) << square << size;
        QTest::addRow("the edges of laser space, %d pixels", size) << edges << size;
        QTest::addRow("slopes, %d pixels", size) << slopes << size;
    }
}

// The thumbnail shows what the Front view of its size shows at zoom 1 with
// neither title nor border (whose two pixels are left out here), blanked
// moves nor dots: the same pixels lit in the same colours, within the
// smoothing of its lines (one pixel).
void TestThumbnail::agreesWithFrontView()
{
    QFETCH(Frame, frame);
    QFETCH(int, size);
    const QImage thumbnail = rendered(frame, size);
    std::vector<QPoint> pixels;
    // paintViewImage takes each point's pixel already worked out, so they come from the Front view
    // mapping at the default ViewState and this size.
    for (int i = 0; i < frame.pointCount(); ++i)
        pixels.push_back(ViewGeometry::pixelOf(ViewFront, ViewState(), frame.point(i), QSize(size, size)));
    QImage view(size, size, QImage::Format_RGB32);
    ViewPaintOptions options;
    options.showBlankedLines = false;
    options.showDots = false;
    // An empty font and title give no title, matching the thumbnail, which draws no text.
    ViewRenderer::paintViewImage(view, QFont(), QString(), frame, pixels.data(), options);

    // The channels a colour lights.
    const auto channels = [](QRgb colour) {
        return int(qRed(colour) > 0) | int(qGreen(colour) > 0) << 1 | int(qBlue(colour) > 0) << 2;
    };
    // A pixel within one of (x, y) in image lit in a channel of colour (where
    // lines of two colours meet, the smoothed one mixes them).
    const auto litNear = [&](const QImage &image, int x, int y, QRgb colour) {
        for (int ny = y - 1; ny <= y + 1; ++ny) {
            for (int nx = x - 1; nx <= x + 1; ++nx) {
                // Neighbours beyond the image are skipped, so pixels at the edge are checked
                // against the ones that exist.
                if (nx >= 0 && ny >= 0 && nx < size && ny < size && (channels(image.pixel(nx, ny)) & channels(colour)))
                    return true;
            }
        }
        return false;
    };
    int viewLit = 0;
    // The two outer pixels on each side are the view's border and are left out, as the comment
    // above the function says.
    for (int y = 2; y < size - 2; ++y) {
        for (int x = 2; x < size - 2; ++x) {
            const QRgb shown = view.pixel(x, y);
            if (channels(shown)) {
                ++viewLit;
                // Each lit view pixel needs a thumbnail pixel lit in one of its channels within
                // one pixel.
                QVERIFY2(litNear(thumbnail, x, y, shown),
                         qPrintable(QStringLiteral("the view lights (%1, %2), the thumbnail not").arg(x).arg(y)));
            }
            // Pixels the thumbnail's lines cover at least half.
            const QRgb drawn = thumbnail.pixel(x, y);
            // Checked the other way too, but only for pixels at half strength or more, since the
            // thumbnail's faint smoothed fringe has no counterpart in the view.
            if (std::max({qRed(drawn), qGreen(drawn), qBlue(drawn)}) >= 128)
                QVERIFY2(litNear(view, x, y, drawn),
                         qPrintable(QStringLiteral("the thumbnail lights (%1, %2), the view not").arg(x).arg(y)));
        }
    }
    // More lit view pixels than the side length, so neither check passes just because the view
    // drew nothing.
    QVERIFY(viewLit > size);
    // Nothing beyond the view's square.
    for (int i = 0; i < size; ++i) {
        // The two outermost rows and columns on every side, where the view has its border, must
        // stay black in the thumbnail.
        for (const QPoint p : {QPoint(i, 0), QPoint(i, 1), QPoint(0, i), QPoint(1, i), QPoint(i, size - 1),
                               QPoint(i, size - 2), QPoint(size - 1, i), QPoint(size - 2, i)})
            QCOMPARE(thumbnail.pixel(p), qRgb(0, 0, 0));
    }
}

void TestThumbnail::linesCoverTheirArea_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("degrees");

    for (int size : {256, 1024}) {
        // Both axes, the diagonals and slopes between them, including ones past 90 degrees whose
        // dx is negative.
        for (int degrees : {0, 10, 30, 45, 60, 80, 90, 135, 170}) {
            QTest::addRow("%d pixels, %d degrees", size, degrees) << size << degrees;
        }
    }
}

// A smoothed line lights as much as its area, whatever its slope: no pixel
// across it is missed, none counted twice.
void TestThumbnail::linesCoverTheirArea()
{
    QFETCH(int, size);
    QFETCH(int, degrees);
    const double radians = qDegreesToRadians(double(degrees));
    // Endpoints are placed symmetrically about the centre, 24000 units from it: at 30 degrees dx
    // is about 20785 and dy 12000.
    const int dx = qRound(24000 * std::cos(radians));
    const int dy = qRound(24000 * std::sin(radians));
    const QImage image
        = rendered(makeFrame({lit(-dx, -dy, qRgb(255, 255, 255)), lit(dx, dy, qRgb(255, 255, 255))}), size);
    double lit = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            lit += qRed(image.pixel(x, y)) / 255.0;

    // Lines are one pixel wide up to 256 pixels and size / 256 wide above: 4 at 1024.
    const double width = std::max(1.0, size / 256.0);
    // The full laser span of 65535 units is taken to cover size - width pixels: at 256, 48000
    // units give about 48000 * 255 / 65535, roughly 186.8 pixels.
    const double length = std::hypot(2.0 * dx, 2.0 * dy) * (size - width) / 65535;
    // A rectangle plus two round half-caps whose area adds up to pi * w * w / 4: at 256 that gives
    // about 186.8 + 0.8, roughly 187.6.
    const double area = length * width + M_PI * width * width / 4;
    // Within 2% of that area at every slope: no pixel across the line is missed or counted twice.
    QVERIFY2(std::abs(lit - area) < area * 0.02,
             qPrintable(QStringLiteral("%1 lit for an area of %2").arg(lit).arg(area)));
}

void TestThumbnail::pngKeepsEveryPixel_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("noise");

    QTest::newRow("one pixel") << 1 << false;
    QTest::newRow("a drawn frame") << 200 << false;
    // Random pixels do not compress: the output is at its largest.
    QTest::newRow("noise") << 300 << true;
    QTest::newRow("noise, one pixel") << 1 << true;
}

void TestThumbnail::pngKeepsEveryPixel()
{
    QFETCH(int, size);
    QFETCH(bool, noise);
    // Channel values such as 1, 3, 9 and 128 make a swapped or rounded channel show up in the
    // exact comparison below.
    Thumbnail::Picture picture
        = Thumbnail::render(makeFrame({lit(-30000, -30000, qRgb(255, 128, 1)), lit(30000, 20000, qRgb(3, 200, 255)),
                                       lit(0, 30000, qRgb(9, 9, 9))}),
                            size);
    if (noise) {
        // A fixed seed gives the same noise on every run.
        quint32 state = 12345;
        for (quint32 &pixel : picture.pixels) {
            // A linear congruential step; its top 24 bits become the RGB value, and alpha is set
            // opaque so the pixels compare as RGB32.
            state = state * 1664525u + 1013904223u;
            pixel = 0xff000000 | (state >> 8);
        }
    }
    const QByteArray png = Thumbnail::encodePng(picture);
    // The standard eight-byte PNG signature.
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage decoded = QImage::fromData(png, "PNG");
    QCOMPARE(decoded.size(), QSize(size, size));
    // After decoding, the pixels must equal the picture exactly: the encoding loses nothing, even
    // for noise.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), toImage(picture));
}

void TestThumbnail::requestsServedWithoutTheWindowsLibraries_data()
{
    QTest::addColumn<QStringList>("arguments");
    // served says whether requestIn returns a request at all; size and file are checked only when
    // it does.
    QTest::addColumn<bool>("served");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("file");

    QTest::newRow("as file managers ask")
        << QStringList{"--thumbnail", "-s", "128", "in.ild", "out.png"} << true << 128 << "in.ild";
    QTest::newRow("options after the files")
        << QStringList{"in.ild", "out.png", "-s", "64", "--thumbnail"} << true << 64 << "in.ild";
    QTest::newRow("default size") << QStringList{"--thumbnail", "in.ild", "out.png"} << true << 256 << "in.ild";
    // When -s is given twice the later value counts, and both ends of the range, 1 and 4096, are
    // accepted.
    QTest::newRow("size 1 and 4096") << QStringList{"--thumbnail", "-s", "1", "-s", "4096", "in.ild", "out.png"} << true
                                     << 4096 << "in.ild";
    // "--" ends the options, so "-s.ild" after it is taken as the input file.
    QTest::newRow("a file named like an option")
        << QStringList{"--thumbnail", "-s", "32", "--", "-s.ild", "out.png"} << true << 32 << "-s.ild";
    // With the thumbnailer's name first, -s and two files are served without --thumbnail.
    QTest::newRow("the thumbnailer's own form")
        << QStringList{"-s", "32", "in.ild", "out.png"} << true << 32 << "in.ild";
    // Refused, with the reason.
    QTest::newRow("size 0") << QStringList{"--thumbnail", "-s", "0", "in.ild", "out.png"} << false << 0 << QString();
    QTest::newRow("size 4097") << QStringList{"--thumbnail", "-s", "4097", "in.ild", "out.png"} << false << 0
                               << QString();
    QTest::newRow("one file") << QStringList{"--thumbnail", "in.ild"} << false << 0 << QString();
    QTest::newRow("another option") << QStringList{"--thumbnail", "--info", "in.ild", "out.png"} << false << 0
                                    << QString();
    QTest::newRow("help") << QStringList{"--thumbnail", "-h", "in.ild", "out.png"} << false << 0 << QString();
    QTest::newRow("a value for --thumbnail")
        << QStringList{"--thumbnail=1", "in.ild", "out.png"} << false << 0 << QString();
}

void TestThumbnail::requestsServedWithoutTheWindowsLibraries()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, served);
    QFETCH(int, size);
    QFETCH(QString, file);
    const std::optional<Thumbnail::Request> request
        = Thumbnail::requestIn(QStringList{QStringLiteral("quorvane-thumbnailer")} + arguments);
    QCOMPARE(request.has_value(), served);
    if (served) {
        QCOMPARE(request->size, size);
        QCOMPARE(request->fileName, file);
        QCOMPARE(request->outputFile, QStringLiteral("out.png"));
    }
}

void TestThumbnail::programWritesThumbnail()
{
    const Frame first = makeFrame({lit(-20000, 0, qRgb(255, 0, 0)), lit(20000, 10000, qRgb(0, 0, 255))});
    // A dark frame first, then a format-4 section of two true-colour points copied from first, so
    // the colours in the file equal the reference frame's.
    QByteArray bytes = ildaFrame(2, true) + Ilda::header(4, 2);
    for (int i = 0; i < 2; ++i) {
        const FramePoint p = first.point(i);
        bytes += Ilda::truePoint3(p.x, p.y, 0, 0, p.red, p.green, p.blue);
    }
    // A lit frame of five points follows, which must not show in the thumbnail.
    const QString path = write(QStringLiteral("two.ild"), bytes + ildaFrame(5, false) + Ilda::eofHeader());
    const QString out = files->path(QStringLiteral("two.png"));

    const ProgramRun run
        = runProgram({QStringLiteral("--thumbnail"), QStringLiteral("-s"), QStringLiteral("96"), path, out});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardError, QByteArray());
    QImage image(out);
    QCOMPARE(image.format() == QImage::Format_Invalid, false);
    // The PNG equals the in-process render of first alone at 96 pixels, so the five-point frame
    // after it was never drawn.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), rendered(first, 96));

    // The thumbnailer file managers start writes the same.
    const QString byThumbnailer = files->path(QStringLiteral("two-thumbnailer.png"));
    // The thumbnailer executable is given as the fourth argument; its output must match the same
    // reference.
    const ProgramRun thumbnailer = runProgram({QStringLiteral("-s"), QStringLiteral("96"), path, byThumbnailer}, {},
                                              false, QStringLiteral(QUORVANE_THUMBNAILER));
    QCOMPARE(thumbnailer.status, 0);
    QCOMPARE(thumbnailer.standardError, QByteArray());
    QCOMPARE(QImage(byThumbnailer).convertToFormat(QImage::Format_RGB32), rendered(first, 96));
}

void TestThumbnail::programStopsAtFirstLitFrame()
{
    // After the first lit frame the file breaks off in the middle of a
    // section: a full load fails, the thumbnail never reads that far.
    const QString path
        = write(QStringLiteral("cut.ild"), ildaFrame(2, false) + Ilda::header(0, 100) + Ilda::point3(0, 0, 0, 0, 0));
    const QString out = files->path(QStringLiteral("cut.png"));
    // --info reads the whole file and so ends with status 1.
    QCOMPARE(runProgram({QStringLiteral("--info"), path}).status, 1);
    const ProgramRun run
        = runProgram({QStringLiteral("--thumbnail"), QStringLiteral("-s"), QStringLiteral("32"), path, out});
    QCOMPARE(run.status, 0);
    QCOMPARE(QImage(out).size(), QSize(32, 32));
    QVERIFY(litPixels(QImage(out)) > 0);

    // A file without lit points reads to its end and gives a black image.
    const QString dark = write(QStringLiteral("dark.ild"), ildaFrame(3, true) + ildaFrame(2, true) + Ilda::eofHeader());
    QCOMPARE(runProgram({QStringLiteral("--thumbnail"), QStringLiteral("-s"), QStringLiteral("32"), dark, out}).status,
             0);
    QCOMPARE(QImage(out).size(), QSize(32, 32));
    QCOMPARE(litPixels(QImage(out)), 0);
}

void TestThumbnail::programFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // @IN@ becomes a readable file, @OUT@ an image path.
    const QString in = QStringLiteral("@IN@");
    const QString out = QStringLiteral("@OUT@");
    // @MISSING@ becomes a path in the test folder that is never written.
    QTest::newRow("missing file") << QStringList{"--thumbnail", "-s", "64", "@MISSING@", out} << "Cannot open '";
    // -s as the last argument leaves it without a value.
    QTest::newRow("no size value") << QStringList{"--thumbnail", in, out, "-s"} << "Missing value after '-s'";
    QTest::newRow("size 0") << QStringList{"--thumbnail", "-s", "0", in, out} << "Invalid thumbnail size: 0";
    QTest::newRow("size too large") << QStringList{"--thumbnail", "-s", "4097", in, out}
                                    << "Invalid thumbnail size: 4097";
    QTest::newRow("size not a number") << QStringList{"--thumbnail", "-s", "big", in, out}
                                       << "Invalid thumbnail size: big";
    // --thumbnail needs exactly two files, so one file or three fail with the same message.
    QTest::newRow("no output") << QStringList{"--thumbnail", "-s", "64", in} << "--thumbnail needs a file";
    QTest::newRow("three files") << QStringList{"--thumbnail", "-s", "64", in, out, out} << "--thumbnail needs a file";
    // Without --thumbnail the main program refuses -s.
    QTest::newRow("-s alone") << QStringList{"-s", "64", in} << "-s goes only with --thumbnail.";
    QTest::newRow("with --info") << QStringList{"--thumbnail", "--info", "-s", "64", in, out}
                                 << "Use --thumbnail without";
    QTest::newRow("with render options") << QStringList{"--thumbnail", "-s", "64", "--frame", "2", in, out}
                                         << "--frame goes only with --render.";
    // @NODIR@ becomes a path inside folders that do not exist, so the PNG cannot be written.
    QTest::newRow("unwritable output") << QStringList{"--thumbnail", "-s", "64", in, "@NODIR@"} << "Cannot write '";
}

void TestThumbnail::programFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // A readable file with lit points, so each failure comes from the arguments or the output path
    // alone.
    const QString in = write(QStringLiteral("in.ild"), ildaFrame(2, false) + Ilda::eofHeader());
    const QString out = files->path(QStringLiteral("out.png"));
    arguments.replaceInStrings(QStringLiteral("@MISSING@"), files->path(QStringLiteral("missing.ild")));
    arguments.replaceInStrings(QStringLiteral("@NODIR@"), files->path(QStringLiteral("no/such/folder/out.png")));
    arguments.replaceInStrings(QStringLiteral("@IN@"), in);
    arguments.replaceInStrings(QStringLiteral("@OUT@"), out);
    // The third argument to runProgram is true only for the row without --thumbnail.
    const ProgramRun run = runProgram(arguments, {}, !arguments.contains(QStringLiteral("--thumbnail")));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.standardError.contains(message.toUtf8()), run.standardError.constData());
    // A failed run leaves no output file behind.
    QVERIFY(!QFile::exists(out));
}

// File managers run thumbnailers in a sandbox without the session's runtime
// folder or a font configuration, where the writable /tmp must be left empty.
void TestThumbnail::leavesTemporaryFolderEmpty()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without XDG_RUNTIME_DIR, and with TMPDIR set to a fresh folder, anything the run creates in
    // its temporary folder shows up there.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    // Fonts are never set up: a thumbnail has no text.
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), tmp.path() + QStringLiteral("/missing-fonts.conf"));
    const QString in = write(QStringLiteral("in.ild"), ildaFrame(2, false) + Ilda::eofHeader());
    const QString out = files->path(QStringLiteral("in.png"));
    const ProgramRun run = runProgram(
        {QStringLiteral("--thumbnail"), QStringLiteral("-s"), QStringLiteral("128"), in, out}, environment);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardError, QByteArray());
    QVERIFY(QFile::exists(out));
    // Hidden entries are listed too, so a dot file left in the temporary folder would also fail
    // the check.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // Removed so that the thumbnailer run below has to write the file itself.
    QVERIFY(QFile::remove(out));
    const ProgramRun thumbnailer = runProgram({QStringLiteral("-s"), QStringLiteral("128"), in, out}, environment,
                                              false, QStringLiteral(QUORVANE_THUMBNAILER));
    QCOMPARE(thumbnailer.status, 0);
    QCOMPARE(thumbnailer.standardError, QByteArray());
    QVERIFY(QFile::exists(out));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// The dynamic loader lists every library a run loads: the thumbnailer loads
// Qt's core alone; the program links Qt's graphical libraries itself and
// loads no module of its own for anything but video.
void TestThumbnail::loadsNoGraphicalLibrary()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LD_DEBUG=libs makes the glibc dynamic loader report each library it loads on standard error.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    const QString in = write(QStringLiteral("in.ild"), ildaFrame(2, false) + Ilda::eofHeader());
    const QString out = files->path(QStringLiteral("in.png"));
    const ProgramRun thumbnail = runProgram({QStringLiteral("-s"), QStringLiteral("64"), in, out}, environment, false,
                                            QStringLiteral(QUORVANE_THUMBNAILER));
    QCOMPARE(thumbnail.status, 0);
    // The positive check shows the loader listing works, so the absence checks that follow mean
    // something.
    QVERIFY(thumbnail.standardError.contains("libQt6Core.so"));
    QVERIFY2(!thumbnail.standardError.contains("libQt6Gui.so"), "a thumbnail loaded Qt's graphical library");
    QVERIFY(!thumbnail.standardError.contains("libquorvane_gui.so"));

    // The same file read by the main program with --info, under the same loader listing.
    const ProgramRun info = runProgram({QStringLiteral("--info"), in}, environment);
    QCOMPARE(info.status, 0);
    // No library whose name starts with libquorvane_ is loaded for --info.
    QVERIFY(!info.standardError.contains("libquorvane_"));
    QVERIFY(info.standardError.contains("libQt6Gui.so"));
}

// A copy of either executable alone, without anything beside it, does all
// it does: the thumbnailer and the program write the same thumbnail, and the
// program reads files.
void TestThumbnail::programWithoutItsModule()
{
    // alone/bin holds only the two copies, with nothing else beside them.
    QVERIFY(QDir().mkpath(files->path(QStringLiteral("alone/bin"))));
    const QString program = files->path(QStringLiteral("alone/bin/quorvane"));
    const QString thumbnailer = files->path(QStringLiteral("alone/bin/quorvane-thumbnailer"));
    // QUORVANE_BINARY and QUORVANE_THUMBNAILER give the paths of the executables the tests run.
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_BINARY), program));
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_THUMBNAILER), thumbnailer));
    const QString in = write(QStringLiteral("in.ild"), ildaFrame(2, false) + Ilda::eofHeader());
    const QString out = files->path(QStringLiteral("alone.png"));
    const QString expected = files->path(QStringLiteral("whole.png"));

    const ProgramRun thumbnail
        = runProgram({QStringLiteral("-s"), QStringLiteral("64"), in, out}, {}, false, thumbnailer);
    QCOMPARE(thumbnail.status, 0);
    // The copied program writes the expected image with --thumbnail at the same size.
    QCOMPARE(runProgram({QStringLiteral("--thumbnail"), QStringLiteral("-s"), QStringLiteral("64"), in, expected}, {},
                        false, program)
                 .status,
             0);
    // Both copies must write the same pixels.
    QCOMPARE(QImage(out), QImage(expected));

    const ProgramRun info = runProgram({QStringLiteral("--info"), in}, {}, false, program);
    QCOMPARE(info.status, 0);
    // The copy also reads a whole file: one frame of two points.
    QVERIFY(info.standardOutput.endsWith("1 frames, 2 points\n"));
}

void TestThumbnail::thumbnailerFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QStringList{"-s", "64", "@MISSING@", "@OUT@"} << "Cannot open '";
    // The thumbnailer's size message gives the allowed range.
    QTest::newRow("size 0") << QStringList{"-s", "0", "@IN@", "@OUT@"} << "Invalid thumbnail size: 0 (use 1 to 4096)";
    QTest::newRow("size not a number") << QStringList{"-s", "big", "@IN@", "@OUT@"} << "Invalid thumbnail size: big";
    // With one file the thumbnailer prints its usage line.
    QTest::newRow("no output") << QStringList{"-s", "64", "@IN@"}
                               << "quorvane-thumbnailer needs a file and an output image: "
                                  "quorvane-thumbnailer -s SIZE FILE OUT.png";
    // The thumbnailer accepts no --info and names the option without its dashes.
    QTest::newRow("another option") << QStringList{"--info", "-s", "64", "@IN@", "@OUT@"} << "Unknown option 'info'.";
    QTest::newRow("unwritable output") << QStringList{"-s", "64", "@IN@", "@NODIR@"} << "Cannot write '";
}

void TestThumbnail::thumbnailerFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString in = write(QStringLiteral("in.ild"), ildaFrame(2, false) + Ilda::eofHeader());
    const QString out = files->path(QStringLiteral("out.png"));
    arguments.replaceInStrings(QStringLiteral("@MISSING@"), files->path(QStringLiteral("missing.ild")));
    arguments.replaceInStrings(QStringLiteral("@NODIR@"), files->path(QStringLiteral("no/such/folder/out.png")));
    arguments.replaceInStrings(QStringLiteral("@IN@"), in);
    arguments.replaceInStrings(QStringLiteral("@OUT@"), out);
    // Same placeholders as programFailures, but run by the thumbnailer executable.
    const ProgramRun run = runProgram(arguments, {}, false, QStringLiteral(QUORVANE_THUMBNAILER));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.standardError.contains(message.toUtf8()), run.standardError.constData());
    QVERIFY(!QFile::exists(out));
}

// QTEST_MAIN supplies main(), which creates the Qt application object and runs every private slot;
// the moc include compiles Q_OBJECT for a class declared in this .cpp file.
QTEST_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
