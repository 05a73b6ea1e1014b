#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

class BeamRenderer;
class Frame;
class IldaView;
class QFont;
class QPainter;

// What a view paints besides the frame's geometry.
struct ViewPaintOptions
{
    bool showBlankedLines = true;
    bool showDots = true;
    bool active = false; // the border marks the active view
    bool beamLook = false; // lit segments as light (see BeamRenderer)
    // The beam look while playing: earlier frames fade by the time between
    // paints, told by beamTime (milliseconds on any steady clock).
    bool beamPersistence = false;
    double beamTime = 0;
};

namespace ViewRenderer {

// The colours of the picture.
QRgb blankedColour();      // (48, 48, 48)
QRgb titleColour();        // (128, 128, 128)
QRgb activeBorderColour(); // (60, 140, 240)
QRgb borderColour();       // (192, 192, 192)

// Paints one view of the given size with the painter's font: black
// background, the title, the frame's blanked segments, lit segments, blanked
// dots, lit dots (in that order, each pass from the first point to the last),
// and the two-pixel border. pixels holds the pixel position of every point of
// frame. The painter must have no render hints.
//
// The pen is set only when the colour changes and consecutive lines of one
// colour go to the painter in one call, keeping the order, so the pixels are
// those of one pen change and one call per line and per dot.
void paintView(QPainter &painter, QSize size, const QString &title, const Frame &frame, const QPoint *pixels,
               const ViewPaintOptions &options);

// Paints the same picture as paintView into image (Format_RGB32; the view's
// size is the image's), with font for the title. Faster than paintView: most
// lines and dots are written straight into the image's memory, pixel for
// pixel as the painter draws them.
//
// With options.beamLook and a beam renderer, the lit segments are drawn by
// beam as light instead; the title and the blanked moves under it keep
// their pixels where the light is darker, and dots and border are drawn
// over it as without the beam look.
void paintViewImage(QImage &image, const QFont &font, const QString &title, const Frame &frame, const QPoint *pixels,
                    const ViewPaintOptions &options, BeamRenderer *beam = nullptr);

// The beam look of the views, for the whole process (off at start). Views
// and renderDocument read it when they paint; setting it repaints nothing.
bool beamLook();
void setBeamLook(bool on);

// The beam look's persistence in the views, for the whole process (off at
// start): while it is on, the light of earlier frames fades out over about
// 40 ms. The window turns it on when playing starts and off when it stops,
// and before each frame it shows advances the beam time by the time since
// the frame before, so every view (also one made while playing) fades by
// the time since its own last paint. Exports never fade.
bool beamPersistence();
void setBeamPersistence(bool on);
double beamTime();
void advanceBeamTime(double milliseconds);

// Which views renderDocument draws.
enum class Layout { Front, Side, Top, Perspective, All };

// Draws the document's current frame exactly as the window's views draw it,
// with the document's display options, the beam look and the current view
// state: one view of the given size, or the grid of all four (Top and
// Perspective above, Front and Side below, 3 pixels apart). Works without a
// display.
QImage renderDocument(Layout layout, QSize size);

// Draws frames one after another as renderDocument draws the current frame,
// keeping its views between frames (for exporting many frames). Each frame
// is painted by the views' own painting code, so a frame drawn here equals
// renderDocument of that frame pixel for pixel.
class FrameRenderer
{
public:
    FrameRenderer(Layout layout, QSize size);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    QSize size() const { return m_image.size(); }
    // frame as the views show it with options (each view marks itself
    // active from the view state); Format_RGB32, the renderer's size. The
    // image is shared with the renderer until the next call.
    QImage render(const Frame &frame, const ViewPaintOptions &options);

private:
    std::unique_ptr<QWidget> m_root;
    std::vector<IldaView *> m_views;
    QImage m_image;
};

} // namespace ViewRenderer
