#include "ui/siblingfiles.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace SiblingFiles {

namespace {

const char *const readableEndings[] = {".ild", ".ilda", ".pic", ".ccat", ".ani"};

QCollator makeCollator()
{
    // The C locale compares code points only, numbers included; file
    // managers there still sort naturally.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

bool isReadableKind(const QString &fileName)
{
    for (const char *ending : readableEndings) {
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool comesBefore(const QString &a, const QString &b)
{
    static const QCollator collator = makeCollator();
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

QStringList list(const QString &folder)
{
    QStringList patterns;
    for (const char *ending : readableEndings)
        patterns << QLatin1Char('*') + QLatin1String(ending);
    QStringList names = QDir(folder).entryList(patterns, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The patterns' letter case follows the file system; the endings do not.
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &name) { return !isReadableKind(name); }),
                names.end());
    std::sort(names.begin(), names.end(), comesBefore);
    return names;
}

QString neighbour(const QString &path, int step)
{
    if (path.isEmpty() || step == 0)
        return QString();
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QStringList names = list(info.absolutePath());
    QString found;
    if (step > 0) {
        const auto next = std::upper_bound(names.begin(), names.end(), name, comesBefore);
        if (next != names.end())
            found = *next;
    } else {
        const auto at = std::lower_bound(names.begin(), names.end(), name, comesBefore);
        if (at != names.begin())
            found = *(at - 1);
    }
    return found.isEmpty() ? QString() : info.absoluteDir().filePath(found);
}

} // namespace SiblingFiles
