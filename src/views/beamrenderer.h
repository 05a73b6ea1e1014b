// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <vector>

class Frame;

// How a picture in the beam look is exposed.
struct BeamExposure
{
    // The file's light spread (FrameStats::typicalLightSpread, laser
    // units); 0: the frame's own.
    double lightSpread = 0;
    // Pixels per laser unit of the picture, its zoom included; 0: the
    // picture's shorter side per 65536 units.
    double pixelsPerUnit = 0;
};

// The beam look: a frame's lit segments drawn as light, the way a projector
// shows them, instead of as lines.
//
// - Light adds up in linear light and goes through a soft tone curve to the
//   screen's sRGB, so overlapping beams are brighter than either alone.
// - Brightness follows the scanner: at a fixed scan rate the beam spends the
//   same time on every point of a frame of N points and passes over the
//   frame rate / N times a second, so a segment's light per pixel falls as
//   1 / (N x its length). Short moves and repeated points glow brightest,
//   and every point added to a frame dims the rest a little.
// - One exposure serves a whole file: the light is scaled to the file's
//   typical light spread (FrameStats::typicalLightSpread), not to each
//   frame's, so a part of a picture that stays never brightens when
//   something is added to the frame.
// - The beam's width and the glow's spread are parts of the picture, not
//   pixels: a picture twice as large, scaled down, looks the same. In small
//   pictures a beam narrower than a pixel dims the pixel instead.
// - With persistence on (while playing), the light of earlier frames fades
//   out over about 40 ms instead of vanishing at once; without it, every
//   picture holds the light of its own frame only.
//
// One renderer per view: it keeps its buffers, and the persistent light,
// between paints.
class BeamRenderer
{
public:
    // Time after which persistent light has faded to 5 %.
    static constexpr double PersistenceMs = 40.0;

    BeamRenderer();
    ~BeamRenderer();
    BeamRenderer(const BeamRenderer &) = delete;
    BeamRenderer &operator=(const BeamRenderer &) = delete;

    // Adds the light of the frame's lit segments to image (Format_RGB32, the
    // view's size): every pixel takes, channel by channel, the brighter of
    // what it holds and the light. pixels holds the pixel position of every
    // point of frame. Black stays black where there is no light.
    void addLight(QImage &image, const Frame &frame, const QPoint *pixels,
                  const BeamExposure &exposure = BeamExposure());

    // Persistence of earlier frames' light (off by default). Turning it off
    // forgets the light kept so far.
    void setPersistence(bool on);
    bool persistence() const { return m_persistence; }
    // Time since the last frame shown: the kept light fades accordingly at
    // the next addLight.
    void elapse(double milliseconds);

private:
    void resize(QSize size);
    void clearLight();
    void drawSegments(const Frame &frame, const QPoint *pixels, const BeamExposure &exposure);
    // The segments' light on rows bandTop .. bandBottom; top and bottom get
    // the rows lit. light: a segment's light per pixel times its length.
    void drawBand(const Frame &frame, const QPoint *pixels, float light, int bandTop, int bandBottom, int &top,
                  int &bottom);
    void buildGlow();
    void combine(QImage &image);

    QSize m_size;
    // The beam's width in pixels (the picture's part), and as it is drawn:
    // in 1/256 pixel, at least one pixel.
    double m_beamWidth = 1;
    int m_drawnWidth = 256;
    // Light in units of 1/4096, saturating at 16: red, green, blue and an
    // unused fourth per pixel, so a pixel's light is one 8-byte word.
    std::vector<quint16> m_light;
    std::vector<float> m_steps; // per segment of the frame being drawn
    int m_lightTop = 0;         // rows that may hold light
    int m_lightBottom = -1;
    // The light summed per 2^m_glowShift x 2^m_glowShift pixels (four per
    // sample, like m_light), and from it the glow at that reduced
    // resolution, one plane per colour, in the same units; its rows
    // m_glowTop .. m_glowBottom are this frame's, the others count as dark.
    int m_glowShift = 0;
    std::vector<float> m_glowKernel; // 2 * radius + 1 weights
    int m_glowRadius = 0;
    std::vector<quint32> m_reduced;
    std::vector<float> m_glow[3];
    std::vector<float> m_glowScratch[3];
    int m_glowWidth = 0;
    int m_glowHeight = 0;
    int m_glowTop = 0;
    int m_glowBottom = -1;
    // Where each pixel row lies between two reduced rows: the two rows and
    // the second one's weight; along a row, the second sample's weight by
    // the pixel's place in its sample.
    std::vector<int> m_rowSamples[2];
    std::vector<float> m_rowWeights;
    std::vector<float> m_columnWeights;

    bool m_persistence = false;
    double m_pendingMs = 0;
    std::vector<quint16> m_history[3]; // display light of earlier frames
    int m_historyTop = 0;
    int m_historyBottom = -1;
};
