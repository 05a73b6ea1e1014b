#pragma once

#include "model/framepoint.h"

#include <QElapsedTimer>
#include <QWidget>

// Base of the four drawing views: paints the document's current frame as
// coloured segments on black, with the view's title and a border that marks
// the active view. Subclasses supply only the geometry.
class IldaView : public QWidget
{
    Q_OBJECT

public:
    IldaView();

    virtual QString viewTitle() const = 0;
    // The point projected onto the view plane in zoomed laser units, x to the
    // right and y upward, before the pixel mapping.
    virtual void projectPoint(const FramePoint &point, int &x, int &y) const = 0;
    // Adds the view's pan offset to a pixel position.
    virtual void applyPan(int &x, int &y) const = 0;
    virtual int viewKind() const = 0;

signals:
    void activeViewChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    bool pressed = false;
    QElapsedTimer pressTimer;
    bool dragging = false;
    int lastX = 0;
    int lastY = 0;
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
IldaView *createView(int kind);
