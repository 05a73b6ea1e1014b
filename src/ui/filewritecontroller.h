// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QObject>
#include <QString>

class FrameDocument;
class InfoWindow;
class QAction;
class QMenu;
class QWidget;

// Writing the loaded frames as an ILDA file (File > Save As...) and checking
// the loaded file against the ILDA standard (File > Check File...), with
// their dialogs.
class FileWriteController : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs; document: the frames written;
    // information: the rows read with them, whose names go with the frames.
    FileWriteController(QWidget *window, const FrameDocument &document, const InfoWindow &information);

    // The two entries, at the end of menu.
    void addFileActions(QMenu *menu);
    // The file the frames were read from (empty: none loaded); the commands
    // are on only for a file they can act on.
    void setFile(const QString &fileName);

    void saveAs();
    void check();

private:
    void updateActions();

    QWidget *m_window;
    const FrameDocument &m_document;
    const InfoWindow &m_information;
    QString m_fileName;
    QAction *m_saveAsAction = nullptr;
    QAction *m_checkAction = nullptr;
};
