// A numbered series of images, one per frame, named by the frame's number
// through the output name's number pattern, PNG or JPEG by the name's ending. Every image is written
// under a temporary name and all are moved into place at the end, so a
// cancelled series leaves the folder as it was.
#include "export/animationencoder.h"
#include "export/stagedfile.h"

#include <QCoreApplication>
#include <QImageWriter>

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

    bool addFrame(const QImage &image, int frameNumber, qint64) override
    {
        if (!m_open)
            return false;
        const QString name = AnimationEncoders::numberedName(m_settings.fileName, frameNumber);
        auto staged = std::make_unique<StagedFile>(name);
        if (!staged->create()) {
            m_error = staged->errorString();
            discard();
            return false;
        }
        QImageWriter writer(staged->temporaryName(), AnimationEncoders::imageFormat(m_settings.fileName));
        if (!writer.write(image)) {
            m_error = QCoreApplication::translate("Export", "Cannot write %1: %2").arg(name, writer.errorString());
            discard();
            return false;
        }
        m_images.push_back(std::move(staged));
        return true;
    }

    bool finish() override
    {
        if (!m_open)
            return false;
        for (const std::unique_ptr<StagedFile> &image : m_images) {
            if (!image->commit()) {
                m_error = image->errorString();
                discard();
                return false;
            }
        }
        m_images.clear();
        m_open = false;
        return true;
    }

    void discard() override
    {
        m_images.clear(); // each removes its temporary file
        m_open = false;
    }

    QString errorString() const override { return m_error; }

private:
    Settings m_settings;
    std::vector<std::unique_ptr<StagedFile>> m_images;
    bool m_open = false;
    QString m_error;
};

} // namespace

std::unique_ptr<AnimationEncoder> makePngSeriesEncoder()
{
    return std::make_unique<PngSeriesEncoder>();
}
