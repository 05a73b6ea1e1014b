// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "model/inforowsink.h"
#include "model/palettebank.h"
#include "model/pointarena.h"

#include <QList>
#include <QString>

#include <functional>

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
    void addFrame(const Frame &frame)
    {
        m_frames.append(frame);
        m_lightSpread = -1;
    }
    // Removes all frames and gives the list's storage back.
    void clearFrames()
    {
        m_frames = QList<Frame>();
        m_lightSpread = -1;
    }
    // FrameStats::typicalLightSpread of the frames, worked out at the first
    // call after they change (the beam look's exposure for the whole file).
    double lightSpread() const;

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
    Rgb paletteEntry(int palette, int index) const { return m_palettes.entry(palette, index); }
    void setPaletteEntry(int palette, int index, Rgb colour) { m_palettes.setEntry(palette, index, colour); }
    const PaletteBank &palettes() const { return m_palettes; }

    // Loading. load() is the single entry: it empties the document and the
    // rows, runs the reader that the name's ending selects and, on failure,
    // empties both again and reports the reader's message through the error
    // reporter. The readers return an empty text on success, else the message
    // for the user. A load that runs out of memory fails with "Not enough
    // memory to load '%1'!".
    //
    // progress, when given, hears of the bytes read so far of the file's size
    // while the load runs; returning false from it cancels the load, which
    // then ends like a failed one but reports nothing.
    using Progress = std::function<bool(qint64 bytesRead, qint64 totalBytes)>;
    bool load(const QString &fileName, InfoRowSink &rows, QWidget *parent, const Progress &progress = Progress());
    // The same for bytes that come from a device opened for reading (bytes
    // in memory, say) instead of a file: name stands for the file they are.
    // Its ending selects the reader as a file's name does, a picture's row
    // is named after it, an animation's pictures lie in catalog folders
    // beside it, and the messages name it. A device that is not open for
    // reading fails with "Cannot open '%1'!". What checks only a file can
    // have (a regular file, its size for the progress) are left out.
    bool load(QIODevice &device, const QString &name, InfoRowSink &rows, QWidget *parent);

    // Failed loads report their message through this hook; the user interface
    // installs one that shows a message box over parent. Without one, the
    // message goes to the warning channel. Returns the reporter installed
    // before.
    using ErrorReporter = std::function<void(QWidget *parent, const QString &message)>;
    static ErrorReporter setErrorReporter(ErrorReporter reporter);

    // The readers of a named file: "No file specified!" for an empty name,
    // "Cannot open '%1'!" for a name that is not a regular file that can be
    // read, else the reader of the opened file below, reading through a
    // device that reports to progress (when given) and fails its reads once
    // progress has returned false.
    QString readIlda(const QString &fileName, InfoRowSink &rows, const Progress &progress = Progress());
    QString readPicture(const QString &fileName, InfoRowSink &rows, const Progress &progress = Progress());
    QString readCatalog(const QString &fileName, InfoRowSink &rows, const Progress &progress = Progress());
    QString readAnimation(const QString &fileName, InfoRowSink &rows, const Progress &progress = Progress());

    // The readers of a device opened for reading. They never seek. A picture's
    // row carries rowName; an animation's pictures lie in catalog folders in
    // folder (a path without trailing separator).
    QString readIlda(QIODevice &device, InfoRowSink &rows);
    QString readPicture(QIODevice &device, const QString &rowName, InfoRowSink &rows);
    QString readCatalog(QIODevice &device, InfoRowSink &rows);
    QString readAnimation(QIODevice &device, const QString &folder, InfoRowSink &rows);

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
    mutable double m_lightSpread = -1; // -1: not worked out yet
    int m_currentIndex = 0;
    bool m_showBlankedLines = true;
    bool m_showDots = true;
    PaletteBank m_palettes;
    PointArena m_pointArena;
    LoadStop m_loadStop;
    quint8 m_rawPoints[MaxRawRecords * RawPointSize];
    quint8 m_rawColors[MaxRawRecords * RawColorSize];
};
