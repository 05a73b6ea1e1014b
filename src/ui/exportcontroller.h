// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "views/viewgrid.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class FrameDocument;
class QAction;
class QMenu;
class QWidget;

// Pictures of the views as the window shows them: File > Export Image... and
// File > Export Animation... with their dialogs and progress, and the beam
// look (View > Beam Look, kept as "BeamLook"), which the views and the
// pictures share.
class ExportController : public QObject
{
    Q_OBJECT

public:
    // What the window shows: the layout of its views and their size (empty
    // before they are laid out).
    struct ShownViews
    {
        ViewRenderer::Layout layout = ViewRenderer::Layout::All;
        QSize size;
    };
    using ShownViewsSource = std::function<ShownViews()>;

    // window: the parent of the dialogs; document: the frames exported;
    // shown: asked at each export.
    ExportController(QWidget *window, const FrameDocument &document, ShownViewsSource shown);

    // The separator and the two Export entries, at the end of menu.
    void addFileActions(QMenu *menu);
    // The separator and Beam Look, at the end of menu.
    void addViewActions(QMenu *menu);

    // The file the frames were read from (empty: none), named in what is
    // written and proposed as the place to write to.
    void setFile(const QString &fileName) { m_fileName = fileName; }

    bool beamLookOn() const { return m_beamLookOn; }
    // What an exported picture of the views draws: as the window shows it,
    // at size.
    ViewRenderer::Scene shownScene(QSize size) const;

    void exportImage();
    void exportAnimation();

signals:
    // View > Beam Look was turned on or off.
    void beamLookChanged(bool on);

private:
    QSize viewsSize() const;

    QWidget *m_window;
    const FrameDocument &m_document;
    ShownViewsSource m_shown;
    QString m_fileName;
    bool m_beamLookOn = false;
    QAction *m_imageAction = nullptr;
    QAction *m_animationAction = nullptr;
    QAction *m_beamLookAction = nullptr;
};
