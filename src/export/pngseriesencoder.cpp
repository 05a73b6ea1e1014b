// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// A numbered series of images, one per frame, named by the frame's number
// through the output name's number pattern, PNG or JPEG by the name's
// ending. Every image is written under a temporary name and flushed to the
// disk; only when all of them are does any move into place, and the older
// images stay until the last new one is in place, so a cancelled or failed
// series, even one that fails while it moves its images, leaves the folder
// as it was. The images wait without a
// name while the process has handles to spare, so that a killed series
// leaves nothing either.
#include "export/animationencoder.h"
#include "export/exporter.h"
#include "formats/outputfile.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

class PngSeriesEncoder : public AnimationEncoder
{
public:
    ~PngSeriesEncoder() override { discard(); }

    bool open(const Settings &settings) override
    {
        discard();
        m_settings = settings;
        m_open = true;
        return true;
    }

    bool addFrame(const QImage &picture, int frameNumber, qint64) override
    {
        if (!m_open)
            return false;
        const QString name = AnimationEncoders::numberedName(m_settings.fileName, frameNumber);
        auto image = std::make_unique<OutputFile>(name, m_settings.readFile);
        // Leftovers of killed runs are looked for once per folder.
        const bool newFolder = m_images.empty() || QFileInfo(name).absolutePath() != m_lastFolder;
        if (!image->open(newFolder ? OutputFile::Leftovers::Remove : OutputFile::Leftovers::Keep))
            return fail(image->errorString());
        m_lastFolder = QFileInfo(name).absolutePath();
        const QString failure
            = Export::writeImageInto(*image, picture, AnimationEncoders::imageFormat(m_settings.fileName));
        if (!failure.isEmpty())
            return fail(failure);
        if (!image->close())
            return fail(image->errorString());
        m_images.push_back(std::move(image));
        // Images waiting for long are touched, so that no other copy of the
        // program takes them for leftovers (OutputFile::isLeftover()).
        if (!m_touched.isValid()) {
            m_touched.start();
        } else if (m_touched.hasExpired(TouchInterval)) {
            for (const std::unique_ptr<OutputFile> &waiting : m_images)
                waiting->touch();
            m_touched.start();
        }
        return true;
    }

    bool finish() override
    {
        if (!m_open)
            return false;
        // All or none: each older image stays, under a hidden name, until
        // the last new one is in place; a rename that fails puts back every
        // older image and removes every new one already in place.
        for (size_t i = 0; i < m_images.size(); ++i) {
            if (!m_images[i]->commit(OutputFile::Older::Keep)) {
                QString message = m_images[i]->errorString();
                for (size_t j = i; j-- > 0;) {
                    if (!m_images[j]->putBackOlder())
                        message += QLatin1Char('\n') + m_images[j]->errorString();
                }
                return fail(message);
            }
        }
        for (const std::unique_ptr<OutputFile> &image : m_images)
            image->dropOlder();
        m_images.clear();
        m_open = false;
        return true;
    }

    void discard() override
    {
        m_images.clear(); // each removes its temporary file
        m_touched.invalidate();
        m_open = false;
    }

    QString errorString() const override { return m_error; }

private:
    bool fail(const QString &message)
    {
        m_error = message;
        discard();
        return false;
    }

    Settings m_settings;
    std::vector<std::unique_ptr<OutputFile>> m_images;
    QString m_lastFolder;
    QElapsedTimer m_touched;
    static constexpr qint64 TouchInterval = 10 * 60 * 1000; // ms, well within the hour

    bool m_open = false;
    QString m_error;
};

} // namespace

std::unique_ptr<AnimationEncoder> makePngSeriesEncoder()
{
    return std::make_unique<PngSeriesEncoder>();
}
