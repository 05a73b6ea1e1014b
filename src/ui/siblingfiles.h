// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QString>
#include <QStringList>

// The files beside an open one that the program reads, in the order a file
// manager shows them.
namespace SiblingFiles {

// Whether the name ends like a file the program reads (.ild, .ilda, .pic,
// .ccat, .ani, in any letter case).
bool isReadableKind(const QString &fileName);

// True when a comes before b: numbers by their value ("f2" before "f10"),
// letters without regard to case; names that still compare equal in code
// point order.
bool comesBefore(const QString &a, const QString &b);

// The names of the files of those kinds in folder (hidden files left out),
// in that order.
QStringList list(const QString &folder);

// The files before and after path in its folder, in that order, whether or
// not path itself still exists; empty at either end.
struct Neighbours
{
    QString previous;
    QString next;
};
Neighbours neighbours(const QString &path);

// The file after (step 1) or before (step -1) path: one of its neighbours.
QString neighbour(const QString &path, int step);

} // namespace SiblingFiles
