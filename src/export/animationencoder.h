// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// Writes frames one after another into an animation file (or a numbered
// series of image files). Each format is one class behind this interface,
// made by createEncoder from the output name.
//
// Use: open(), addFrame() for every frame in order, then finish(). Nothing
// is under the output name before finish() succeeds; discard() (or
// destroying an encoder that has not finished) removes whatever was written,
// so a cancelled or failed export leaves nothing behind.
class AnimationEncoder
{
public:
    struct Settings
    {
        QString fileName; // for a series: holds a number pattern (%d, %04d)
        QSize size;       // every frame's size
        int fps = 30;     // output frames per second; the unit of addFrame's ticks
        QString readFile; // the file being read, which no output may replace
    };

    // A format that counts time on a clock of its own takes addFrame's ticks
    // on that clock instead, none shorter than minimumTicks (ticksPerSecond
    // 0: the ticks are output frames).
    struct Clock
    {
        int ticksPerSecond = 0;
        int minimumTicks = 1;
    };

    virtual ~AnimationEncoder() = default;

    virtual Clock clock() const { return Clock(); }
    virtual bool open(const Settings &settings) = 0;
    // image has the size given to open(), Format_RGB32. frameNumber is the
    // frame's number in the file (from 1); ticks how long it lasts.
    virtual bool addFrame(const QImage &image, int frameNumber, qint64 ticks) = 0;
    virtual bool finish() = 0;
    virtual void discard() = 0;
    // Why the last call failed, for the user.
    virtual QString errorString() const = 0;
};

namespace AnimationEncoders {

// What an output name asks for, by its ending (case-insensitive): an
// animation (".gif", ".mp4", ".webm"), a series of images (a name with a
// number pattern), or else one image. outputNameProblem() tells whether the
// program writes it.
enum class Kind { Image, Series, Animation };
Kind kindOf(const QString &fileName);

// The image format of an image or a series by the name's ending
// (case-insensitive): "png", or "jpg" for ".jpg" and ".jpeg"; empty for any
// other ending.
QByteArray imageFormat(const QString &fileName);

// Why fileName names nothing the program writes, for the user; empty when it
// names an animation, or an image or a series in an image format with at
// most one number pattern.
QString outputNameProblem(const QString &fileName);

// True when fileName holds a number pattern: %d, or %0Nd (at least N
// digits) with N from 1 to 9. "%%" is a literal "%", never part of one.
bool hasNumberPattern(const QString &fileName);
// fileName with its first number pattern replaced by number and each "%%"
// by "%"; a name without a pattern as it is.
QString numberedName(const QString &fileName, int number);

// The encoder for fileName (an animation or a series), or null.
std::unique_ptr<AnimationEncoder> createEncoder(const QString &fileName);

// The endings of the animation formats, without the dot ("gif", ...).
QStringList animationSuffixes();

} // namespace AnimationEncoders
