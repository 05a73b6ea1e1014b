// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/siblingfiles.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace SiblingFiles {

namespace {

// Shared by isReadableKind, which matches them in any letter case, and by list, which turns them
// into glob patterns.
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
    // Built on the first call and kept, so a later change of the default locale does not alter the
    // order.
    static const QCollator collator = makeCollator();
    const int order = collator.compare(a, b);
    // Ties from case folding, such as "A.ild" and "a.ild", fall back to code point order, giving a
    // strict order that the sort and the binary searches in neighbours need.
    return order != 0 ? order < 0 : a < b;
}

QStringList list(const QString &folder)
{
    QStringList patterns;
    for (const char *ending : readableEndings)
        patterns << QLatin1Char('*') + QLatin1String(ending);
    // Unsorted, since the names are sorted below.
    QStringList names = QDir(folder).entryList(patterns, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The patterns' letter case follows the file system; the endings do not.
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &name) { return !isReadableKind(name); }),
                names.end());
    std::sort(names.begin(), names.end(), comesBefore);
    return names;
}

Neighbours neighbours(const QString &path)
{
    Neighbours found;
    if (path.isEmpty())
        return found;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QStringList names = list(info.absolutePath());
    // Binary searches on the sorted list find where name belongs even if it is gone: with f1, f2,
    // f10, name f2 gives next f10 and previous f1; name f3 gives next f10 and previous f2.
    const auto after = std::upper_bound(names.begin(), names.end(), name, comesBefore);
    if (after != names.end())
        found.next = info.absoluteDir().filePath(*after);
    const auto at = std::lower_bound(names.begin(), names.end(), name, comesBefore);
    if (at != names.begin())
        found.previous = info.absoluteDir().filePath(*(at - 1));
    return found;
}

QString neighbour(const QString &path, int step)
{
    // Only the sign of step counts: any positive step gives next, any negative previous.
    if (step == 0)
        return QString();
    const Neighbours found = neighbours(path);
    return step > 0 ? found.next : found.previous;
}

} // namespace SiblingFiles
