#include "app/thumbnail.h"

#include "app/commandline.h"
#include "model/framedocument.h"
#include "model/inforowsink.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace Thumbnail {

bool hasLitPoint(const Frame &frame)
{
    const FramePoint *points = frame.constData();
    const int n = frame.pointCount();
    for (int i = 0; i < n; ++i) {
        if (!points[i].blanked)
            return true;
    }
    return false;
}

QImage render(const Frame &frame, int size)
{
    size = std::clamp(size, 1, MaxSize);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::black);
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    if (n == 0 || !points)
        return image;

    // One pixel wide up to 256 pixels, then growing with the size, so that
    // the picture reads alike at every thumbnail size.
    const qreal width = std::max<qreal>(1.0, size / 256.0);
    // The whole coordinate range spans the square, less half a line at each
    // edge so that lines at the extremes stay whole.
    const qreal scale = (size - width) / 65535.0;
    const qreal margin = width / 2;
    auto at
        = [&](const FramePoint &p) { return QPointF(margin + (p.x + 32768) * scale, margin + (32767 - p.y) * scale); };

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Lines of one colour go to the painter together, in the order of the
    // points, as the views draw them: a segment takes the colour of the
    // point it ends at.
    std::vector<QLineF> lines;
    QRgb colour = 0;
    bool hasColour = false;
    auto flush = [&]() {
        if (!lines.empty())
            painter.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    };
    auto useColour = [&](QRgb wanted) {
        if (hasColour && wanted == colour)
            return;
        flush();
        colour = wanted;
        hasColour = true;
        pen.setColor(QColor(wanted));
        painter.setPen(pen);
    };
    for (int i = 0; i < n; ++i) {
        const FramePoint &p = points[i];
        if (p.blanked)
            continue;
        useColour(qRgb(p.red, p.green, p.blue));
        const QPointF to = at(p);
        if (i > 0) {
            const QPointF from = at(points[i - 1]);
            if (from != to) {
                lines.emplace_back(from, to);
                continue;
            }
        } else if (n > 1 && !points[1].blanked) {
            continue; // the first line starts here
        }
        // A lit point that no lit line shows: a round dot a little wider
        // than the lines.
        flush();
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(colour));
        painter.drawEllipse(to, width * 0.75, width * 0.75);
        painter.restore();
    }
    flush();
    return image;
}

int write(const QString &fileName, int size, const QString &outputFile, QIODevice &err)
{
    // The PNG writer is built in: no plugin needs to be looked for or loaded
    // (file managers start a process per thumbnail; start-up is most of it).
    QCoreApplication::setLibraryPaths({});
    FrameDocument &document = FrameDocument::instance();
    InfoRowList rows;
    // Whatever follows the first lit frame is never read: a large file costs
    // what its first frames cost.
    document.setLoadStop(hasLitPoint);
    const bool loaded = CommandLine::loadQuietly(fileName, rows, err);
    document.setLoadStop({});
    if (!loaded)
        return 1;

    Frame shown;
    for (const Frame &frame : document.frames()) {
        if (hasLitPoint(frame)) {
            shown = frame;
            break;
        }
    }
    // Quality 80 is zlib's fastest compression, ample for a small picture
    // that is mostly black.
    if (!render(shown, size).save(outputFile, "PNG", 80)) {
        err.write(QCoreApplication::translate("CommandLine", "Cannot write the image %1.").arg(outputFile).toUtf8()
                  + '\n');
        return 1;
    }
    return 0;
}

} // namespace Thumbnail
