#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <vector>

class Frame;

// The beam look: a frame's lit segments drawn as light, the way a projector
// shows them, instead of as lines.
//
// - Light adds up in linear light and goes through a soft tone curve to the
//   screen's sRGB, so overlapping beams are brighter than either alone.
// - The scanner spends the same time on every point, so a segment spreads
//   the same light over its length: its brightness per pixel falls with its
//   length, and short moves and repeated points glow brightest. The light
//   is scaled to the frame's mean segment length, so a frame of evenly
//   spaced points looks equally bright at every size and zoom.
// - A soft glow (the light blurred at a quarter of the resolution) surrounds
//   bright lines.
// - With persistence on (while playing), the light of earlier frames fades
//   out over about 40 ms instead of vanishing at once.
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
    void addLight(QImage &image, const Frame &frame, const QPoint *pixels);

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
    void drawSegments(const Frame &frame, const QPoint *pixels);
    // The segments' light on rows bandTop .. bandBottom; top and bottom get
    // the rows lit.
    void drawBand(const Frame &frame, const QPoint *pixels, float meanLight, int bandTop, int bandBottom, int &top,
                  int &bottom);
    void buildGlow();
    void combine(QImage &image);

    QSize m_size;
    // Light in units of 1/4096, saturating at 16: red, green, blue and an
    // unused fourth per pixel, so a pixel's light is one 8-byte word.
    std::vector<quint16> m_light;
    std::vector<float> m_steps; // per segment of the frame being drawn
    int m_lightTop = 0;         // rows that may hold light
    int m_lightBottom = -1;
    // The light summed per 4 x 4 pixels (four per sample, like m_light),
    // and from it the glow at a quarter of the resolution, one plane per
    // colour, in the same units.
    std::vector<quint32> m_reduced;
    std::vector<float> m_glow[3];
    std::vector<float> m_glowScratch[3];
    int m_glowWidth = 0;
    int m_glowHeight = 0;

    bool m_persistence = false;
    double m_pendingMs = 0;
    std::vector<quint16> m_history[3]; // display light of earlier frames
    int m_historyTop = 0;
    int m_historyBottom = -1;
};
