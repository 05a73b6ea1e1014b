// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// What File > Export Image... and File > Export Animation... ask for.
struct ImageExportSettings
{
    QString readFile; // in: the file being read, which the output may not replace
    QString fileName;
    QSize size; // in: the window's size (the default); out: the chosen size
};

struct AnimationExportSettings
{
    QString readFile; // in: the file being read, which the output may not replace
    QString fileName;
    int first = 1; // 1-based, inclusive
    int last = 1;
    QSize size;
    int fps = 30;
    int scanRate = 0; // 0: timed by the frame rate
};

// The export dialogs go through here, so that tests answer them without a
// blocking dialog (as Dialogs does for the message boxes).
namespace ExportDialogs {

// Asks for the image export; settings holds the proposal on entry and the
// choice on a true return. False: cancelled.
using ImageHandler = std::function<bool(QWidget *parent, ImageExportSettings &settings)>;
bool getImageSettings(QWidget *parent, ImageExportSettings &settings);
ImageHandler setImageHandler(ImageHandler handler);

// The same for an animation of a file of frameCount frames.
using AnimationHandler = std::function<bool(QWidget *parent, int frameCount, AnimationExportSettings &settings)>;
bool getAnimationSettings(QWidget *parent, int frameCount, AnimationExportSettings &settings);
AnimationHandler setAnimationHandler(AnimationHandler handler);

} // namespace ExportDialogs

// The dialog behind both: output file, size, and for animations the frame
// range and the timing.
class ExportDialog : public QDialog
{
    Q_OBJECT

public:
    // An image dialog (frameCount 0) or an animation dialog.
    ExportDialog(QWidget *parent, const QString &title, const QSize &windowSize, int frameCount);

    void setFileName(const QString &fileName);
    QString fileName() const;
    // The file being read: accept() refuses it as output, as it refuses
    // every name that OutputFile::refusal() does.
    void setReadFile(const QString &fileName) { m_readFile = fileName; }
    QSize chosenSize() const;
    void setRange(int first, int last);
    int first() const;
    int last() const;
    void setTiming(int fps, int scanRate, bool byScanRate);
    int fps() const;
    int scanRate() const; // 0 unless timed by the scan rate

    void accept() override;

private slots:
    void browse();

private:
    bool animation() const { return m_frameCount > 0; }

    int m_frameCount = 0;
    QSize m_windowSize;
    QLineEdit *m_file = nullptr;
    QRadioButton *m_windowSizeButton = nullptr;
    QRadioButton *m_customSizeButton = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QSpinBox *m_first = nullptr;
    QSpinBox *m_last = nullptr;
    QSpinBox *m_fps = nullptr;
    QCheckBox *m_byScanRate = nullptr;
    QSpinBox *m_scanRate = nullptr;
    QString m_confirmedName; // chosen in the file dialog, which asked before replacing
    QString m_readFile;
};
