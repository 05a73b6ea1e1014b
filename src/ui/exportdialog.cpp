// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/exportdialog.h"

#include "export/animationencoder.h"
#include "formats/outputfile.h"
#include "ui/playback.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <utility>

namespace ExportDialogs {

namespace {
// Function-local statics are built on first use and start as empty std::function objects. While a
// handler is empty, the real dialog is shown.
ImageHandler &imageHandler()
{
    static ImageHandler handler;
    return handler;
}

AnimationHandler &animationHandler()
{
    static AnimationHandler handler;
    return handler;
}
} // namespace

// On cancel, settings are left exactly as proposed. Only an accepted dialog writes fileName and
// size back.
bool getImageSettings(QWidget *parent, ImageExportSettings &settings)
{
    if (const ImageHandler &handler = imageHandler())
        return handler(parent, settings);
    // frameCount 0 makes an image dialog: animation() is true only for a positive count.
    ExportDialog dialog(parent, ExportDialog::tr("Export Image"), settings.size, 0);
    dialog.setFileName(settings.fileName);
    dialog.setReadFile(settings.readFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.fileName = dialog.fileName();
    settings.size = dialog.chosenSize();
    return true;
}

// Returns the handler it replaces, so a test can restore it. Passing an empty handler brings back
// the real dialog.
ImageHandler setImageHandler(ImageHandler handler)
{
    return std::exchange(imageHandler(), std::move(handler));
}

bool getAnimationSettings(QWidget *parent, int frameCount, AnimationExportSettings &settings)
{
    if (const AnimationHandler &handler = animationHandler())
        return handler(parent, frameCount, settings);
    // std::max keeps a file of 0 frames in animation mode, with a range of 1 to 1, instead of
    // making an image dialog.
    ExportDialog dialog(parent, ExportDialog::tr("Export Animation"), settings.size, std::max(1, frameCount));
    dialog.setFileName(settings.fileName);
    dialog.setReadFile(settings.readFile);
    dialog.setRange(settings.first, settings.last);
    // A scan rate above 0 is what marks the proposal as timed by the scan rate.
    dialog.setTiming(settings.fps, settings.scanRate, settings.scanRate > 0);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.fileName = dialog.fileName();
    settings.size = dialog.chosenSize();
    settings.first = dialog.first();
    settings.last = dialog.last();
    settings.fps = dialog.fps();
    settings.scanRate = dialog.scanRate();
    return true;
}

AnimationHandler setAnimationHandler(AnimationHandler handler)
{
    return std::exchange(animationHandler(), std::move(handler));
}

} // namespace ExportDialogs

namespace {
// The custom width and height are each limited to 1 to 8192.
constexpr int MaxSide = 8192; // as --render
} // namespace

ExportDialog::ExportDialog(QWidget *parent, const QString &title, const QSize &windowSize, int frameCount)
    : QDialog(parent), m_frameCount(frameCount), m_windowSize(windowSize.isValid() ? windowSize : QSize(650, 650))
{
    setWindowTitle(title);
    auto *form = new QFormLayout;

    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("fileName"));
    auto *browse = new QPushButton(tr("&Browse..."));
    connect(browse, &QPushButton::clicked, this, &ExportDialog::browse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    // A row of a layout gets no buddy from the form: the label is given its
    // own, or its access key would show as a literal '&' and do nothing.
    auto *fileLabel = new QLabel(tr("&File:"));
    fileLabel->setBuddy(m_file);
    form->addRow(fileLabel, fileRow);

    // For an image dialog, m_first and m_last stay null, which first() and last() test for.
    if (animation()) {
        m_first = new QSpinBox;
        m_last = new QSpinBox;
        for (QSpinBox *box : {m_first, m_last}) {
            // QSpinBox clamps any later value to this range. setRange(0, 99) on 10 frames
            // therefore shows 1 to 10.
            box->setRange(1, frameCount);
        }
        m_first->setValue(1);
        m_last->setValue(frameCount);
        auto *range = new QHBoxLayout;
        range->addWidget(m_first);
        range->addWidget(new QLabel(tr("to")));
        range->addWidget(m_last);
        range->addStretch(1);
        auto *rangeLabel = new QLabel(tr("F&rames:"));
        rangeLabel->setBuddy(m_first);
        form->addRow(rangeLabel, range);
    }

    // The window size is chosen by default. The custom boxes stay disabled until the Custom button
    // toggles them on, and each box follows that button's toggled signal.
    m_windowSizeButton
        = new QRadioButton(tr("&Window size (%1 x %2)").arg(m_windowSize.width()).arg(m_windowSize.height()));
    m_customSizeButton = new QRadioButton(tr("&Custom:"));
    m_windowSizeButton->setChecked(true);
    m_width = new QSpinBox;
    m_height = new QSpinBox;
    for (QSpinBox *box : {m_width, m_height}) {
        box->setRange(1, MaxSide);
        box->setEnabled(false);
        connect(m_customSizeButton, &QRadioButton::toggled, box, &QWidget::setEnabled);
    }
    // Seeded with the window size so that switching to Custom starts from it. A side outside 1 to
    // 8192 is clamped by the box.
    m_width->setValue(m_windowSize.width());
    m_height->setValue(m_windowSize.height());
    auto *custom = new QHBoxLayout;
    custom->addWidget(m_customSizeButton);
    custom->addWidget(m_width);
    custom->addWidget(new QLabel(QStringLiteral("x")));
    custom->addWidget(m_height);
    custom->addStretch(1);
    auto *size = new QVBoxLayout;
    size->addWidget(m_windowSizeButton);
    size->addLayout(custom);
    form->addRow(tr("Size:"), size);

    // The scan-rate box starts disabled and follows the check box, so its value is offered only
    // when that timing is chosen.
    if (animation()) {
        m_fps = new QSpinBox;
        m_fps->setRange(Playback::MinFrameRate, Playback::MaxFrameRate);
        m_fps->setValue(Playback::DefaultFrameRate);
        m_fps->setSuffix(tr(" fps"));
        form->addRow(tr("Frame r&ate:"), m_fps);
        m_byScanRate = new QCheckBox(tr("Time frames by the &scan rate:"));
        m_scanRate = new QSpinBox;
        m_scanRate->setRange(Playback::MinScanRate, Playback::MaxScanRate);
        m_scanRate->setSingleStep(1000);
        m_scanRate->setValue(Playback::DefaultScanRate);
        m_scanRate->setSuffix(tr(" pps"));
        m_scanRate->setEnabled(false);
        connect(m_byScanRate, &QCheckBox::toggled, m_scanRate, &QWidget::setEnabled);
        auto *scan = new QHBoxLayout;
        scan->addWidget(m_byScanRate);
        scan->addWidget(m_scanRate);
        scan->addStretch(1);
        form->addRow(QString(), scan);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ExportDialog::setFileName(const QString &fileName)
{
    m_file->setText(fileName);
}

// Trimmed, so a name with stray spaces around it is the one checked and written.
QString ExportDialog::fileName() const
{
    return m_file->text().trimmed();
}

QSize ExportDialog::chosenSize() const
{
    // The spin boxes are read only when Custom is checked. Otherwise they are ignored, whatever
    // they hold.
    return m_customSizeButton->isChecked() ? QSize(m_width->value(), m_height->value()) : m_windowSize;
}

void ExportDialog::setRange(int first, int last)
{
    // An image dialog has no range boxes and ignores the call.
    if (!animation())
        return;
    m_first->setValue(first);
    m_last->setValue(last);
}

int ExportDialog::first() const
{
    // A reversed range is read in order: boxes showing 8 and 3 give first() 3 and last() 8. An
    // image dialog answers 1 for both.
    return m_first ? std::min(m_first->value(), m_last->value()) : 1;
}

int ExportDialog::last() const
{
    return m_last ? std::max(m_first->value(), m_last->value()) : 1;
}

void ExportDialog::setTiming(int fps, int scanRate, bool byScanRate)
{
    if (!animation())
        return;
    m_fps->setValue(fps);
    // A scan rate of 0 or less leaves the box at its default, so ticking the box later offers a
    // usable rate.
    if (scanRate > 0)
        m_scanRate->setValue(scanRate);
    m_byScanRate->setChecked(byScanRate);
}

int ExportDialog::fps() const
{
    // An image dialog has no frame-rate box and answers 30.
    return m_fps ? m_fps->value() : 30;
}

int ExportDialog::scanRate() const
{
    // Returns 0 for an image dialog and when the box is unchecked, whatever the rate box shows.
    return m_byScanRate && m_byScanRate->isChecked() ? m_scanRate->value() : 0;
}

void ExportDialog::browse()
{
    // The offered types follow the mode. The animation filter includes PNG for numbered image
    // series.
    const QString filter = animation()
        ? tr("GIF Animation (*.gif);;MP4 Video (*.mp4);;WebM Video (*.webm);;PNG Images (*.png)")
        : tr("PNG Image (*.png);;JPEG Image (*.jpg *.jpeg)");
    const QString name = QFileDialog::getSaveFileName(this, windowTitle(), fileName(), filter);
    // A cancelled file dialog leaves both the field and the confirmed name unchanged.
    if (!name.isEmpty()) {
        m_file->setText(name);
        m_confirmedName = name;
    }
}

// Checks run in order: an empty name, then the name's kind or suffix, then OutputFile::refusal(),
// then replacement. The first problem found keeps the dialog open with a warning.
void ExportDialog::accept()
{
    QString name = fileName();
    QString problem;
    if (name.isEmpty()) {
        problem = tr("Choose a file to write.");
    } else if (animation()) {
        // An animation name must be a video or GIF, or a numbered series. A single image name is
        // refused.
        if (AnimationEncoders::kindOf(name) == AnimationEncoders::Kind::Image)
            problem = tr("Use a name ending in .gif, .mp4 or .webm, or a PNG name with a number pattern such as "
                         "frame%04d.png for one image per frame.");
    } else {
        const QString suffix = QFileInfo(name).suffix().toLower();
        // An image name without a suffix gets ".png", shown in the field: "shot" becomes
        // "shot.png". fileName() reads the field, so later checks see it.
        if (suffix.isEmpty()) {
            name += QStringLiteral(".png");
            m_file->setText(name);
        } else if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg")
                   && suffix != QLatin1String("jpeg")) {
            problem = tr("Use a name ending in .png, .jpg or .jpeg.");
        }
    }
    if (problem.isEmpty()) {
        // A series is checked name by name over the chosen range, stopping at the first refusal.
        // With frames 2 to 4, the names for 2, 3 and 4 are tried.
        if (AnimationEncoders::kindOf(name) == AnimationEncoders::Kind::Series) {
            for (int frame = first(); frame <= last() && problem.isEmpty(); ++frame)
                problem = OutputFile::refusal(AnimationEncoders::numberedName(name, frame), m_readFile);
        } else {
            problem = OutputFile::refusal(name, m_readFile);
        }
    }
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    // Asks about replacing only for a typed name that exists. A name picked in the file dialog and
    // a series are not asked about, and any answer but Yes keeps the dialog open.
    if (name != m_confirmedName && AnimationEncoders::kindOf(name) != AnimationEncoders::Kind::Series
        && QFileInfo::exists(name)
        && QMessageBox::question(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(name).fileName()))
            != QMessageBox::Yes)
        return;
    QDialog::accept();
}
