// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/commandline.h"
#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/programrun.h"
#include "support/rendering.h"
#include "support/testfiles.h"
#include "ui/infowindow.h"
#include "views/viewgrid.h"
#include "views/viewstate.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace Ilda;

namespace {
constexpr quint8 Blanked = 0x40;

struct Run
{
    int status = -1;
    QByteArray standardError;
    QImage image;
};

int countColour(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}
} // namespace

// --render through the real program, without a display.
class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendersOneView();
    void rendersFrameAndView();
    void displayOptions();
    void gridOfFourViewsAsInTheProgram();
    void errors_data();
    void errors();

private:
    Run render(const QStringList &arguments, const QString &output);

    TestFiles files;
    QString show;
};

void TestRender::initTestCase()
{
    // Frame 1: a red line from the origin to the right, then a blanked move
    // up; frame 2: a vertical green line through the origin.
    show
        = files.write(QStringLiteral("show.ild"),
                      header(5, 3) + truePoint2(0, 0, Blanked, 0, 0, 0) + truePoint2(16384, 0, 0, 255, 0, 0)
                          + truePoint2(0, 16384, Blanked, 0, 0, 0) + header(5, 2)
                          + truePoint2(0, 16384, Blanked, 0, 0, 0) + truePoint2(0, -16384, 0, 0, 255, 0) + eofHeader());
}

Run TestRender::render(const QStringList &arguments, const QString &output)
{
    QFile::remove(output);
    const ProgramRun program = runProgram(arguments);
    Run run;
    run.status = program.status;
    run.standardError = program.standardError;
    if (run.status == -1)
        return run;
    run.image = QImage(output);
    if (!run.image.isNull())
        run.image = run.image.convertToFormat(QImage::Format_RGB32);
    return run;
}

void TestRender::rendersOneView()
{
    const QString out = files.path(QStringLiteral("front.png"));
    const Run run = render({"--render", show, "-o", out}, out);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.image.size(), QSize(650, 650));
    // 650 x 650: the origin at (325, 325), x 16384 at 486.
    QCOMPARE(run.image.pixel(400, 325), qRgb(255, 0, 0));
    QCOMPARE(run.image.pixel(0, 0), qRgb(60, 140, 240)); // the rendered view is the active one
    QCOMPARE(run.image.pixel(325, 327), qRgb(0, 0, 0));
    QCOMPARE(run.image.pixel(324, 326), qRgb(255, 0, 0)); // dot where the red line starts
}

void TestRender::rendersFrameAndView()
{
    const QString out = files.path(QStringLiteral("side.png"));
    const Run run = render({"--render", show, "-o", out, "--frame", "2", "--view", "side", "--size", "300x200"}, out);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.image.size(), QSize(300, 200));
    // offX 52, S 195: z 0 at x 150, y 0 at y 100.
    QCOMPARE(run.image.pixel(150, 100), qRgb(0, 255, 0));
    QCOMPARE(countColour(run.image, qRgb(255, 0, 0)), 0);
}

void TestRender::displayOptions()
{
    const QString out = files.path(QStringLiteral("options.png"));
    Run run = render({"--render", show, "-o", out}, out);
    QCOMPARE(countColour(run.image, qRgb(48, 48, 48)), 0); // blanked moves are off by default
    run = render({"--render", show, "-o", out, "--blanked"}, out);
    QVERIFY(countColour(run.image, qRgb(48, 48, 48)) > 100);
    run = render({"--render", show, "-o", out, "--no-dots"}, out);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.image.pixel(324, 326), qRgb(0, 0, 0));
    QCOMPARE(run.image.pixel(400, 325), qRgb(255, 0, 0));
}

// The grid is the window's: Top and Perspective above, Front (active) and
// Side below; the program's picture equals the one made in this process.
void TestRender::gridOfFourViewsAsInTheProgram()
{
    const QString out = files.path(QStringLiteral("all.png"));
    const Run run = render({"--render", show, "-o", out, "--view", "all", "--size", "650x500"}, out);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.image.size(), QSize(650, 500));
    QCOMPARE(run.image.pixel(0, 499), qRgb(60, 140, 240));
    QCOMPARE(run.image.pixel(0, 0), qRgb(192, 192, 192));
    QCOMPARE(run.image.pixel(649, 0), qRgb(192, 192, 192));
    QCOMPARE(run.image.pixel(649, 499), qRgb(192, 192, 192));

    InfoWindow infoWindow;
    FrameDocument &document = FrameDocument::instance();
    QCOMPARE(loadReportingMessage(document, show, infoWindow), QString());
    document.setShowBlankedLines(false);
    document.setShowDots(true);
    viewState() = ViewState();
    const QImage here = TestRendering::renderDocument(ViewRenderer::Layout::All, QSize(650, 500))
                            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(run.image, here);
    QVERIFY(countColour(here, qRgb(255, 0, 0)) > 150); // the red line in the views
}

void TestRender::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    const QString out = files.path(QStringLiteral("error.png"));
    const QString missing = files.path(QStringLiteral("missing.ild"));
    QTest::newRow("unreadable file") << QStringList{"--render", missing, "-o", out}
                                     << QString("Cannot open '%1'!\n").arg(missing).toUtf8();
    QTest::newRow("frame out of range") << QStringList{"--render", show, "-o", out, "--frame", "3"}
                                        << QByteArray("Frame 3 is out of range: the file has 2 frames.\n");
    QTest::newRow("frame 0") << QStringList{"--render", show, "-o", out, "--frame", "0"}
                             << QByteArray("Invalid frame number: 0\n");
    QTest::newRow("bad view") << QStringList{"--render", show, "-o", out, "--view", "back"}
                              << QByteArray("Unknown view: back (use front, side, top, perspective or all)\n");
    QTest::newRow("bad size") << QStringList{"--render", show, "-o", out, "--size", "640"}
                              << QByteArray("Invalid size: 640 (use WxH, each from 1 to 8192)\n");
    QTest::newRow("huge size") << QStringList{"--render", show, "-o", out, "--size", "100000x10"}
                               << QByteArray("Invalid size: 100000x10 (use WxH, each from 1 to 8192)\n");
    QTest::newRow("no output") << QStringList{"--render", show} << QByteArray("No output image given (-o OUT.png).\n");
    QTest::newRow("unwritable output") << QStringList{"--render", show, "-o",
                                                      files.path(QStringLiteral("no/such/dir/x.png"))}
                                       << QString("Cannot write '%1': No such file or directory\n")
                                              .arg(files.path(QStringLiteral("no/such/dir/x.png")))
                                              .toUtf8();
    QTest::newRow("with --info") << QStringList{"--render", show, "--info", "-o", out}
                                 << QByteArray("Use only one of --info, --dump and --render.\n");
    QTest::newRow("unknown option") << QStringList{"--render", show, "-o", out, "--zoom", "2"}
                                    << QByteArray("Quorvane: Unknown option 'zoom'.\n");
}

void TestRender::errors()
{
    QFETCH(QStringList, arguments);
    const QString out = files.path(QStringLiteral("error.png"));
    const Run run = render(arguments, out);
    QCOMPARE(run.status, 1);
    QTEST(run.standardError, "message");
    QVERIFY(!QFile::exists(out));
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
