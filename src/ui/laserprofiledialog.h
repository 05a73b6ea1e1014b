// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "output/projectorprofile.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QSettings;
class QSpinBox;

// Projector profiles in the settings, one per device under
// "Laser/Profiles/<device id>/". A missing value, one of another type or
// out of range gives the default (clamped where it has a range).
namespace LaserProfiles {

QString group(const QString &deviceId);
ProjectorProfile read(const QSettings &settings, const QString &deviceId);
void write(QSettings &settings, const QString &deviceId, const ProjectorProfile &profile);

} // namespace LaserProfiles

// A frame as the projector would draw it through a profile: the DAC's
// whole field in black, where the profile puts that field outlined, and
// the frame's lit lines in their colours after the profile's geometry,
// colour balance and colour delay.
class LaserProfilePreview : public QWidget
{
    Q_OBJECT

public:
    explicit LaserProfilePreview(QWidget *parent = nullptr);

    void setFrame(const Frame &frame);
    void setProfile(const ProjectorProfile &profile);

    // The frame's points after the profile, as they would go out.
    std::vector<DacPoint> transformedPoints() const;
    // The field's outline after the profile, corner to corner.
    std::vector<DacPoint> transformedField() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Frame m_frame;
    ProjectorProfile m_profile;
};

// Edits one device's projector profile with a live picture of the current
// frame. Every change is announced at once (profileEdited), so that a
// projector that is running shows it while the user aligns it; the caller
// keeps the profile on accept and goes back to the one before on reject.
class LaserProfileDialog : public QDialog
{
    Q_OBJECT

public:
    // maximumRate: the highest scan rate the device takes (0: unknown).
    LaserProfileDialog(QWidget *parent, const QString &deviceName, int maximumRate);

    void setProfile(const ProjectorProfile &profile);
    ProjectorProfile profile() const;
    void setFrame(const Frame &frame);
    LaserProfilePreview *preview() const { return m_preview; }

signals:
    void profileEdited(const ProjectorProfile &profile);

private:
    void edited();
    QSpinBox *spin(const char *name, int minimum, int maximum, const QString &suffix = QString());
    QCheckBox *check(const char *name, const QString &text);

    LaserProfilePreview *m_preview = nullptr;
    QSpinBox *m_size = nullptr;
    QSpinBox *m_offsetX = nullptr;
    QSpinBox *m_offsetY = nullptr;
    QCheckBox *m_flipX = nullptr;
    QCheckBox *m_flipY = nullptr;
    QCheckBox *m_swapXY = nullptr;
    std::array<QSpinBox *, 8> m_keystone{}; // x, y of bottom left, bottom right, top left, top right
    std::array<QSpinBox *, 3> m_scale{};
    std::array<QSpinBox *, 3> m_minimum{};
    QSpinBox *m_delay = nullptr;
    QSpinBox *m_maxRate = nullptr;
    QCheckBox *m_allowStatic = nullptr;
    bool m_setting = false;
};
