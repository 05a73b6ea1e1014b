#pragma once

#include <QImage>
#include <QString>

class Frame;
class QIODevice;

// Thumbnails for file managers: the first frame that has a lit point, seen
// from the front, on black.
namespace Thumbnail {

// Largest width and height of a thumbnail.
constexpr int MaxSize = 4096;

// True when the frame has at least one point that is not blanked.
bool hasLitPoint(const Frame &frame);

// The lit part of frame as the Front view shows it (X across, Y up) with the
// whole coordinate range fitted into a size x size square on black. Lines
// are smoothed and a little wider on large thumbnails; a lit point that no
// lit line reaches is drawn as a dot.
QImage render(const Frame &frame, int size);

// Reads fileName only as far as its first frame with a lit point and writes
// that frame's thumbnail as a PNG image to outputFile; a file without lit
// points gives a black image. Reader messages and write failures go to err.
// Returns the process exit status.
int write(const QString &fileName, int size, const QString &outputFile, QIODevice &err);

} // namespace Thumbnail
