// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Reads back what the exporters write, through the same libraries that
// write it (giflib, FFmpeg), independently of the program's own code.
namespace MediaDecoding {

struct Gif
{
    QString error;      // empty when the file was read
    QByteArray version; // the header's first six bytes, "GIF89a"
    int width = 0;
    int height = 0;
    bool loopsForever = false; // NETSCAPE2.0 with a repeat count of 0
    QList<int> delays;         // per image, in hundredths of a second
    QList<QImage> images;      // each image decoded with its own colour map (RGB32)
    QList<int> colourMapSizes;
};
Gif readGif(const QString &fileName);

struct Video
{
    QString error;
    QByteArray codec; // the decoder's name, "h264" or "vp9"
    int width = 0;
    int height = 0;
    double frameRate = 0; // the stream's average rate
    double duration = 0;  // of the container, in seconds
    QList<QImage> frames; // every frame, decoded and converted to RGB32
};
Video readVideo(const QString &fileName);

// Peak signal-to-noise ratio of b against a over all three channels, in dB
// (infinite for equal images); a and b of one size.
double psnr(const QImage &a, const QImage &b);

} // namespace MediaDecoding
