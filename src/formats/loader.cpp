// The file loading front end: the one way a file becomes the loaded show.

#include "model/framedocument.h"

#include <QCoreApplication>
#include <QString>

#include <new>

namespace {

using Reader = QString (FrameDocument::*)(const QString &, InfoRowSink &);

// Only the end of the whole name counts, compared without regard to case.
Reader readerFor(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".pic"), Qt::CaseInsensitive))
        return &FrameDocument::readPicture;
    if (fileName.endsWith(QLatin1String(".ccat"), Qt::CaseInsensitive))
        return &FrameDocument::readCatalog;
    if (fileName.endsWith(QLatin1String(".ani"), Qt::CaseInsensitive))
        return &FrameDocument::readAnimation;
    return &FrameDocument::readIlda;
}

FrameDocument::ErrorReporter &errorReporter()
{
    static FrameDocument::ErrorReporter reporter;
    return reporter;
}

} // namespace

FrameDocument::ErrorReporter FrameDocument::setErrorReporter(ErrorReporter reporter)
{
    ErrorReporter previous = std::move(errorReporter());
    errorReporter() = std::move(reporter);
    return previous;
}

bool FrameDocument::load(const QString &fileName, InfoRowSink &rows, QWidget *parent)
{
    m_currentIndex = 0;
    clearFrames();
    rows.clear();
    m_pointArena.reset();

    QString error;
    bool outOfMemory = false;
    try {
        error = (this->*readerFor(fileName))(fileName, rows);
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    if (error.isEmpty() && !outOfMemory) {
        m_pointArena.trim();
        return true;
    }

    // Emptied before the message is made: after running out of memory, this
    // is what gives it back.
    m_currentIndex = 0;
    clearFrames();
    rows.clear();
    m_pointArena.reset();
    m_pointArena.trim();
    if (outOfMemory)
        error = QCoreApplication::translate("QObject", "Not enough memory to load '%1'!").arg(fileName);
    if (const ErrorReporter &reporter = errorReporter())
        reporter(parent, error);
    else
        qWarning("%s", qUtf8Printable(error));
    return false;
}
