// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/laserprofiledialog.h"

#include "output/dacpoint.h"
#include "ui/playback.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int FieldMin = -32768;
constexpr int FieldMax = 32767;

const char *const cornerKeys[4] = {"KeystoneBottomLeft", "KeystoneBottomRight", "KeystoneTopLeft", "KeystoneTopRight"};
const char *const channelNames[3] = {"Red", "Green", "Blue"};

QString key(const QString &deviceId, const char *name)
{
    return LaserProfiles::group(deviceId) + QLatin1Char('/') + QLatin1String(name);
}

int readInt(const QSettings &settings, const QString &key, int fallback, int minimum, int maximum)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value >= minimum && value <= maximum ? value : fallback;
}

bool readBool(const QSettings &settings, const QString &key, bool fallback)
{
    const QVariant value = settings.value(key);
    const QString text = value.toString();
    if (value.typeId() == QMetaType::Bool || text == QLatin1String("true") || text == QLatin1String("false"))
        return value.toBool();
    return fallback;
}

// An 8-bit level as the DAC's 16-bit one, and back: the dialog speaks in
// the files' colour steps.
quint16 fullScale(int level)
{
    return DacPoints::channel(quint8(std::clamp(level, 0, 255)));
}

int eightBit(quint16 value)
{
    return int(std::lround(value / 257.0));
}

} // namespace

QString LaserProfiles::group(const QString &deviceId)
{
    return QStringLiteral("Laser/Profiles/") + deviceId;
}

ProjectorProfile LaserProfiles::read(const QSettings &settings, const QString &deviceId)
{
    const ProjectorProfile defaults;
    ProjectorProfile p;
    p.sizePercent = readInt(settings, key(deviceId, "Size"), defaults.sizePercent, 0, 100);
    p.offsetX = readInt(settings, key(deviceId, "OffsetX"), defaults.offsetX, FieldMin, FieldMax);
    p.offsetY = readInt(settings, key(deviceId, "OffsetY"), defaults.offsetY, FieldMin, FieldMax);
    p.flipX = readBool(settings, key(deviceId, "FlipX"), defaults.flipX);
    p.flipY = readBool(settings, key(deviceId, "FlipY"), defaults.flipY);
    p.swapXY = readBool(settings, key(deviceId, "SwapXY"), defaults.swapXY);
    for (size_t i = 0; i < 4; ++i) {
        const QVariant corner = settings.value(key(deviceId, cornerKeys[i]));
        if (corner.typeId() != QMetaType::QPoint)
            continue;
        const QPoint d = corner.toPoint();
        if (d.x() >= FieldMin && d.x() <= FieldMax && d.y() >= FieldMin && d.y() <= FieldMax)
            p.keystone[i] = {d.x(), d.y()};
    }
    for (size_t c = 0; c < 3; ++c) {
        const QByteArray name(channelNames[c]);
        p.colourScalePercent[c]
            = readInt(settings, key(deviceId, (name + "Scale").constData()), defaults.colourScalePercent[c], 0, 100);
        p.minimumLit[c] = quint16(
            readInt(settings, key(deviceId, (name + "Minimum").constData()), defaults.minimumLit[c], 0, 65535));
    }
    p.colourDelayPoints = readInt(settings, key(deviceId, "ColourDelay"), defaults.colourDelayPoints, 0,
                                  ProjectorProfile::MaxColourDelay);
    p.maxScanRate = readInt(settings, key(deviceId, "MaxScanRate"), defaults.maxScanRate, Playback::MinScanRate,
                            Playback::MaxScanRate);
    p.allowStaticBeams = readBool(settings, key(deviceId, "AllowStaticBeams"), defaults.allowStaticBeams);
    return p;
}

void LaserProfiles::write(QSettings &settings, const QString &deviceId, const ProjectorProfile &profile)
{
    const ProjectorProfile p = profile.clamped();
    settings.setValue(key(deviceId, "Size"), p.sizePercent);
    settings.setValue(key(deviceId, "OffsetX"), p.offsetX);
    settings.setValue(key(deviceId, "OffsetY"), p.offsetY);
    settings.setValue(key(deviceId, "FlipX"), p.flipX);
    settings.setValue(key(deviceId, "FlipY"), p.flipY);
    settings.setValue(key(deviceId, "SwapXY"), p.swapXY);
    for (size_t i = 0; i < 4; ++i)
        settings.setValue(key(deviceId, cornerKeys[i]), QPoint(p.keystone[i].dx, p.keystone[i].dy));
    for (size_t c = 0; c < 3; ++c) {
        const QByteArray name(channelNames[c]);
        settings.setValue(key(deviceId, (name + "Scale").constData()), p.colourScalePercent[c]);
        settings.setValue(key(deviceId, (name + "Minimum").constData()), int(p.minimumLit[c]));
    }
    settings.setValue(key(deviceId, "ColourDelay"), p.colourDelayPoints);
    settings.setValue(key(deviceId, "MaxScanRate"), p.maxScanRate);
    settings.setValue(key(deviceId, "AllowStaticBeams"), p.allowStaticBeams);
}

LaserProfilePreview::LaserProfilePreview(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize LaserProfilePreview::sizeHint() const
{
    return {280, 280};
}

void LaserProfilePreview::setFrame(const Frame &frame)
{
    m_frame = frame;
    update();
}

void LaserProfilePreview::setProfile(const ProjectorProfile &profile)
{
    m_profile = profile;
    update();
}

std::vector<DacPoint> LaserProfilePreview::transformedPoints() const
{
    std::vector<DacPoint> points;
    points.reserve(size_t(m_frame.pointCount()));
    for (int i = 0; i < m_frame.pointCount(); ++i)
        points.push_back(DacPoints::fromFramePoint(m_frame.point(i)));
    // As the frame looks when scanned over and over: the colour delay
    // carries the end of one scan into the start of the next.
    ProfileStage stage(m_profile);
    std::vector<DacPoint> warmUp = points;
    stage.apply(warmUp);
    stage.apply(points);
    return points;
}

std::vector<DacPoint> LaserProfilePreview::transformedField() const
{
    constexpr int Steps = 16;
    const QPoint corners[5] = {
        {FieldMin, FieldMin}, {FieldMax, FieldMin}, {FieldMax, FieldMax}, {FieldMin, FieldMax}, {FieldMin, FieldMin}};
    std::vector<DacPoint> outline;
    for (int edge = 0; edge < 4; ++edge) {
        const QPoint from = corners[edge];
        const QPoint to = corners[edge + 1];
        for (int step = 0; step < Steps; ++step) {
            const double t = double(step) / Steps;
            outline.push_back(DacPoints::dark(qint16(std::lround(from.x() + t * (to.x() - from.x()))),
                                              qint16(std::lround(from.y() + t * (to.y() - from.y())))));
        }
    }
    outline.push_back(outline.front());
    ProjectorProfile geometry = m_profile;
    geometry.colourDelayPoints = 0;
    ProfileStage(geometry).apply(outline);
    return outline;
}

void LaserProfilePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int side = std::max(1, std::min(width(), height()) - 8);
    const QRectF field((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.fillRect(field, Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    // Up is up, as in the Front view.
    auto place = [&field](const DacPoint &p) {
        return QPointF(field.left() + (p.x - FieldMin) / 65535.0 * field.width(),
                       field.top() + (FieldMax - p.y) / 65535.0 * field.height());
    };

    const std::vector<DacPoint> outline = transformedField();
    QPainterPath path(place(outline.front()));
    for (size_t i = 1; i < outline.size(); ++i)
        path.lineTo(place(outline[i]));
    painter.setPen(QPen(QColor(110, 110, 110), 1, Qt::DashLine));
    painter.drawPath(path);

    const std::vector<DacPoint> points = transformedPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const DacPoint &p = points[i];
        if (!p.isLit())
            continue;
        painter.setPen(QPen(QColor(p.red / 257, p.green / 257, p.blue / 257), 1.5));
        if (i == 0 || (points[i - 1].x == p.x && points[i - 1].y == p.y))
            painter.drawPoint(place(p));
        else
            painter.drawLine(place(points[i - 1]), place(p));
    }
}

LaserProfileDialog::LaserProfileDialog(QWidget *parent, const QString &deviceName, int maximumRate) : QDialog(parent)
{
    setObjectName(QStringLiteral("laserProfileDialog"));
    setWindowTitle(tr("Projector Profile - %1").arg(deviceName));

    m_size = spin("sizeSpin", 0, 100, tr(" %"));
    m_offsetX = spin("offsetXSpin", FieldMin, FieldMax);
    m_offsetY = spin("offsetYSpin", FieldMin, FieldMax);
    m_flipX = check("flipXCheck", tr("Flip &X"));
    m_flipY = check("flipYCheck", tr("Flip &Y"));
    m_swapXY = check("swapXYCheck", tr("S&wap X and Y"));

    auto *geometry = new QGroupBox(tr("Geometry"));
    auto *geometryForm = new QFormLayout(geometry);
    geometryForm->addRow(tr("&Size:"), m_size);
    geometryForm->addRow(tr("Offset X:"), m_offsetX);
    geometryForm->addRow(tr("Offset Y:"), m_offsetY);
    auto *flips = new QHBoxLayout;
    flips->addWidget(m_flipX);
    flips->addWidget(m_flipY);
    flips->addWidget(m_swapXY);
    geometryForm->addRow(flips);

    auto *keystone = new QGroupBox(tr("Keystone"));
    auto *keystoneGrid = new QGridLayout(keystone);
    keystoneGrid->addWidget(new QLabel(tr("X")), 0, 1, Qt::AlignCenter);
    keystoneGrid->addWidget(new QLabel(tr("Y")), 0, 2, Qt::AlignCenter);
    // Listed as the corners lie: the top ones first.
    const QString cornerNames[4] = {tr("Bottom left:"), tr("Bottom right:"), tr("Top left:"), tr("Top right:")};
    const int rowOfCorner[4] = {3, 4, 1, 2};
    for (int corner = 0; corner < 4; ++corner) {
        const int row = rowOfCorner[corner];
        keystoneGrid->addWidget(new QLabel(cornerNames[corner]), row, 0);
        for (int axis = 0; axis < 2; ++axis) {
            QSpinBox *box = spin("keystoneSpin", FieldMin, FieldMax);
            box->setObjectName(
                QStringLiteral("keystone%1%2").arg(corner).arg(axis ? QLatin1Char('Y') : QLatin1Char('X')));
            m_keystone[size_t(corner * 2 + axis)] = box;
            keystoneGrid->addWidget(box, row, axis + 1);
        }
    }

    auto *colour = new QGroupBox(tr("Colour"));
    auto *colourGrid = new QGridLayout(colour);
    colourGrid->addWidget(new QLabel(tr("Scale")), 0, 1, Qt::AlignCenter);
    colourGrid->addWidget(new QLabel(tr("Minimum lit level")), 0, 2, Qt::AlignCenter);
    const QString channelTexts[3] = {tr("Red:"), tr("Green:"), tr("Blue:")};
    for (size_t c = 0; c < 3; ++c) {
        const int row = int(c) + 1;
        colourGrid->addWidget(new QLabel(channelTexts[c]), row, 0);
        m_scale[c] = spin("scaleSpin", 0, 100, tr(" %"));
        m_scale[c]->setObjectName(QString::fromLatin1(channelNames[c]).toLower() + QStringLiteral("ScaleSpin"));
        m_minimum[c] = spin("minimumSpin", 0, 255);
        m_minimum[c]->setObjectName(QString::fromLatin1(channelNames[c]).toLower() + QStringLiteral("MinimumSpin"));
        colourGrid->addWidget(m_scale[c], row, 1);
        colourGrid->addWidget(m_minimum[c], row, 2);
    }
    m_delay = spin("colourDelaySpin", 0, ProjectorProfile::MaxColourDelay, tr(" points"));
    auto *delayLabel = new QLabel(tr("Colour &delay:"));
    delayLabel->setBuddy(m_delay);
    colourGrid->addWidget(delayLabel, 4, 0);
    colourGrid->addWidget(m_delay, 4, 1);

    auto *scanning = new QGroupBox(tr("Scanning"));
    auto *scanningForm = new QFormLayout(scanning);
    const int highest = maximumRate > 0 ? std::min(maximumRate, Playback::MaxScanRate) : Playback::MaxScanRate;
    m_maxRate
        = spin("maxScanRateSpin", Playback::MinScanRate, std::max(highest, Playback::MinScanRate), tr(" points/s"));
    m_maxRate->setSingleStep(1000);
    scanningForm->addRow(tr("&Maximum scan rate:"), m_maxRate);
    m_allowStatic = check("allowStaticBeamsCheck", tr("Allow static beams"));
    scanningForm->addRow(m_allowStatic);

    auto *controls = new QVBoxLayout;
    controls->addWidget(geometry);
    controls->addWidget(keystone);
    controls->addWidget(colour);
    controls->addWidget(scanning);
    controls->addStretch(1);

    m_preview = new LaserProfilePreview;
    m_preview->setObjectName(QStringLiteral("laserProfilePreview"));
    m_preview->setAccessibleName(tr("The current frame through the profile"));

    auto *buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this, [this] {
        setProfile(ProjectorProfile());
        edited();
    });

    auto *columns = new QHBoxLayout;
    columns->addLayout(controls);
    columns->addWidget(m_preview, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);

    setProfile(ProjectorProfile());
}

QSpinBox *LaserProfileDialog::spin(const char *name, int minimum, int maximum, const QString &suffix)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
    box->setAccelerated(true);
    connect(box, &QSpinBox::valueChanged, this, &LaserProfileDialog::edited);
    return box;
}

QCheckBox *LaserProfileDialog::check(const char *name, const QString &text)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    connect(box, &QCheckBox::toggled, this, &LaserProfileDialog::edited);
    return box;
}

void LaserProfileDialog::setProfile(const ProjectorProfile &profile)
{
    const ProjectorProfile p = profile.clamped();
    m_setting = true;
    m_size->setValue(p.sizePercent);
    m_offsetX->setValue(p.offsetX);
    m_offsetY->setValue(p.offsetY);
    m_flipX->setChecked(p.flipX);
    m_flipY->setChecked(p.flipY);
    m_swapXY->setChecked(p.swapXY);
    for (size_t corner = 0; corner < 4; ++corner) {
        m_keystone[corner * 2]->setValue(p.keystone[corner].dx);
        m_keystone[corner * 2 + 1]->setValue(p.keystone[corner].dy);
    }
    for (size_t c = 0; c < 3; ++c) {
        m_scale[c]->setValue(p.colourScalePercent[c]);
        m_minimum[c]->setValue(eightBit(p.minimumLit[c]));
    }
    m_delay->setValue(p.colourDelayPoints);
    m_maxRate->setValue(p.maxScanRate);
    m_allowStatic->setChecked(p.allowStaticBeams);
    m_setting = false;
    m_preview->setProfile(this->profile());
}

ProjectorProfile LaserProfileDialog::profile() const
{
    ProjectorProfile p;
    p.sizePercent = m_size->value();
    p.offsetX = m_offsetX->value();
    p.offsetY = m_offsetY->value();
    p.flipX = m_flipX->isChecked();
    p.flipY = m_flipY->isChecked();
    p.swapXY = m_swapXY->isChecked();
    for (size_t corner = 0; corner < 4; ++corner)
        p.keystone[corner] = {m_keystone[corner * 2]->value(), m_keystone[corner * 2 + 1]->value()};
    for (size_t c = 0; c < 3; ++c) {
        p.colourScalePercent[c] = m_scale[c]->value();
        p.minimumLit[c] = fullScale(m_minimum[c]->value());
    }
    p.colourDelayPoints = m_delay->value();
    p.maxScanRate = m_maxRate->value();
    p.allowStaticBeams = m_allowStatic->isChecked();
    return p;
}

void LaserProfileDialog::setFrame(const Frame &frame)
{
    m_preview->setFrame(frame);
}

void LaserProfileDialog::edited()
{
    if (m_setting)
        return;
    const ProjectorProfile p = profile();
    m_preview->setProfile(p);
    emit profileEdited(p);
}
