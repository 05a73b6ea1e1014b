// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/heliostransport.h"

#include "output/heliosprotocol.h"

#include <QCoreApplication>

#include <functional>
#include <optional>

HeliosDevice::~HeliosDevice() = default;

HeliosTransport::~HeliosTransport() = default;

namespace Helios {

namespace {

// Answers left over from an earlier user are read away, but no more than
// this many: a device that keeps talking must not hold us.
constexpr int MaxLeftOverAnswers = 16;
constexpr int LeftOverTimeoutMs = 5;
constexpr int QuestionTimeoutMs = 32;
// A question is asked twice, and up to three answers are read for each.
constexpr int Asks = 2;
constexpr int ReadsPerAsk = 3;

template <typename T>
std::optional<T> ask(HeliosDevice &device, const QByteArray &question,
                     const std::function<std::optional<T>(const QByteArray &)> &parse)
{
    for (int ask = 0; ask < Asks; ++ask) {
        const HeliosTransfer sent = device.writeControl(question, QuestionTimeoutMs);
        if (sent.outcome == HeliosTransfer::Outcome::Gone)
            return std::nullopt;
        if (!sent.done())
            continue;
        for (int read = 0; read < ReadsPerAsk; ++read) {
            QByteArray answer;
            const HeliosTransfer got = device.readAnswer(answer, QuestionTimeoutMs);
            if (got.outcome == HeliosTransfer::Outcome::Gone)
                return std::nullopt;
            if (!got.done())
                break;
            if (const std::optional<T> value = parse(answer))
                return value;
        }
    }
    return std::nullopt;
}

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

} // namespace

Identity identify(HeliosDevice &device)
{
    QByteArray leftOver;
    for (int i = 0; i < MaxLeftOverAnswers && device.readAnswer(leftOver, LeftOverTimeoutMs).done(); ++i)
        ;
    Identity identity;
    identity.firmware = ask<quint32>(device, firmwareRequest(), parseFirmware).value_or(0);
    identity.name = ask<QString>(device, nameRequest(), parseName).value_or(QString());
    return identity;
}

QString fallbackName(const QString &place)
{
    return QStringLiteral("Helios ") + place;
}

QList<DacInfo> listDevices(HeliosTransport &transport)
{
    QList<DacInfo> found;
    QStringList places;
    for (const QString &place : transport.devices()) {
        DacInfo info;
        info.protocol = QStringLiteral("helios");
        info.port = 0;
        info.maxRate = MaxRate;
        info.bufferCapacity = MaxFramePoints;
        QString problem;
        if (const std::unique_ptr<HeliosDevice> device = transport.open(place, &problem)) {
            const Identity identity = identify(*device);
            info.name = identity.name.isEmpty() ? fallbackName(place) : identity.name;
            if (identity.firmware > 0)
                info.firmware = QStringLiteral("firmware %1").arg(identity.firmware);
            info.state = QStringLiteral("idle");
        } else {
            info.name = fallbackName(place);
            info.state = QStringLiteral("no access");
        }
        info.host = info.name;
        found += info;
        places += place;
    }
    // Two DACs of one name are told apart by where they are plugged in.
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (qsizetype j = 0; j < found.size(); ++j) {
            if (i != j && found[j].name == found[i].name) {
                found[i].host = places[i];
                break;
            }
        }
    }
    return found;
}

std::unique_ptr<HeliosDevice> openDevice(HeliosTransport &transport, const QString &address, QString *error)
{
    const auto refuse = [&](const QString &why) -> std::unique_ptr<HeliosDevice> {
        if (error)
            *error = why;
        return nullptr;
    };
    const QStringList places = transport.devices();
    if (places.isEmpty())
        return refuse(Text::tr("No Helios DAC is plugged in."));
    QString problem;
    for (const QString &place : places) {
        const bool byPlace = address.isEmpty() || place == address || fallbackName(place) == address;
        std::unique_ptr<HeliosDevice> device = transport.open(place, &problem);
        if (!device) {
            if (byPlace)
                return refuse(Text::tr("Cannot open the Helios DAC at USB %1: %2").arg(place, problem));
            continue;
        }
        if (byPlace || identify(*device).name == address)
            return device;
    }
    if (!problem.isEmpty())
        return refuse(Text::tr("No Helios DAC named %1 could be opened (%2).").arg(address, problem));
    return refuse(Text::tr("No Helios DAC named %1 is plugged in.").arg(address));
}

} // namespace Helios
