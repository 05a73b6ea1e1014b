// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class BeamRenderer;
class Frame;
class QFont;
class QPainter;

// What a view paints besides the frame's geometry.
struct ViewPaintOptions
{
    bool showBlankedLines = true;
    bool showDots = true;
    bool active = false; // the border marks the active view
    // Device pixels per pixel of the view (paintViewImage only): the image
    // and the point pixels are in device pixels, lines stay one device pixel
    // wide, and the title, hint, dots and border keep their size on screen.
    qreal devicePixelRatio = 1.0;
    bool beamLook = false; // lit segments as light (see BeamRenderer)
    // The beam look while playing: earlier frames fade by the time between
    // paints, told by beamTime (milliseconds on any steady clock).
    bool beamPersistence = false;
    double beamTime = 0;
    // The beam look's exposure, one for the whole file: its light spread
    // (FrameDocument::lightSpread), 0 for each frame's own; and the
    // picture's pixels per laser unit (its zoom included), 0 for its
    // shorter side per 65536 units. The views set the second.
    double beamLightSpread = 0;
    double beamPixelsPerUnit = 0;
};

namespace ViewRenderer {

// The colours of the picture.
QRgb blankedColour();      // (48, 48, 48)
QRgb titleColour();        // (128, 128, 128)
QRgb activeBorderColour(); // (60, 140, 240)
QRgb borderColour();       // (192, 192, 192)

// The quiet hint a view shows for a frame whose points are all blanked while
// blanked moves are hidden, so that the view does not look broken.
QString blankedHint();
// True when frame has points, all of them blanked, and options hide blanked moves.
bool showsBlankedHint(const Frame &frame, const ViewPaintOptions &options);

// Paints one view of the given size with the painter's font: black
// background, the title, the frame's blanked segments, lit segments, blanked
// dots, lit dots (in that order, each pass from the first point to the last),
// the blanked hint when it applies, and the two-pixel border. pixels holds the pixel position of every point of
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

// The beam look as the window's views show it: on or off, and while playing
// the persistence that fades the light of earlier frames by the time between
// paints, told by time (milliseconds on any steady clock). Exports never fade.
struct BeamLook
{
    bool on = false;
    bool persistence = false;
    double time = 0;
};

// The title of view `kind` (ViewKind).
QString viewTitle(int kind);

} // namespace ViewRenderer
