// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/idnstandin.h"

#include <QMutex>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <chrono>
#include <optional>

namespace {

// Reads the two bytes at at and at + 1 as one big-endian value, so 0x12 then 0x34 give 0x1234; the
// callers check first that both bytes exist.
quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b.at(at)) << 8 | quint8(b.at(at + 1)));
}

// Joins two 16-bit reads, the high half first, so it reads the four bytes from at to at + 3.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return quint32(be16(b, at)) << 16 | be16(b, at + 2);
}

// Each reply starts with these four bytes: the command, a zero byte, then the request's sequence
// number big-endian, so the client can match the reply to its request.
QByteArray packetHeader(quint8 command, quint16 sequence)
{
    QByteArray out;
    out += char(command);
    out += char(0);
    out += char(sequence >> 8);
    out += char(sequence & 0xFF);
    return out;
}

// Cuts or zero-pads to exactly size bytes so that names fill fixed-width fields; "StandIn" at 20
// becomes 7 bytes followed by 13 zeros.
QByteArray padded(const QByteArray &bytes, int size)
{
    QByteArray out = bytes.left(size);
    out.resize(size, '\0');
    return out;
}

} // namespace

class IdnStandIn::Server : public QObject
{
public:
    explicit Server(const Options &options) : m_options(options) { }

    // Must run on the server's thread, which the constructor arranges, so that the socket belongs
    // to that thread; with port 0 the system picks the port, which is read back into m_port.
    void start()
    {
        m_socket = new QUdpSocket(this);
        m_socket->bind(m_options.address, m_options.port);
        m_port = m_socket->localPort();
        QObject::connect(m_socket, &QUdpSocket::readyRead, this, [this] { readAll(); });
    }
    // Runs on the server's thread from the destructor; with the socket gone and the pointer null,
    // readAll stops and no more datagrams arrive.
    void stopServing()
    {
        delete m_socket;
        m_socket = nullptr;
    }

    // One readyRead may stand for several datagrams, so the loop drains the queue; the lock is
    // taken per datagram so the test can read between them.
    void readAll()
    {
        while (m_socket && m_socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_socket->receiveDatagram();
            QMutexLocker lock(&mutex);
            take(datagram);
        }
    }

    // Called with mutex held. While stalled, every reply is dropped; the garbage flag replaces
    // exactly one reply and then clears itself.
    void answer(const QNetworkDatagram &to, const QByteArray &bytes)
    {
        if (m_stalled)
            return;
        QByteArray reply = bytes;
        if (m_garbageNext) {
            m_garbageNext = false;
            reply = QByteArray("\x11\x00\x00\x00garbage", 11);
        }
        m_socket->writeDatagram(reply, to.senderAddress(), quint16(to.senderPort()));
    }

    // Every datagram is recorded and counted towards largestDatagram before it is parsed; only
    // datagrams of at least four bytes with a known command get an answer or a count.
    void take(const QNetworkDatagram &datagram)
    {
        const QByteArray bytes = datagram.data();
        m_datagrams.append({bytes, nowNs()});
        m_largest = std::max(m_largest, int(bytes.size()));
        if (bytes.size() < 4)
            return;
        const quint8 command = quint8(bytes.at(0));
        const quint16 sequence = be16(bytes, 2);
        switch (command) {
        case 0x08: // ping: the payload comes back
            answer(datagram, packetHeader(0x09, sequence) + bytes.mid(4));
            return;
        // After the header come 40, the version, the status, a zero, the ID length, the ID padded
        // to 15 and the host name padded to 20: 4 + 1 + 15 + 20 = 40 bytes, the count the first
        // byte gives. An ID longer than 15 bytes is cut and its length byte says 15.
        case 0x10: {
            QByteArray out = packetHeader(0x11, sequence);
            out += char(40);
            out += char(0x10); // version 1.0
            out += char(m_options.status);
            out += char(0);
            const QByteArray id = m_options.unitId.left(15);
            out += char(id.size());
            out += padded(id, 15);
            out += padded(m_options.hostName, 20);
            answer(datagram, out);
            return;
        }
        // After the header come four bytes, the last being the service count in one byte, then one
        // 24-byte entry per service: id, type, flags, a zero and the name padded to 20.
        case 0x12: {
            QByteArray out = packetHeader(0x13, sequence);
            out += char(4);
            out += char(24);
            out += char(0);
            out += char(m_options.services.size());
            for (const Service &service : std::as_const(m_options.services)) {
                out += char(service.id);
                out += char(service.type);
                out += char(service.flags);
                out += char(0);
                out += padded(service.name, 20);
            }
            answer(datagram, out);
            return;
        }
        // Both commands are parsed the same way; 0x41 also gets an acknowledgement once its
        // message has been taken.
        case 0x40:
        case 0x41:
            channelMessage(bytes);
            if (command == 0x41)
                acknowledge(datagram, sequence);
            break;
        // A close command is counted whether or not it carries a message; a body is parsed first,
        // then the channel is marked closed and an unfinished frame is dropped without counting it
        // as lost.
        case 0x44:
        case 0x45:
            ++m_closeCommands;
            if (bytes.size() > 4)
                channelMessage(bytes);
            m_open = false;
            m_partial.reset();
            if (command == 0x45)
                acknowledge(datagram, sequence);
            break;
        default:
            return;
        }
        // Only channel messages and close commands reach this point. A sequence other than the
        // last one plus one counts as one gap, with 16-bit wrap, so 65535 followed by 0 is no gap;
        // the first message only sets the baseline.
        if (m_lastSequence >= 0 && sequence != quint16(m_lastSequence + 1))
            ++m_sequenceGaps;
        m_lastSequence = sequence;
    }

    // The acknowledgement carries a size byte of 4, the result code and two zero bytes. A result
    // set by the test is always sent; only when none is set does status bit 0x10 make it 0xEC.
    void acknowledge(const QNetworkDatagram &to, quint16 sequence)
    {
        QByteArray out = packetHeader(0x47, sequence);
        out += char(4);
        quint8 result = m_ackResult;
        if (!result && (m_options.status & 0x10))
            result = 0xEC;
        out += char(result);
        out += char(0);
        out += char(0);
        answer(to, out);
    }

    // Needs a 12-byte head: the packet header, a 16-bit total size, a content word and four bytes
    // that are not read here; the body starts at byte 12.
    void channelMessage(const QByteArray &bytes)
    {
        if (bytes.size() < 12)
            return;
        const int totalSize = be16(bytes, 4);
        const quint16 content = be16(bytes, 6);
        // The size counts everything after the packet header, so a 60-byte datagram must say 56; a
        // wrong size or a clear top bit in the content word makes the message ignored without a
        // count.
        if (totalSize != bytes.size() - 4 || !(content & 0x8000))
            return;
        const quint8 chunk = quint8(content & 0xFF);
        // On a continuation this bit ends the frame; on any other chunk it means a configuration
        // heads the body.
        const bool flag = content & 0x4000;
        QByteArray body = bytes.mid(12);

        // A continuation adds its body to the frame in progress; with no frame in progress it
        // counts as lost and is dropped.
        if (chunk == 0xC0) {
            if (!m_partial) {
                ++m_lost;
                return;
            }
            m_partialBytes += body;
            ++m_partial->fragments;
            if (flag)
                finishFrame();
            return;
        }
        if (m_partial) {
            // A new message before the last one ended: that frame is lost.
            ++m_lost;
            m_partial.reset();
        }
        // The configuration has a 4-byte head: a word count, flags, service id and mode, then
        // count × 4 bytes of descriptors, read two 16-bit tags per word, so 2 words give 4 tags.
        // If it is too short, the whole message is dropped.
        bool hadConfig = false;
        if (flag) {
            if (body.size() < 4)
                return;
            const int words = quint8(body.at(0));
            const quint8 flags = quint8(body.at(1));
            if (body.size() < 4 + words * 4)
                return;
            ++m_configurations;
            hadConfig = true;
            // A closing configuration ends the message here, so any frame data after it is
            // ignored.
            if (flags & 0x02) {
                ++m_channelCloses;
                m_open = false;
                return;
            }
            if (flags & 0x01)
                m_open = true;
            m_serviceId = quint8(body.at(2));
            m_serviceMode = quint8(body.at(3));
            m_descriptors.clear();
            for (int i = 0; i < words * 2; ++i)
                m_descriptors.append(be16(body, 4 + i * 2));
            body = body.mid(4 + words * 4);
        }
        // An empty chunk counts as a keep-alive only without a configuration; one that carries
        // only a configuration counts as a configuration.
        if (chunk == 0x00) {
            if (!hadConfig)
                ++m_keepAlives;
            return;
        }
        // Chunk 0x02 is finished at once; 0x03 waits for continuations that end with the flag; any
        // other chunk type is ignored.
        if (chunk != 0x02 && chunk != 0x03)
            return;
        m_partial = Frame();
        m_partial->hadConfig = hadConfig;
        m_partialBytes = body;
        if (chunk == 0x02)
            finishFrame();
    }

    // The joined bytes start with a 32-bit word whose top byte is the flags and whose low 24 bits
    // are the duration, followed by 7-byte samples. For example, 27 bytes give 3 samples; the 2
    // bytes left over make it count as lost, although the frame is still recorded.
    void finishFrame()
    {
        // Copied before reset, which destroys the optional; hadConfig and the fragment count carry
        // over into the recorded frame.
        Frame frame = *m_partial;
        m_partial.reset();
        const QByteArray &b = m_partialBytes;
        // With no room for the head word, nothing is recorded and the frame counts as lost.
        if (b.size() < 4) {
            ++m_lost;
            return;
        }
        const quint32 head = be32(b, 0);
        frame.flags = quint8(head >> 24);
        frame.durationUs = head & 0xFFFFFF;
        // x, y as 16 bits, then red, green, blue as 8 bits: what the
        // configuration describes.
        for (qsizetype at = 4; at + 7 <= b.size(); at += 7) {
            Sample s;
            s.x = qint16(be16(b, at));
            s.y = qint16(be16(b, at + 2));
            s.red = quint8(b.at(at + 4));
            s.green = quint8(b.at(at + 5));
            s.blue = quint8(b.at(at + 6));
            frame.samples.push_back(s);
        }
        if ((b.size() - 4) % 7 != 0)
            ++m_lost;
        // Stamped when its last piece arrives, on the same clock as the datagrams.
        frame.atNs = nowNs();
        m_frames.append(frame);
    }

    // Guards every field below between the server's thread and the test's thread.
    mutable QMutex mutex;
    Options m_options;
    QUdpSocket *m_socket = nullptr;
    quint16 m_port = 0;
    bool m_stalled = false;
    bool m_garbageNext = false;
    quint8 m_ackResult = 0;
    bool m_open = false;
    QList<Datagram> m_datagrams;
    QList<Frame> m_frames;
    std::optional<Frame> m_partial;
    QByteArray m_partialBytes;
    QList<quint16> m_descriptors;
    // Both stay -1 until a configuration arrives.
    int m_serviceId = -1;
    int m_serviceMode = -1;
    int m_channelCloses = 0;
    int m_closeCommands = 0;
    int m_keepAlives = 0;
    int m_configurations = 0;
    int m_lost = 0;
    int m_sequenceGaps = 0;
    // -1 means no message yet, so the first one cannot count as a gap.
    int m_lastSequence = -1;
    int m_largest = 0;
};

IdnStandIn::IdnStandIn() : IdnStandIn(Options())
{
}

// The server has no parent so that it can move to the thread; start runs there and blocks, so the
// port is known when the constructor returns.
IdnStandIn::IdnStandIn(const Options &options) : m_server(new Server(options))
{
    m_server->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_server, [s = m_server] { s->start(); }, Qt::BlockingQueuedConnection);
}

// The socket is closed on its own thread first; the server is then handed to deleteLater when the
// thread's loop finishes, and wait joins the thread.
IdnStandIn::~IdnStandIn()
{
    QMetaObject::invokeMethod(
        m_server, [s = m_server] { s->stopServing(); }, Qt::BlockingQueuedConnection);
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

// Steady clock, so the differences between arrival times cannot jump when the wall clock is
// changed.
qint64 IdnStandIn::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint16 IdnStandIn::port() const
{
    // Read without the lock: it is written once in start, before the constructor returns.
    return m_server->m_port;
}

QString IdnStandIn::url() const
{
    return QStringLiteral("idn://127.0.0.1:%1").arg(port());
}

// Each getter copies the member under the lock, so the test gets a snapshot that later datagrams
// do not change.
#define STANDIN_GET(type, name, member)                                                                                \
    type IdnStandIn::name() const                                                                                      \
    {                                                                                                                  \
        QMutexLocker lock(&m_server->mutex);                                                                           \
        return m_server->member;                                                                                       \
    }

STANDIN_GET(QList<IdnStandIn::Datagram>, datagrams, m_datagrams)
STANDIN_GET(QList<IdnStandIn::Frame>, frames, m_frames)
STANDIN_GET(QList<quint16>, descriptors, m_descriptors)
STANDIN_GET(int, serviceMode, m_serviceMode)
STANDIN_GET(int, serviceId, m_serviceId)
STANDIN_GET(int, channelCloses, m_channelCloses)
STANDIN_GET(int, closeCommands, m_closeCommands)
STANDIN_GET(int, keepAlives, m_keepAlives)
STANDIN_GET(int, configurations, m_configurations)
STANDIN_GET(int, lostFrames, m_lost)
STANDIN_GET(int, sequenceGaps, m_sequenceGaps)
STANDIN_GET(int, largestDatagram, m_largest)
STANDIN_GET(bool, isOpen, m_open)

#undef STANDIN_GET

std::vector<IdnStandIn::Sample> IdnStandIn::samples() const
{
    QMutexLocker lock(&m_server->mutex);
    std::vector<Sample> out;
    // Samples are concatenated in frame order, with no marker where one frame ends.
    for (const Frame &frame : std::as_const(m_server->m_frames))
        out.insert(out.end(), frame.samples.begin(), frame.samples.end());
    return out;
}

bool IdnStandIn::anyLit(const std::vector<Sample> &samples, size_t from)
{
    // Looks only from index from on; a from at or past the end gives false.
    for (size_t i = from; i < samples.size(); ++i) {
        if (samples[i].isLit())
            return true;
    }
    return false;
}

void IdnStandIn::setStatus(quint8 status)
{
    QMutexLocker lock(&m_server->mutex);
    // Takes effect from the next scan reply and the next acknowledgement.
    m_server->m_options.status = status;
}

void IdnStandIn::setAcknowledgementResult(quint8 result)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_ackResult = result;
}

void IdnStandIn::stall()
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_stalled = true;
}

void IdnStandIn::answerGarbageNext()
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_garbageNext = true;
}

void IdnStandIn::clear()
{
    QMutexLocker lock(&m_server->mutex);
    // Only the recorded datagrams and frames are cleared; the counters, descriptors, sequence
    // baseline and open state are kept.
    m_server->m_datagrams.clear();
    m_server->m_frames.clear();
}
