// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Animated GIF through giflib: one image per frame with its own colour map,
// exact when the frame has at most 256 colours (laser frames almost always
// do; the beam look's glow has more, reduced by libimagequant), looping
// forever, delays in hundredths of a second and never under two of them:
// browsers and FFmpeg play a shorter delay as ten.
#include "export/animationencoder.h"
#include "formats/outputfile.h"

#include <QCoreApplication>

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class GifEncoder : public AnimationEncoder
{
public:
    ~GifEncoder() override { discard(); }

    static constexpr int Hundredths = 100;
    static constexpr int ShortestDelay = 2;
    // libimagequant's trade of time for quality, 1 to 10: its default 4
    // takes 150 ms a frame of the beam look at 650 x 650, 8 takes 10 ms
    // with a palette nearly as good. Full dithering: banded glows look
    // worse than grainy ones.
    static constexpr int QuantiserSpeed = 8;
    static constexpr float Dithering = 1.0f;

    Clock clock() const override { return Clock{Hundredths, ShortestDelay}; }
    bool open(const Settings &settings) override;
    bool addFrame(const QImage &image, int frameNumber, qint64 ticks) override;
    bool finish() override;
    void discard() override;
    QString errorString() const override { return m_error; }

private:
    static int writeBytes(GifFileType *gif, const GifByteType *bytes, int length);
    bool fail(int gifError);
    bool closeGif();
    // Fills m_indices and m_colours with the frame's exact colours; false
    // when it has more than 256.
    bool exactPalette(const QImage &image);
    // Fills them with at most 256 colours chosen for the frame, each pixel
    // dithered to them; false when the quantiser runs out of memory.
    bool quantisedPalette(const QImage &image);

    Settings m_settings;
    std::unique_ptr<OutputFile> m_file;
    GifFileType *m_gif = nullptr;
    bool m_writeFailed = false;
    std::vector<GifPixelType> m_indices;
    std::vector<GifColorType> m_colours;
    QString m_error;
};

QString gifMessage(int error)
{
    const char *text = GifErrorString(error);
    return text ? QString::fromUtf8(text) : QStringLiteral("error %1").arg(error);
}

int GifEncoder::writeBytes(GifFileType *gif, const GifByteType *bytes, int length)
{
    auto *self = static_cast<GifEncoder *>(gif->UserData);
    if (self->m_file->device().write(reinterpret_cast<const char *>(bytes), length) != length) {
        self->m_writeFailed = true;
        return 0;
    }
    return length;
}

bool GifEncoder::fail(int gifError)
{
    if (m_writeFailed || gifError == E_GIF_ERR_WRITE_FAILED)
        m_error = m_file->errorString();
    else
        m_error = QCoreApplication::translate("Export", "Cannot write '%1': %2")
                      .arg(m_settings.fileName, gifMessage(gifError));
    discard();
    return false;
}

bool GifEncoder::open(const Settings &settings)
{
    discard();
    m_settings = settings;
    m_writeFailed = false;
    if (settings.size.width() < 1 || settings.size.height() < 1 || settings.size.width() > 65535
        || settings.size.height() > 65535 || settings.fps < 1) {
        m_error = QCoreApplication::translate("Export", "Cannot write %1: the size does not suit a GIF.")
                      .arg(settings.fileName);
        return false;
    }
    m_file = std::make_unique<OutputFile>(settings.fileName, settings.readFile);
    if (!m_file->open()) {
        m_error = m_file->errorString();
        m_file.reset();
        return false;
    }
    int error = 0;
    m_gif = EGifOpen(this, &GifEncoder::writeBytes, &error);
    if (!m_gif)
        return fail(error);
    EGifSetGifVersion(m_gif, true);
    if (EGifPutScreenDesc(m_gif, settings.size.width(), settings.size.height(), 8, 0, nullptr) != GIF_OK)
        return fail(m_gif->Error);
    // Loop forever: the application extension with a repeat count of 0.
    static const GifByteType application[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK
        || EGifPutExtensionBlock(m_gif, 11, application) != GIF_OK || EGifPutExtensionBlock(m_gif, 3, loop) != GIF_OK
        || EGifPutExtensionTrailer(m_gif) != GIF_OK)
        return fail(m_gif->Error);
    return true;
}

bool GifEncoder::exactPalette(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    m_indices.resize(size_t(w) * size_t(h));
    m_colours.clear();
    // Few colours, long runs: the last colour answers most pixels, a short
    // list the rest.
    QRgb known[256];
    int count = 0;
    QRgb last = 0;
    int lastIndex = -1;
    GifPixelType *out = m_indices.data();
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb colour = row[x] & 0xffffffu;
            if (colour != last || lastIndex < 0) {
                int index = 0;
                while (index < count && known[index] != colour)
                    ++index;
                if (index == count) {
                    if (count == 256)
                        return false;
                    known[count++] = colour;
                }
                last = colour;
                lastIndex = index;
            }
            *out++ = GifPixelType(lastIndex);
        }
    }
    m_colours.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_colours[size_t(i)]
            = GifColorType{GifByteType(qRed(known[i])), GifByteType(qGreen(known[i])), GifByteType(qBlue(known[i]))};
    return true;
}

bool GifEncoder::quantisedPalette(const QImage &image)
{
    // More than 256 colours: the beam look's glow. A plain median cut spends
    // its boxes on the bright cores and leaves the dim glow to a few wide
    // boxes whose means are grey; libimagequant refines its palette on how
    // far the pixels are from it and dithers, so the glow keeps its hue.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBX8888);
    const int w = rgba.width();
    const int h = rgba.height();
    std::vector<void *> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = const_cast<uchar *>(rgba.constScanLine(y)); // only read
    const std::unique_ptr<liq_attr, void (*)(liq_attr *)> attributes(liq_attr_create(), liq_attr_destroy);
    if (!attributes || liq_set_max_colors(attributes.get(), 256) != LIQ_OK
        || liq_set_speed(attributes.get(), QuantiserSpeed) != LIQ_OK)
        return false;
    const std::unique_ptr<liq_image, void (*)(liq_image *)> input(
        liq_image_create_rgba_rows(attributes.get(), rows.data(), w, h, 0), liq_image_destroy);
    if (!input)
        return false;
    liq_result *quantised = nullptr;
    if (liq_image_quantize(input.get(), attributes.get(), &quantised) != LIQ_OK)
        return false;
    const std::unique_ptr<liq_result, void (*)(liq_result *)> result(quantised, liq_result_destroy);
    m_indices.resize(size_t(w) * size_t(h));
    if (liq_set_dithering_level(result.get(), Dithering) != LIQ_OK
        || liq_write_remapped_image(result.get(), input.get(), m_indices.data(), m_indices.size()) != LIQ_OK)
        return false;
    const liq_palette *palette = liq_get_palette(result.get());
    m_colours.resize(palette->count);
    for (unsigned i = 0; i < palette->count; ++i)
        m_colours[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    return true;
}

bool GifEncoder::addFrame(const QImage &image, int, qint64 ticks)
{
    if (!m_gif)
        return false;
    // The schedule on our clock has chosen the frames and their delays.
    const qint64 delay = std::max<qint64>(ticks, ShortestDelay);

    const QImage frame = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (!exactPalette(frame) && !quantisedPalette(frame))
        return fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    // Colour maps hold a power of two entries, at least 2.
    const int mapSize = 1 << GifBitSize(std::max(2, int(m_colours.size())));
    m_colours.resize(size_t(mapSize), GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(mapSize, m_colours.data());
    if (!map)
        return fail(E_GIF_ERR_NOT_ENOUGH_MEM);

    // A delay above the field's 655.35 s is split over repeated images,
    // none of them too short either.
    qint64 remaining = delay;
    bool ok = true;
    while (ok && remaining > 0) {
        int part = int(std::min<qint64>(remaining, 65535));
        if (remaining - part > 0 && remaining - part < ShortestDelay)
            part -= ShortestDelay;
        remaining -= part;
        GraphicsControlBlock control{DISPOSE_DO_NOT, false, part, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK
            && EGifPutImageDesc(m_gif, 0, 0, frame.width(), frame.height(), false, map) == GIF_OK;
        for (int y = 0; ok && y < frame.height(); ++y)
            ok = EGifPutLine(m_gif, m_indices.data() + size_t(y) * size_t(frame.width()), frame.width()) == GIF_OK;
    }
    GifFreeMapObject(map);
    return ok ? true : fail(m_gif->Error);
}

bool GifEncoder::closeGif()
{
    if (!m_gif)
        return true;
    int error = 0;
    const int result = EGifCloseFile(m_gif, &error); // frees the handle even when it fails
    m_gif = nullptr;
    if (result != GIF_OK) {
        fail(error);
        return false;
    }
    return true;
}

bool GifEncoder::finish()
{
    if (!m_gif)
        return false;
    if (!closeGif())
        return false;
    if (!m_file->commit()) {
        m_error = m_file->errorString();
        m_file.reset();
        return false;
    }
    m_file.reset();
    return true;
}

void GifEncoder::discard()
{
    if (m_gif) {
        int error = 0;
        EGifCloseFile(m_gif, &error);
        m_gif = nullptr;
    }
    m_file.reset(); // removes its temporary file
}

} // namespace

std::unique_ptr<AnimationEncoder> makeGifEncoder()
{
    return std::make_unique<GifEncoder>();
}
