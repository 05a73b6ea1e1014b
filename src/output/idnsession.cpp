// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/idnsession.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Idn;

namespace {

// The same writer as in the protocol file, whose copy sits in that file's unnamed namespace.
void put16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

// High half first, so the whole value goes out big-endian.
void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value & 0xFFFF));
}

// Eight bytes, matching ChannelHeaderSize; totalSize must count these eight plus whatever body
// follows.
QByteArray channelHeader(quint16 totalSize, quint16 contentId, quint32 timestamp)
{
    QByteArray out;
    put16(out, totalSize);
    put16(out, contentId);
    put32(out, timestamp);
    return out;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("IdnSession", text);
}

} // namespace

IdnSession::IdnSession(const Settings &settings, const DacLink::Source &source) : m_settings(settings), m_source(source)
{
    // A rate of at least 1 keeps the divisions by rate in sendFrame and frameMessage from dividing
    // by zero.
    m_settings.rate = std::max<quint32>(m_settings.rate, 1);
    // Room for the headers, a configuration and at least one sample.
    m_settings.maxDatagram = std::max(m_settings.maxDatagram, HeaderSize + ChannelHeaderSize + ConfigSize + 12);
}

QList<QByteArray> IdnSession::frameMessage(const DacPoint *points, int count, quint32 rate, bool withConfig,
                                           quint8 serviceId, quint32 timestamp, quint16 *sequence, int maxDatagram,
                                           quint8 clientGroup, bool askAcknowledgement)
{
    // The span from the first sample to the last, count − 1 steps: 3 samples at 30000 per second
    // last 2 × 1000000 / 30000 = 66 µs. The cap fits the 24-bit field; one sample lasts 0.
    const quint32 duration = count > 1
        ? quint32(std::min<qint64>(qint64(count - 1) * 1000000 / std::max<quint32>(rate, 1), MaxDurationUs))
        : 0;
    QByteArray body;
    body.reserve(ConfigSize + ChunkHeaderSize + qsizetype(count) * SampleSize);
    if (withConfig)
        appendConfig(body, ConfigFlag::Routing, serviceId);
    // The chunk header: the flags in its top byte and the duration in its low 24 bits.
    put32(body, quint32(FrameOnce) << 24 | duration);
    appendSamples(body, points, count);

    const quint16 config = withConfig ? ContentId::ConfigOrLast : 0;
    // Only the first datagram of a message asks for an acknowledgement; continuations are plain
    // channel messages.
    const quint8 first = askAcknowledgement ? Command::ChannelMessageAckRequest : Command::ChannelMessage;
    // The body bytes one datagram carries after the packet and channel headers.
    const int room = maxDatagram - HeaderSize - ChannelHeaderSize;
    QList<QByteArray> out;
    if (body.size() <= room) {
        QByteArray datagram = header(first, (*sequence)++, clientGroup);
        datagram += channelHeader(quint16(ChannelHeaderSize + body.size()),
                                  ContentId::ChannelMessage | config | Chunk::Frame, timestamp);
        datagram += body;
        out.append(datagram);
        return out;
    }
    // The first fragment holds the configuration and the chunk header;
    // continuations carry the rest of the bytes (a sample may straddle two)
    // and the last one says so.
    qsizetype at = 0;
    quint32 stamp = timestamp;
    while (at < body.size()) {
        const qsizetype take = std::min<qsizetype>(room, body.size() - at);
        // Example: room 1442 and a 3000-byte body give pieces of 1442, 1442 and 116 bytes; only
        // the third is marked as the last.
        const bool isFirst = at == 0;
        const bool isLast = at + take == body.size();
        const quint16 content = ContentId::ChannelMessage
            | (isFirst ? quint16(config | Chunk::FrameFirst)
                       : quint16(Chunk::FrameContinuation | (isLast ? ContentId::ConfigOrLast : 0)));
        QByteArray datagram = header(isFirst ? first : Command::ChannelMessage, (*sequence)++, clientGroup);
        // Each fragment gets the next sequence number and a timestamp one above the one before.
        datagram += channelHeader(quint16(ChannelHeaderSize + take), content, stamp++);
        datagram += body.mid(at, take);
        out.append(datagram);
        at += take;
    }
    return out;
}

QByteArray IdnSession::keepAlive(quint32 timestamp, quint16 sequence, quint8 clientGroup)
{
    // A void chunk with no body; the caller supplies and advances the sequence number.
    QByteArray datagram = header(Command::ChannelMessage, sequence, clientGroup);
    datagram += channelHeader(ChannelHeaderSize, ContentId::ChannelMessage | Chunk::Void, timestamp);
    return datagram;
}

QList<QByteArray> IdnSession::closeMessages(quint32 timestamp, quint16 *sequence, quint8 clientGroup)
{
    QByteArray message = header(Command::ChannelMessage, (*sequence)++, clientGroup);
    // The 4 extra bytes are exactly what appendConfig writes for a Close configuration.
    message += channelHeader(ChannelHeaderSize + 4, ContentId::ChannelMessage | ContentId::ConfigOrLast | Chunk::Void,
                             timestamp);
    appendConfig(message, ConfigFlag::Close, 0);
    // The Close command follows the closing message, and each takes its own sequence number.
    return {message, header(Command::Close, (*sequence)++, clientGroup)};
}

void IdnSession::failWith(const QString &why)
{
    // The first fault's text is kept, and an ended session never turns faulted.
    if (m_state == State::Faulted || m_state == State::Ended)
        return;
    m_state = State::Faulted;
    m_fault = why;
}

void IdnSession::failWithBadReply()
{
    failWith(tr("The IDN unit sent a reply the protocol does not allow."));
}

QByteArray IdnSession::request(quint8 command, qint64 nowUs)
{
    // The send time drives poll's retries; each request takes a new sequence number.
    m_requestSentUs = nowUs;
    return header(command, m_sequence++, m_settings.clientGroup);
}

void IdnSession::received(const QByteArray &datagram, qint64 nowUs)
{
    if (m_state == State::Faulted || m_state == State::Ended)
        return;
    const std::optional<Header> head = parseHeader(datagram);
    // Anything shorter than a packet header faults the session.
    if (!head) {
        failWithBadReply();
        return;
    }
    switch (head->command) {
    case Command::ScanResponse: {
        const std::optional<Unit> unit = parseScanResponse(datagram);
        if (!unit) {
            failWithBadReply();
            return;
        }
        // An answer to an earlier request of the greeting, late: nothing new.
        if (m_state != State::Scanning)
            return;
        // The flags are checked in a fixed order, so a unit both offline and occupied is reported
        // as offline.
        m_unitStatus = unit->status;
        if (unit->status & UnitStatus::Malfunction)
            failWith(tr("The IDN unit reports a malfunction."));
        else if (unit->status & UnitStatus::Offline)
            failWith(tr("The IDN unit is offline."));
        else if (unit->status & UnitStatus::Excluded)
            failWith(tr("The IDN unit excludes this computer."));
        else if (unit->status & UnitStatus::Occupied)
            failWith(tr("The IDN unit is occupied by another client."));
        else {
            m_state = State::Mapping;
            // Clearing the request time makes the next poll send the service map request at once,
            // and the reply timeout starts again for this step.
            m_requestSentUs = -1;
            m_greetingSinceUs = nowUs;
        }
        return;
    }
    case Command::ServiceMapResponse: {
        const std::optional<QList<Service>> services = parseServiceMap(datagram);
        if (!services) {
            failWithBadReply();
            return;
        }
        if (m_state != State::Mapping)
            return;
        const Service *chosen = nullptr;
        for (const Service &service : *services) {
            if (service.type != LaserProjector)
                continue;
            // With a configured ID, only that laser projector entry is taken. Otherwise the first
            // laser projector is taken and a later default one replaces it: ids 1 and 2, with 2
            // default, pick 2.
            if (m_settings.serviceId > 0 ? service.id == m_settings.serviceId
                                         : (!chosen || (service.flags & DefaultService)))
                chosen = &service;
            // Without a configured ID, the search stops at the first default laser projector.
            if (chosen && m_settings.serviceId == 0 && (chosen->flags & DefaultService))
                break;
        }
        if (!chosen) {
            failWith(m_settings.serviceId > 0
                         ? tr("The IDN unit has no laser projector service %1.").arg(m_settings.serviceId)
                         : tr("The IDN unit offers no laser projector."));
            return;
        }
        m_serviceId = chosen->id;
        m_state = State::Streaming;
        return;
    }
    case Command::Acknowledgement: {
        const std::optional<Acknowledgement> ack = parseAcknowledgement(datagram);
        if (!ack) {
            failWithBadReply();
            return;
        }
        takeAcknowledgement(*ack);
        return;
    }
    // A ping response changes nothing.
    case Command::PingResponse:
        return;
    default:
        // Any other command from the unit faults the session.
        failWithBadReply();
        return;
    }
}

void IdnSession::takeAcknowledgement(const Acknowledgement &ack)
{
    // Acknowledgements are matched to requests in order: each pops the oldest configuration that
    // still waits.
    if (!m_unacknowledged.empty())
        m_unacknowledged.pop_front();
    // Codes from 0x80 on are errors (negative as signed bytes).
    if (ack.result < 0x80)
        return;
    switch (ack.result) {
    case Result::Occupied:
        failWith(tr("The IDN unit is occupied by another client."));
        break;
    case Result::Excluded:
        failWith(tr("The IDN unit excludes this computer."));
        break;
    case Result::BadPayload:
        failWith(tr("The IDN unit refused the stream's data."));
        break;
    default:
        failWith(tr("The IDN unit reports an error (code 0x%1).").arg(QString::number(ack.result, 16).toUpper()));
        break;
    }
}

void IdnSession::forgetScanned(qint64 nowUs)
{
    // Frames are queued in time order, so finished ones are all at the front.
    while (!m_queue.empty() && m_queue.front().endUs <= nowUs)
        m_queue.pop_front();
}

// Frames not yet started count fully, and the one playing counts pro rata: 100 samples from 1000
// µs to 2000 µs give 50 at 1500 µs.
int IdnSession::estimatedFullness(qint64 nowUs) const
{
    qint64 samples = 0;
    for (const Queued &frame : m_queue) {
        if (nowUs <= frame.startUs)
            samples += frame.samples;
        else if (nowUs < frame.endUs)
            samples += qint64(frame.samples) * (frame.endUs - nowUs) / (frame.endUs - frame.startUs);
    }
    return int(samples);
}

QList<QByteArray> IdnSession::sendFrame(qint64 nowUs)
{
    // The longest frame a chunk's duration can describe at this rate.
    const qint64 longest = std::clamp<qint64>(qint64(MaxDurationUs) * m_settings.rate / 1000000, 2, 65535);
    int count = 0;
    // A frame of one sample lasts no time: such scans join the next.
    while (count < 2) {
        const int left = m_source.scanRemaining ? m_source.scanRemaining() : 0;
        if (left <= 0)
            break;
        // count never grows past longest, so one chunk always holds the whole frame.
        const int take = int(std::min<qint64>(left, longest - count));
        m_points.resize(size_t(count + take));
        // A source that gives fewer than it was asked ends the gathering.
        const int given = std::clamp(m_source.fill(m_points.data() + count, take), 0, take);
        count += given;
        if (given < take)
            break;
    }
    // A source with under two samples left is done, though a single sample is still sent.
    if (count < 2)
        m_sourceDone = true;
    if (count == 0)
        return {};

    const qint64 durationUs = count > 1 ? qint64(count - 1) * 1000000 / m_settings.rate : 0;
    // The configuration goes first, then again after each configIntervalUs; the same flag asks for
    // an acknowledgement, so each configuration sent waits for one.
    const bool withConfig = m_configSentUs < 0 || nowUs - m_configSentUs >= m_settings.configIntervalUs;
    const QList<QByteArray> out
        = frameMessage(m_points.data(), count, m_settings.rate, withConfig, quint8(m_serviceId), quint32(nowUs),
                       &m_sequence, m_settings.maxDatagram, m_settings.clientGroup, withConfig);
    if (withConfig) {
        m_configSentUs = nowUs;
        m_unacknowledged.push_back(nowUs);
    }
    // Frames play back to back: each starts at the later of now and the end of the one queued
    // before it.
    const qint64 start = m_queue.empty() ? nowUs : std::max(nowUs, m_queue.back().endUs);
    m_queue.push_back({start, start + durationUs, count});
    // The reported capacity is twice the largest frame sent so far.
    m_capacity = std::max(m_capacity, 2 * count);
    m_lastSentUs = nowUs;
    // From now on, end() and stopNow() send closing messages.
    m_channelOpen = true;
    return out;
}

QList<QByteArray> IdnSession::poll(qint64 nowUs)
{
    QList<QByteArray> out;
    switch (m_state) {
    case State::Faulted:
    case State::Ended:
        return out;
    case State::Scanning:
    case State::Mapping:
        // The greeting timeout runs from the first poll in this state.
        if (m_greetingSinceUs < 0)
            m_greetingSinceUs = nowUs;
        if (nowUs - m_greetingSinceUs > m_settings.replyTimeoutUs) {
            failWith(QCoreApplication::translate("LaserOutput", "Cannot reach the DAC at %1: %2")
                         .arg(m_settings.address, QCoreApplication::translate("LaserOutput", "no answer")));
            return out;
        }
        // UDP may lose a request: ask again until the unit answers.
        if (m_requestSentUs < 0 || nowUs - m_requestSentUs >= m_settings.retryUs)
            out.append(request(m_state == State::Scanning ? Command::ScanRequest : Command::ServiceMapRequest, nowUs));
        return out;
    case State::Streaming:
        break;
    }

    // The oldest configuration still without an acknowledgement decides when the unit is taken as
    // gone.
    if (!m_unacknowledged.empty() && nowUs - m_unacknowledged.front() > m_settings.replyTimeoutUs) {
        failWith(tr("The IDN unit stopped answering."));
        return out;
    }
    forgetScanned(nowUs);
    // A frame is sent once the last queued one has begun to play, so at most one frame waits ahead
    // of the one scanning.
    if (!m_sourceDone && (m_queue.empty() || nowUs >= m_queue.back().startUs))
        out += sendFrame(nowUs);
    // Once the source is done and every frame has been scanned, the channel is closed and the
    // session ends.
    if (m_sourceDone && m_queue.empty()) {
        out += end(nowUs);
        return out;
    }
    // A keep-alive goes out after keepAliveUs with nothing sent.
    if (m_lastSentUs >= 0 && nowUs - m_lastSentUs >= m_settings.keepAliveUs) {
        out.append(keepAlive(quint32(nowUs), m_sequence++, m_settings.clientGroup));
        m_lastSentUs = nowUs;
    }
    return out;
}

qint64 IdnSession::nextPollUs(qint64 nowUs) const
{
    switch (m_state) {
    case State::Faulted:
    case State::Ended:
        return nowUs + m_settings.keepAliveUs;
    case State::Scanning:
    case State::Mapping:
        return std::max(nowUs, (m_requestSentUs < 0 ? nowUs : m_requestSentUs + m_settings.retryUs));
    case State::Streaming:
        break;
    }
    qint64 next = m_lastSentUs >= 0 ? m_lastSentUs + m_settings.keepAliveUs : nowUs;
    if (!m_unacknowledged.empty())
        next = std::min(next, m_unacknowledged.front() + m_settings.replyTimeoutUs + 1);
    // When the source is done, wake as the last frame ends to close; otherwise as it starts, to
    // send the next.
    if (m_sourceDone)
        next = std::min(next, m_queue.empty() ? nowUs : m_queue.back().endUs);
    else
        next = std::min(next, m_queue.empty() ? nowUs : m_queue.back().startUs);
    // Never earlier than now.
    return std::max(next, nowUs);
}

QList<QByteArray> IdnSession::stopNow(qint64 nowUs)
{
    if (m_state != State::Streaming)
        return {};
    QList<QByteArray> out = closeMessages(quint32(nowUs), &m_sequence, m_settings.clientGroup);
    // The unit dropped what it held; the next frame opens the channel again.
    m_channelOpen = false;
    m_queue.clear();
    m_unacknowledged.clear();
    // The next frame carries the configuration again.
    m_configSentUs = -1;
    m_lastSentUs = nowUs;
    // Frames are taken from the source again on the next poll.
    m_sourceDone = false;
    return out;
}

QList<QByteArray> IdnSession::end(qint64 nowUs)
{
    QList<QByteArray> out;
    // Closing messages go out only if a frame has opened the channel and the session has not
    // already ended.
    if (m_channelOpen && m_state != State::Ended)
        out = closeMessages(quint32(nowUs), &m_sequence, m_settings.clientGroup);
    m_channelOpen = false;
    // A faulted session keeps its fault; its queue is still emptied.
    if (m_state != State::Faulted)
        m_state = State::Ended;
    m_queue.clear();
    return out;
}
