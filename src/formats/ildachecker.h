// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QList>
#include <QString>

class QIODevice;

// Reads an ILDA file byte by byte against the ILDA standard and lists where
// it departs from it. Independent of the program's own reader, which is
// lenient where the standard is strict and strict where the standard lets
// readers be lenient.
//
// Errors: what a reader that follows the standard rejects or misreads (no
// signature where a header must begin, an unknown format code, a section cut
// short, a palette of fewer than 2 or more than 256 colours, no end-of-file
// section, bytes after it). Warnings: what the standard forbids writers but
// readers get through (reserved bytes, frame numbers and totals, a palette's
// total other than 0, the last-point bit, status bits 0 to 5, indexed colours
// above 63 without a palette, names that are not printable Latin-1).
//
// The check goes on after a finding wherever the structure allows: after a
// header that cannot be used it resumes at the next signature.
namespace IldaChecker {

enum class Kind { Error, Warning };

struct Finding
{
    qint64 offset; // of the byte the finding is about
    Kind kind;
    QString text;
};

struct Report
{
    QList<Finding> findings; // in the order of their offsets
    int errors = 0;
    int warnings = 0;
    // Not empty when the file could not be read at all (then the findings
    // are meaningless): the message for the user.
    QString failure;
};

Report check(QIODevice &device);
Report checkFile(const QString &fileName);

// "error" or "warning".
QString kindText(Kind kind);
// "N errors, M warnings".
QString summary(const Report &report);

} // namespace IldaChecker
