// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Frame;
class QIODevice;

// Thumbnails for file managers: the first frame that has a lit point, seen
// from the front, on black.
//
// File managers start a process per thumbnail, so start-up is most of what a
// thumbnail costs. Everything here needs Qt's core alone: the picture is
// drawn by a small rasteriser of its own and written through libpng, so that
// quorvane-thumbnailer links none of the window's libraries.
namespace Thumbnail {

// Largest width and height of a thumbnail.
constexpr int MaxSize = 4096;

// True when the frame has at least one point that is not blanked.
bool hasLitPoint(const Frame &frame);

// A square picture, size x size pixels of 0xffRRGGBB row by row from the
// top: the layout of QImage::Format_RGB32.
struct Picture
{
    int size = 0;
    std::vector<quint32> pixels;

    quint32 pixel(int x, int y) const { return pixels[size_t(y) * size_t(size) + size_t(x)]; }
};

// The lit part of frame as the Front view of size x size pixels shows it at
// zoom 1 (PictureRule: the same square, the same place for every point, the
// same colours), on black without title or border. Lines are smoothed and a
// little wider on large thumbnails; a lit point that no lit line reaches is
// drawn as a dot.
Picture render(const Frame &frame, int size);

// The picture as the bytes of a PNG file (8-bit RGB); empty when it cannot
// be encoded.
QByteArray encodePng(const Picture &picture);

// The command-line options of a thumbnail: --thumbnail, and -s SIZE.
QCommandLineOption requestOption();
QCommandLineOption sizeOption();

struct Request
{
    QString fileName;
    int size = 256;
    QString outputFile;
};

// The thumbnail that the command line of quorvane-thumbnailer (its name
// first) asks for: "-s SIZE FILE OUT.png", which may also carry the
// "--thumbnail" of the program's own form. Anything else, --help included,
// gives nothing and, when problem is given, the message that says why.
std::optional<Request> requestIn(const QStringList &arguments, QString *problem = nullptr);

// Reads fileName only as far as its first frame with a lit point and writes
// that frame's thumbnail as a PNG image to outputFile; a file without lit
// points gives a black image. Reader messages and write failures go to err.
// Returns the process exit status.
int write(const QString &fileName, int size, const QString &outputFile, QIODevice &err);

} // namespace Thumbnail
