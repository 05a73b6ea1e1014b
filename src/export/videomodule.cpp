// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// MP4 and WebM are written through FFmpeg's libraries, which bring well over
// a hundred shared libraries with them. They live in a module of their own,
// libquorvane_video.so, loaded on the first video export, so that every other
// run of the program (a thumbnail for a file manager most of all) starts
// without loading them.
#include "export/animationencoder.h"

#include "quorvaneconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

using CreateVideoEncoder = AnimationEncoder *(*)(const char *container);

// The folder of the program's modules: QUORVANE_PLUGIN_PATH when set, else
// the installation's (the build folder keeps them at the same place relative
// to the program).
QString moduleFolder()
{
    const QString chosen = qEnvironmentVariable("QUORVANE_PLUGIN_PATH");
    if (!chosen.isEmpty())
        return chosen;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUORVANE_PLUGIN_DIR_FROM_PROGRAM));
}

// The module's entry, or null with the reason in error; once loaded it stays.
CreateVideoEncoder videoEncoderMaker(QString &error)
{
    static CreateVideoEncoder maker = nullptr;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        static QLibrary library(QDir(moduleFolder()).filePath(QStringLiteral("libquorvane_video.so")));
        if (library.load())
            maker = reinterpret_cast<CreateVideoEncoder>(library.resolve("quorvaneCreateVideoEncoder"));
        if (!maker)
            failure = QCoreApplication::translate("AnimationEncoders", "Video export is not available: %1")
                          .arg(library.errorString());
    }
    error = failure;
    return maker;
}

// Stands in for a video encoder when the module cannot be loaded: the export
// fails at its start with the reason.
class UnavailableEncoder : public AnimationEncoder
{
public:
    explicit UnavailableEncoder(QString reason) : m_reason(std::move(reason)) { }

    bool open(const Settings &) override { return false; }
    bool addFrame(const QImage &, int, qint64) override { return false; }
    bool finish() override { return false; }
    void discard() override { }
    QString errorString() const override { return m_reason; }

private:
    QString m_reason;
};

std::unique_ptr<AnimationEncoder> makeVideoEncoder(const char *container)
{
    QString error;
    if (const CreateVideoEncoder make = videoEncoderMaker(error)) {
        if (AnimationEncoder *encoder = make(container))
            return std::unique_ptr<AnimationEncoder>(encoder);
    }
    return std::make_unique<UnavailableEncoder>(error);
}

} // namespace

std::unique_ptr<AnimationEncoder> makeMp4Encoder()
{
    return makeVideoEncoder("mp4");
}

std::unique_ptr<AnimationEncoder> makeWebmEncoder()
{
    return makeVideoEncoder("webm");
}
