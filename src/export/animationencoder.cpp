// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "export/animationencoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>

// Every format's maker, defined in the format's own file.
std::unique_ptr<AnimationEncoder> makeGifEncoder();
std::unique_ptr<AnimationEncoder> makeMp4Encoder();
std::unique_ptr<AnimationEncoder> makeWebmEncoder();
std::unique_ptr<AnimationEncoder> makePngSeriesEncoder();

namespace AnimationEncoders {

namespace {

// The animation formats by file ending: adding a format is its file and a
// line here.
const struct
{
    const char *suffix;
    std::unique_ptr<AnimationEncoder> (*make)();
} animationFormats[] = {
    {"gif", makeGifEncoder},
    {"mp4", makeMp4Encoder},
    {"webm", makeWebmEncoder},
};

struct NumberPattern
{
    qsizetype start = -1; // -1: none
    qsizetype length = 0;
    int width = 0; // least number of digits
};

// The number patterns of a name, read as printf reads its format: "%%" is
// one "%", and a "%" that starts neither is itself.
QList<NumberPattern> numberPatterns(const QString &fileName)
{
    QList<NumberPattern> patterns;
    const qsizetype n = fileName.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (fileName.at(i) != QLatin1Char('%') || i + 1 >= n)
            continue;
        const QChar next = fileName.at(i + 1);
        if (next == QLatin1Char('%')) {
            ++i;
        } else if (next == QLatin1Char('d')) {
            patterns.append(NumberPattern{i, 2, 0});
            ++i;
        } else if (next == QLatin1Char('0') && i + 3 < n && fileName.at(i + 2) >= QLatin1Char('1')
                   && fileName.at(i + 2) <= QLatin1Char('9') && fileName.at(i + 3) == QLatin1Char('d')) {
            patterns.append(NumberPattern{i, 4, fileName.at(i + 2).digitValue()});
            i += 3;
        }
    }
    return patterns;
}

} // namespace

Kind kindOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto &format : animationFormats) {
        if (suffix == QLatin1String(format.suffix))
            return Kind::Animation;
    }
    return hasNumberPattern(fileName) ? Kind::Series : Kind::Image;
}

QByteArray imageFormat(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QByteArrayLiteral("png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QByteArrayLiteral("jpg");
    return QByteArray();
}

QString outputNameProblem(const QString &fileName)
{
    if (kindOf(fileName) == Kind::Animation)
        return QString();
    if (imageFormat(fileName).isEmpty())
        return QCoreApplication::translate("Export",
                                           "Cannot write %1: use a name ending in .png, .jpg or .jpeg for an image, "
                                           "such a name with a number pattern (frame%04d.png) for a series of "
                                           "images, or a name ending in .gif, .mp4 or .webm for an animation.")
            .arg(fileName);
    if (numberPatterns(fileName).size() > 1)
        return QCoreApplication::translate("Export",
                                           "Cannot write %1: use one number pattern (%d or %04d), and %% for a "
                                           "literal %.")
            .arg(fileName);
    return QString();
}

bool hasNumberPattern(const QString &fileName)
{
    return !numberPatterns(fileName).isEmpty();
}

QString numberedName(const QString &fileName, int number)
{
    const QList<NumberPattern> patterns = numberPatterns(fileName);
    if (patterns.isEmpty())
        return fileName;
    const NumberPattern &first = patterns.constFirst();
    QString name;
    name.reserve(fileName.size() + 10);
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        if (i == first.start) {
            name += QStringLiteral("%1").arg(number, first.width, 10, QLatin1Char('0'));
            i += first.length - 1;
        } else {
            name += fileName.at(i);
            if (fileName.at(i) == QLatin1Char('%') && i + 1 < fileName.size() && fileName.at(i + 1) == QLatin1Char('%'))
                ++i;
        }
    }
    return name;
}

std::unique_ptr<AnimationEncoder> createEncoder(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto &format : animationFormats) {
        if (suffix == QLatin1String(format.suffix))
            return format.make();
    }
    if (hasNumberPattern(fileName))
        return makePngSeriesEncoder();
    return nullptr;
}

QStringList animationSuffixes()
{
    QStringList suffixes;
    for (const auto &format : animationFormats)
        suffixes << QLatin1String(format.suffix);
    return suffixes;
}

} // namespace AnimationEncoders
