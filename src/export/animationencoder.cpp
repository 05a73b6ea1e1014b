#include "export/animationencoder.h"

#include <QFileInfo>
#include <QRegularExpression>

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

const QRegularExpression &numberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("%(0[1-9])?d"));
    return pattern;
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

bool hasNumberPattern(const QString &fileName)
{
    return numberPattern().match(fileName).hasMatch();
}

QString numberedName(const QString &fileName, int number)
{
    const QRegularExpressionMatch match = numberPattern().match(fileName);
    if (!match.hasMatch())
        return fileName;
    const int width = match.captured(1).isEmpty() ? 0 : match.captured(1).mid(1).toInt();
    QString name = fileName;
    name.replace(match.capturedStart(), match.capturedLength(),
                 QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')));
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
