// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Any bytes: the ILDA checker reads them without failing and puts every
// finding inside the file; when they load as ILDA, the frames written in
// format 4 and in format 0 are files the checker finds clean, and format 4
// reads back to the same points.
#include "fuzzsupport.h"

#include "formats/ildachecker.h"
#include "formats/ildawriter.h"
#include "model/framedocument.h"

#include <QBuffer>
#include <QStringList>

namespace {

IldaChecker::Report check(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    IldaChecker::Report report = IldaChecker::check(buffer);
    if (!report.failure.isEmpty())
        Fuzz::fail("the checker could not read a buffer", report.failure);
    for (const IldaChecker::Finding &finding : report.findings) {
        if (finding.offset < 0 || finding.offset > bytes.size())
            Fuzz::fail("a finding outside the file", finding.text);
    }
    if (report.errors + report.warnings != report.findings.size())
        Fuzz::fail("the counts do not add up");
    return report;
}

QByteArray written(const QList<Frame> &frames, int format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString error = IldaWriter::write(frames, format, buffer);
    if (!error.isEmpty())
        Fuzz::fail("the writer refused loaded frames", error);
    const IldaChecker::Report report = check(buffer.data());
    if (!report.findings.isEmpty())
        Fuzz::fail("a written file has findings", report.findings.first().text);
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(Fuzz::bytes(data, size));

    Fuzz::loadAndCheck(Fuzz::bytes(data, size), QStringLiteral("input.ild"), Fuzz::ildaMessages());
    const QList<Frame> frames = FrameDocument::instance().frames();
    if (frames.isEmpty())
        return 0;
    written(frames, 0);
    const QByteArray bytes = written(frames, 4);
    Fuzz::loadAndCheck(bytes, QStringLiteral("written.ild"), QStringList());
    const QList<Frame> back = FrameDocument::instance().frames();
    if (back.size() != frames.size())
        Fuzz::fail("the written file has another number of frames");
    for (int f = 0; f < frames.size(); ++f) {
        const Frame &a = frames.at(f);
        const Frame &b = back.at(f);
        const bool same = a.pointCount() == 0 ? b.pointCount() == 1 && b.point(0) == FramePoint::defaultPoint()
                                              : b.pointCount() == a.pointCount()
                && std::equal(a.constData(), a.constData() + a.pointCount(), b.constData());
        if (!same)
            Fuzz::fail("a written frame reads back differently", QString::number(f));
    }
    return 0;
}
