// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// MP4 (H.264) and WebM (VP9) through FFmpeg's libraries, at a constant frame
// rate: a frame that lasts several output frames is encoded that many times.
#include "export/animationencoder.h"
#include "formats/outputfile.h"

#include <QCoreApplication>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct VideoFormat
{
    const char *muxer;   // FFmpeg's name of the container
    const char *encoder; // and of the encoder
    // The encoder's options: quality for the size, fast enough to export
    // quickly on an ordinary machine.
    const char *options;
};

const VideoFormat mp4Format{"mp4", "libx264", "preset=veryfast:crf=23"};
const VideoFormat webmFormat{"webm", "libvpx-vp9", "deadline=realtime:cpu-used=8:row-mt=1:lag-in-frames=0:crf=32"};

QString ffmpegMessage(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

class FfmpegEncoder : public AnimationEncoder
{
public:
    explicit FfmpegEncoder(const VideoFormat &format) : m_format(format) { }
    ~FfmpegEncoder() override { discard(); }

    bool open(const Settings &settings) override;
    bool addFrame(const QImage &image, int frameNumber, qint64 ticks) override;
    bool finish() override;
    void discard() override;
    QString errorString() const override { return m_error; }

private:
    bool fail(const QString &reason);
    bool fail(int error) { return fail(ffmpegMessage(error)); }
    // Sends frame (null: the end) and writes every packet the encoder returns.
    bool encode(AVFrame *frame);
    void release();

    const VideoFormat &m_format;
    Settings m_settings;
    std::unique_ptr<OutputFile> m_staged;
    AVFormatContext *m_output = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_scaler = nullptr;
    QImage m_padded; // frames of odd sizes, padded with black to even ones
    qint64 m_pts = 0;
    bool m_headerWritten = false;
    QString m_error;
};

bool FfmpegEncoder::fail(const QString &reason)
{
    m_error = QCoreApplication::translate("Export", "Cannot write '%1': %2").arg(m_settings.fileName, reason);
    discard();
    return false;
}

bool FfmpegEncoder::open(const Settings &settings)
{
    discard();
    m_settings = settings;
    m_pts = 0;
    av_log_set_level(AV_LOG_ERROR);
    if (settings.size.width() < 1 || settings.size.height() < 1 || settings.fps < 1)
        return fail(QCoreApplication::translate("Export", "the size does not suit a video."));
    // 4:2:0 video has even sides.
    const int width = (settings.size.width() + 1) & ~1;
    const int height = (settings.size.height() + 1) & ~1;

    m_staged = std::make_unique<OutputFile>(settings.fileName, settings.readFile);
    if (!m_staged->open()) {
        m_error = m_staged->errorString();
        m_staged.reset();
        return false;
    }
    const QByteArray path = QFile::encodeName(m_staged->temporaryName());
    int error = avformat_alloc_output_context2(&m_output, nullptr, m_format.muxer, path.constData());
    if (error < 0 || !m_output)
        return fail(error < 0 ? error : AVERROR(ENOMEM));
    const AVCodec *codec = avcodec_find_encoder_by_name(m_format.encoder);
    if (!codec)
        return fail(
            QCoreApplication::translate("Export", "the encoder %1 is missing.").arg(QLatin1String(m_format.encoder)));
    m_stream = avformat_new_stream(m_output, nullptr);
    m_codec = avcodec_alloc_context3(codec);
    if (!m_stream || !m_codec)
        return fail(AVERROR(ENOMEM));
    m_codec->width = width;
    m_codec->height = height;
    m_codec->time_base = AVRational{1, settings.fps};
    m_codec->framerate = AVRational{settings.fps, 1};
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->gop_size = 2 * settings.fps;
    m_codec->thread_count = 0;
    m_codec->bit_rate = 0;
    // What swscale writes: BT.601, limited range.
    m_codec->color_range = AVCOL_RANGE_MPEG;
    m_codec->colorspace = AVCOL_SPC_SMPTE170M;
    m_codec->color_primaries = AVCOL_PRI_SMPTE170M;
    m_codec->color_trc = AVCOL_TRC_SMPTE170M;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m_output->flags |= AVFMT_FLAG_BITEXACT; // no random identifiers: the same input gives the same file

    AVDictionary *options = nullptr;
    av_dict_parse_string(&options, m_format.options, "=", ":", 0);
    error = avcodec_open2(m_codec, codec, &options);
    const bool unknownOption = av_dict_count(options) > 0;
    av_dict_free(&options);
    if (error < 0)
        return fail(error);
    if (unknownOption)
        return fail(QCoreApplication::translate("Export", "the encoder %1 does not take its options.")
                        .arg(QLatin1String(m_format.encoder)));
    error = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    if (error < 0)
        return fail(error);
    m_stream->time_base = m_codec->time_base;

    error = avio_open(&m_output->pb, path.constData(), AVIO_FLAG_WRITE);
    if (error < 0)
        return fail(error);
    AVDictionary *muxerOptions = nullptr;
    if (QByteArray(m_format.muxer) == "mp4")
        av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    error = avformat_write_header(m_output, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (error < 0)
        return fail(error);
    m_headerWritten = true;

    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet)
        return fail(AVERROR(ENOMEM));
    m_frame->format = m_codec->pix_fmt;
    m_frame->width = width;
    m_frame->height = height;
    error = av_frame_get_buffer(m_frame, 0);
    if (error < 0)
        return fail(error);
    // AV_PIX_FMT_RGB32 is native-endian ARGB: the bytes of QImage::Format_RGB32.
    m_scaler = sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                              nullptr, nullptr);
    if (!m_scaler)
        return fail(AVERROR(ENOMEM));
    return true;
}

bool FfmpegEncoder::encode(AVFrame *frame)
{
    int error = avcodec_send_frame(m_codec, frame);
    if (error < 0)
        return fail(error);
    for (;;) {
        error = avcodec_receive_packet(m_codec, m_packet);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return true;
        if (error < 0)
            return fail(error);
        // The encoders leave the duration at 0; without it the last frame
        // has no length and the file ends one frame early.
        if (m_packet->duration == 0)
            m_packet->duration = 1;
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        error = av_interleaved_write_frame(m_output, m_packet);
        if (error < 0)
            return fail(error);
    }
}

bool FfmpegEncoder::addFrame(const QImage &image, int, qint64 ticks)
{
    if (!m_codec)
        return false;
    const QImage *source = &image;
    if (image.width() != m_codec->width || image.height() != m_codec->height
        || image.format() != QImage::Format_RGB32) {
        if (m_padded.size() != QSize(m_codec->width, m_codec->height))
            m_padded = QImage(m_codec->width, m_codec->height, QImage::Format_RGB32);
        m_padded.fill(Qt::black);
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < std::min(rgb.height(), m_padded.height()); ++y)
            memcpy(m_padded.scanLine(y), rgb.constScanLine(y), size_t(std::min(rgb.width(), m_padded.width())) * 4);
        source = &m_padded;
    }
    int error = av_frame_make_writable(m_frame);
    if (error < 0)
        return fail(error);
    const uint8_t *planes[1] = {source->constBits()};
    const int strides[1] = {int(source->bytesPerLine())};
    sws_scale(m_scaler, planes, strides, 0, source->height(), m_frame->data, m_frame->linesize);
    for (qint64 i = 0; i < std::max<qint64>(ticks, 1); ++i) {
        // A repeat: the encoder may still hold the picture; making it
        // writable copies it when it does.
        if (i > 0 && (error = av_frame_make_writable(m_frame)) < 0)
            return fail(error);
        m_frame->pts = m_pts++;
        if (!encode(m_frame))
            return false;
    }
    return true;
}

bool FfmpegEncoder::finish()
{
    if (!m_codec)
        return false;
    if (!encode(nullptr))
        return false;
    const int error = av_write_trailer(m_output);
    if (error < 0)
        return fail(error);
    // Closing does not report what failed to reach the file; the flush does.
    avio_flush(m_output->pb);
    if (m_output->pb->error < 0)
        return fail(m_output->pb->error);
    const int closed = avio_closep(&m_output->pb);
    if (closed < 0)
        return fail(closed);
    m_headerWritten = false;
    release();
    if (!m_staged->commit()) {
        m_error = m_staged->errorString();
        m_staged.reset();
        return false;
    }
    m_staged.reset();
    return true;
}

void FfmpegEncoder::release()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_output) {
        if (m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
        m_output = nullptr;
    }
    m_stream = nullptr;
    m_padded = QImage();
}

void FfmpegEncoder::discard()
{
    release();
    m_headerWritten = false;
    if (m_staged)
        m_staged->discard();
    m_staged.reset();
}

} // namespace

// The module's one entry (see videomodule.h): an encoder of its own for
// "mp4" or "webm", or null.
extern "C" Q_DECL_EXPORT AnimationEncoder *quorvaneCreateVideoEncoder(const char *container)
{
    if (std::strcmp(container, "mp4") == 0)
        return new FfmpegEncoder(mp4Format);
    if (std::strcmp(container, "webm") == 0)
        return new FfmpegEncoder(webmFormat);
    return nullptr;
}
