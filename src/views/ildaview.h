// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"
#include "views/viewpicture.h"
#include "views/viewrenderer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class Frame;
class QPainter;

// Base of the four drawing views: paints the document's current frame as
// coloured segments on black, with the view's title and a border that marks
// the active view. Subclasses supply only the geometry.
class IldaView : public QWidget
{
    Q_OBJECT

public:
    IldaView();
    ~IldaView() override;

    virtual QString viewTitle() const = 0;
    // The point projected onto the view plane in zoomed laser units, x to the
    // right and y upward, before the pixel mapping.
    virtual void projectPoint(const FramePoint &point, int &x, int &y) const = 0;
    // Adds the view's pan offset to a pixel position.
    virtual void applyPan(int &x, int &y) const = 0;
    virtual int viewKind() const = 0;

    // Paints frame as this view shows it at the given size, with the current
    // view state: what paintEvent draws for the document's current frame.
    // Usable on any painter without render hints (images, tests, benchmarks).
    void paintFrame(QPainter &painter, QSize size, const Frame &frame, bool showBlankedLines, bool showDots) const;
    // The same with every option of the picture (the beam look too);
    // options.active is the view's own, from the view state.
    void paintFrame(QPainter &painter, QSize size, const Frame &frame, const ViewPaintOptions &options) const;

    // Where a drag step reads how long the button has been held, in
    // milliseconds since the press: by default pressTimer. Tests give their
    // own source to set the time instead of waiting for it.
    void setPressElapsedSource(std::function<qint64()> source);

    // How the view shows lit segments when it paints the document (off until
    // set); setting it repaints nothing.
    void setBeamLook(const ViewRenderer::BeamLook &look) { m_beamLook = look; }
    const ViewRenderer::BeamLook &beamLook() const { return m_beamLook; }

signals:
    void activeViewChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Asks the parent to repaint, so that every view follows a change of the
    // shared state; a view without a parent repaints itself.
    void updateAllViews();

    // One step of a drag: false while the press has not turned into a drag
    // (or no button is down); otherwise the movement since the last step,
    // times scale, finer with Alt or the middle button.
    bool takeDragStep(QMouseEvent *event, float scale, float &dx, float &dy);

    // Ctrl + wheel: false (and the event ignored, so it goes on to the parent)
    // without Ctrl. Otherwise factor is the zoom factor (1 for no zoom) and
    // cx, cy the cursor position relative to the widget's centre.
    bool wheelZoom(QWheelEvent *event, double &factor, int &cx, int &cy) const;

    bool pressed = false;
    QElapsedTimer pressTimer;
    mutable ViewPicture m_picture; // the last picture painted, reused between paints
    bool dragging = false;
    int lastX = 0;
    int lastY = 0;

private:
    std::function<qint64()> m_pressElapsed;
    ViewRenderer::BeamLook m_beamLook;
};

class IldaViewFront : public IldaView
{
public:
    QString viewTitle() const override;
    void projectPoint(const FramePoint &point, int &x, int &y) const override;
    void applyPan(int &x, int &y) const override;
    int viewKind() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class IldaViewSide : public IldaView
{
public:
    QString viewTitle() const override;
    void projectPoint(const FramePoint &point, int &x, int &y) const override;
    void applyPan(int &x, int &y) const override;
    int viewKind() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class IldaViewTop : public IldaView
{
public:
    QString viewTitle() const override;
    void projectPoint(const FramePoint &point, int &x, int &y) const override;
    void applyPan(int &x, int &y) const override;
    int viewKind() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class IldaViewPerspective : public IldaView
{
public:
    IldaViewPerspective();

    QString viewTitle() const override;
    void projectPoint(const FramePoint &point, int &x, int &y) const override;
    void applyPan(int &x, int &y) const override;
    int viewKind() const override;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

// Creates the view of the given kind (0 Front, 1 Side, 2 Top, 3 Perspective).
// The grid of all four: views/viewgrid.h.
IldaView *createView(int kind);
