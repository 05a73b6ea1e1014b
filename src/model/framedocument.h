#pragma once

#include "model/frame.h"
#include "model/palettebank.h"
#include "model/pointarena.h"

#include <QList>
#include <QString>

#include <functional>

class InfoWindow;
class QIODevice;
class QWidget;

// The one show document of the process: the frames of the loaded file, the
// current-frame cursor, the two display options, the palette bank used while
// an ILDA file is read, and the scratch buffers of the controller readers.
//
// FrameDocument::instance() exists before main() runs and lives until the
// process ends; the readers, the views and the main window all reach it
// directly. Other instances are made only by tests and tools.
class FrameDocument
{
public:
    // Capacity of the controller readers' scratch buffers, in records.
    static constexpr int MaxRawRecords = 65535;
    static constexpr int RawPointSize = 8;
    static constexpr int RawColorSize = 4;

    FrameDocument();
    FrameDocument(const FrameDocument &) = delete;
    FrameDocument &operator=(const FrameDocument &) = delete;

    static FrameDocument &instance();

    // Frame list
    int frameCount() const { return int(m_frames.size()); }
    const QList<Frame> &frames() const { return m_frames; }
    Frame currentFrame() const;
    void addFrame(const Frame &frame) { m_frames.append(frame); }
    void clearFrames() { m_frames.clear(); }

    // Cursor
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    void first() { m_currentIndex = 0; }
    void previous();
    void next();
    void last() { m_currentIndex = frameCount() - 1; }
    bool isFirst() const { return frameCount() <= 0 || m_currentIndex <= 0; }
    bool isLast() const { return frameCount() <= 0 || m_currentIndex >= frameCount() - 1; }

    // Display options; setting one repaints nothing.
    bool showBlankedLines() const { return m_showBlankedLines; }
    void setShowBlankedLines(bool show) { m_showBlankedLines = show; }
    bool showDots() const { return m_showDots; }
    void setShowDots(bool show) { m_showDots = show; }

    // Palettes
    void resetPalettes() { m_palettes.reset(); }
    PaletteBank::Rgb paletteEntry(int palette, int index) const { return m_palettes.entry(palette, index); }
    void setPaletteEntry(int palette, int index, PaletteBank::Rgb colour) { m_palettes.setEntry(palette, index, colour); }
    const PaletteBank &palettes() const { return m_palettes; }

    // Loading. load() is the single entry: it empties the document and the
    // Information window, runs the reader that the name's ending selects and,
    // on failure, empties both again and reports the reader's message. The
    // readers return an empty text on success, else the message for the user.
    bool load(const QString &fileName, InfoWindow &infoWindow, QWidget *parent);
    QString readIlda(const QString &fileName, InfoWindow &infoWindow);
    QString readPicture(const QString &fileName, InfoWindow &infoWindow);
    QString readCatalog(const QString &fileName, InfoWindow &infoWindow);
    QString readAnimation(const QString &fileName, InfoWindow &infoWindow);

    // A load may end early: while a condition is set, the readers ask it about
    // each frame they add, and a true answer ends the read there as if the
    // file ended after that frame (a thumbnail needs only the first frames).
    using LoadStop = std::function<bool(const Frame &frame)>;
    void setLoadStop(LoadStop stop) { m_loadStop = std::move(stop); }
    bool loadStopsHere() const { return m_loadStop && !m_frames.isEmpty() && m_loadStop(m_frames.constLast()); }

    // Turns the first count records of the scratch buffers into one frame.
    void addRawFrame(int count, bool trueColor);

    // Storage for the points of the file being loaded (see PointArena).
    PointArena &pointArena() { return m_pointArena; }

    quint8 *rawPoints() { return m_rawPoints; }
    quint8 *rawColors() { return m_rawColors; }

private:
    QList<Frame> m_frames;
    int m_currentIndex = 0;
    bool m_showBlankedLines = true;
    bool m_showDots = true;
    PaletteBank m_palettes;
    PointArena m_pointArena;
    LoadStop m_loadStop;
    quint8 m_rawPoints[MaxRawRecords * RawPointSize];
    quint8 m_rawColors[MaxRawRecords * RawColorSize];
};
