// The file loading front end: the one way a file becomes the loaded show.

#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "ui/infowindow.h"

#include <QString>

namespace {

using Reader = QString (FrameDocument::*)(const QString &, InfoWindow &);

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

} // namespace

bool FrameDocument::load(const QString &fileName, InfoWindow &infoWindow, QWidget *parent)
{
    m_currentIndex = 0;
    clearFrames();
    infoWindow.clear();
    m_pointArena.reset();

    const QString error = (this->*readerFor(fileName))(fileName, infoWindow);
    if (error.isEmpty()) {
        m_pointArena.trim();
        return true;
    }

    m_currentIndex = 0;
    clearFrames();
    infoWindow.clear();
    m_pointArena.reset();
    m_pointArena.trim();
    Dialogs::critical(parent, QStringLiteral("Quorvane"), error);
    return false;
}
