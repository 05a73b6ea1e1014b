// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/mediadecoding.h"

#include <QFile>

#include <gif_lib.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <limits>

namespace MediaDecoding {

Gif readGif(const QString &fileName)
{
    Gif gif;
    QFile file(fileName);
    // The version is read from the raw file; giflib then opens the file again by name.
    if (file.open(QIODevice::ReadOnly))
        gif.version = file.read(6);
    int error = 0;
    GifFileType *in = DGifOpenFileName(QFile::encodeName(fileName).constData(), &error);
    if (!in) {
        gif.error = QStringLiteral("cannot open: %1").arg(error);
        return gif;
    }
    // Reads every image and extension into memory before any is looked at.
    if (DGifSlurp(in) != GIF_OK) {
        gif.error = QStringLiteral("cannot read: %1").arg(in->Error);
        DGifCloseFile(in, &error);
        return gif;
    }
    gif.width = in->SWidth;
    gif.height = in->SHeight;
    for (int i = 0; i < in->ImageCount; ++i) {
        const SavedImage &saved = in->SavedImages[i];
        // Looks at adjacent pairs: a NETSCAPE2.0 application block followed by the sub-block 1, 0,
        // 0.
        for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
            const ExtensionBlock &block = saved.ExtensionBlocks[e];
            const ExtensionBlock &next = saved.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && QByteArray(reinterpret_cast<const char *>(block.Bytes), 11) == "NETSCAPE2.0" && next.ByteCount == 3
                && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0)
                gif.loopsForever = true;
        }
        GraphicsControlBlock control;
        // -1 for an image without a graphics control block.
        gif.delays << (DGifSavedExtensionToGCB(in, i, &control) == GIF_OK ? control.DelayTime : -1);
        const GifImageDesc &desc = saved.ImageDesc;
        // The image's own colour map wins over the global one; with neither, the size is 0 and
        // every pixel comes out black.
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : in->SColorMap;
        gif.colourMapSizes << (map ? map->ColorCount : 0);
        // Each image is drawn alone onto a black canvas of the screen size at its Left and Top,
        // without the images before it.
        QImage image(gif.width, gif.height, QImage::Format_RGB32);
        image.fill(Qt::black);
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = saved.RasterBits[y * desc.Width + x];
                // An index outside the map gives black.
                const GifColorType c = map && index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
                image.setPixel(desc.Left + x, desc.Top + y, qRgb(c.Red, c.Green, c.Blue));
            }
        }
        gif.images << image;
    }
    DGifCloseFile(in, &error);
    return gif;
}

Video readVideo(const QString &fileName)
{
    Video video;
    AVFormatContext *format = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0) {
        video.error = QStringLiteral("cannot open");
        return video;
    }
    const AVCodec *codec = nullptr;
    // If the stream info cannot be read, stream is -1 and no decoder is made.
    const int stream = avformat_find_stream_info(format, nullptr) < 0
        ? -1
        : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext *decoder = stream >= 0 && codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0
        || avcodec_open2(decoder, codec, nullptr) < 0) {
        video.error = QStringLiteral("no video stream to decode");
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        return video;
    }
    video.codec = codec->name;
    video.width = decoder->width;
    video.height = decoder->height;
    video.frameRate = av_q2d(av_guess_frame_rate(format, format->streams[stream], nullptr));
    // The container's duration is in AV_TIME_BASE units; an unknown or non-positive one gives 0.
    video.duration = format->duration > 0 ? format->duration / double(AV_TIME_BASE) : 0;

    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *scaler = nullptr;
    // Drains every frame the decoder has ready; the scaler is reused while the size and pixel
    // format stay the same.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            scaler
                = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
            // Into a buffer with the padding swscale may write into, then
            // row by row into the image.
            uint8_t *planes[4] = {};
            int strides[4] = {};
            // One row more than the frame, aligned to 64; if the allocation fails, that frame is
            // skipped.
            if (av_image_alloc(planes, strides, frame->width, frame->height + 1, AV_PIX_FMT_RGB32, 64) < 0)
                continue;
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            QImage image(frame->width, frame->height, QImage::Format_RGB32);
            for (int y = 0; y < frame->height; ++y)
                memcpy(image.scanLine(y), planes[0] + y * strides[0], size_t(frame->width) * 4);
            av_freep(&planes[0]);
            video.frames << image;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        // Packets of other streams, and packets the decoder refuses, are dropped.
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
            receive();
        av_packet_unref(packet);
    }
    // An empty packet flushes the decoder, so frames it still holds come out in the last receive.
    avcodec_send_packet(decoder, nullptr);
    receive();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return video;
}

double psnr(const QImage &a, const QImage &b)
{
    // Images of different sizes give 0.
    if (a.size() != b.size())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(ra[x]) - qRed(rb[x]);
            const int dg = qGreen(ra[x]) - qGreen(rb[x]);
            const int db = qBlue(ra[x]) - qBlue(rb[x]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // Equal images have no error, and the division below would be by zero.
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // The mean is over three channels per pixel; if every channel differs by 1, mse is 1 and the
    // result is 10 · log10(65025), about 48.1 dB.
    const double mse = sum / (3.0 * a.width() * a.height());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace MediaDecoding
