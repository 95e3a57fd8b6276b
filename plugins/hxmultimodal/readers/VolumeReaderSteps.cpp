/*
 * Wraps the reading of a slice stack with user interaction and slice preparation.
 * runVolumeInfoStep settles spacings, factor and output size in a SliceGeometry, which
 * prepareSlice then applies to an image, so the step must run before the first slice is prepared.
 * LoadProgress shows the share done and reports a cancel through the return values of step and
 * check. Without a widget application the dialogs are left out and the same calls go through at
 * full resolution.
 */
#include "readers/VolumeReaderSteps.h"

#include "dialogs/CVolumeInfoDialog.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>

#include <cmath>

namespace volumesteps {

bool canShowDialogs()
{
    // The cast also gives null when no application object exists.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

LoadProgress::LoadProgress(const QString& strTitle)
{
    // m_pDialog then stays null, which the other methods take as a load that nobody cancels.
    if (!canShowDialogs())
        return;
    m_pDialog = std::make_unique<CHXSProgressBar>(nullptr, nullptr, true, Qt::WindowFlags());
    m_pDialog->initDialog();
    m_pDialog->setWindowTitle(strTitle);
    m_pDialog->setModal(true);
    m_pDialog->show();
}

LoadProgress::~LoadProgress()
{
    close();
}

void LoadProgress::setTitle(const QString& strTitle)
{
    if (m_pDialog)
        m_pDialog->setWindowTitle(strTitle);
}

bool LoadProgress::check(const QString& strAbort)
{
    // close() resets the dialog, so after one false the later calls return true: a caller has to
    // stop at the first false.
    if (!m_pDialog || m_pDialog->isVisible())
        return true;
    postLogEntry(strAbort, 3, LogFallback::MessageHandler);
    close();
    return false;
}

bool LoadProgress::step(int i, int n, const QString& strActivity, const QString& strAbort)
{
    if (!m_pDialog)
        return true;
    if (!check(strAbort))
        return false;
    m_pDialog->setActivityText(strActivity);
    m_pDialog->setProgress(n > 0 ? int(float(i) * 100.0f / float(n)) : 0);
    // Lets the dialog handle a cancel click, which the next step or check then sees.
    hxtoolkit::processEvents();
    return true;
}

void LoadProgress::close()
{
    if (m_pDialog) {
        m_pDialog->close();
        m_pDialog.reset();
    }
}

bool resolveFrameRange(int nFrames, int& nFirst, int& nLast)
{
    // One negative end selects the whole file, even if the other is given. With no frames nLast
    // becomes -1 and the test below refuses the range.
    if (nFirst < 0 || nLast < 0) {
        nFirst = 0;
        nLast = nFrames - 1;
    }
    if (nFirst > nLast || nLast >= nFrames) {
        postLogEntry(QStringLiteral("Unable to load volume data - frames %1 to %2 are not in the file.")
                         .arg(nFirst + 1)
                         .arg(nLast + 1),
                     3, LogFallback::MessageHandler);
        return false;
    }
    return true;
}

long SliceGeometry::scaledWidth() const
{
    return fFactor == 1.0f ? long(nColumns) : std::lround(double(nColumns) * double(fFactor));
}

long SliceGeometry::scaledHeight() const
{
    return fFactor == 1.0f ? long(nRows) : std::lround(double(nRows) * double(fFactor));
}

float SliceGeometry::physicalWidth() const
{
    float c = float(nColumns) * fColumnSpacing;
    const long w = scaledWidth();
    // Example: 512 columns of 0.5 mm are 256 mm; scaled to 256 and padded to 288 columns, the 32
    // extra ones of 1 mm make 288 mm.
    if (fFactor != 1.0f && w > 0)
        c += float(qint64(nWidth) - w) * c / float(w);
    return c;
}

float SliceGeometry::physicalHeight() const
{
    float r = float(nRows) * fRowSpacing;
    const long h = scaledHeight();
    if (fFactor != 1.0f && h > 0)
        r += float(qint64(nHeight) - h) * r / float(h);
    return r;
}

bool runVolumeInfoStep(QWidget* pParent, const QString& strShownPath, int nImages, SliceGeometry& g)
{
    // Set before the early return, so that g is complete at full resolution without a dialog.
    g.fFactor = 1.0f;
    g.nWidth = g.nColumns;
    g.nHeight = g.nRows;
    if (!canShowDialogs())
        return true;
    // The dialog wants the normal cursor; the caller's wait cursor comes back afterwards.
    const bool bWaitCursor = QApplication::overrideCursor() != nullptr;
    if (bWaitCursor)
        QApplication::restoreOverrideCursor();
    bool bGoOn = true;
    {
        CVolumeInfoDialog dialog(pParent, "Volume File Information", true, Qt::WindowFlags());
        dialog.m_pRawVolumeDataBox->setEnabled(false);
        dialog.setFileName(strShownPath);
        dialog.m_bValidateRawInput = false;
        // Capped so that the 64-bit size fits the dialog's int.
        dialog.setVolumeWidth(int(std::min<quint64>(g.nColumns, 1u << 30)));
        dialog.setVolumeHeight(int(std::min<quint64>(g.nRows, 1u << 30)));
        dialog.setNumberOfImages(nImages);
        dialog.setHeaderOffset(0);
        dialog.setRowPixelSpacing(g.fRowSpacing);
        dialog.setColmPixelSpacing(g.fColumnSpacing);
        dialog.setSliceSpacing(g.fSliceSpacing);
        dialog.setSliceResolution(100);
        dialog.m_pSubjectOrientationGroup->setEnabled(false);
        if (!dialog.updateMemoryStatus()) {
            dialog.exec();
            if (dialog.result() != QDialog::Accepted) {
                postLogEntry(QStringLiteral("Open Volume action canceled by user."), 16, LogFallback::MessageHandler);
                bGoOn = false;
            } else if (!dialog.memoryStatus()) {
                postLogEntry(QStringLiteral("Volume loading aborted. Low memory encountered."), 3,
                             LogFallback::MessageHandler);
                bGoOn = false;
            }
        }
        if (bGoOn) {
            g.fRowSpacing = dialog.rowPixelSpacing();
            g.fColumnSpacing = dialog.colmPixelSpacing();
            g.fSliceSpacing = dialog.sliceSpacing();
            g.fFactor = float(dialog.sliceResolution()) / 100.0f;
        }
    }
    if (bWaitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!bGoOn)
        return false;
    if (g.fFactor != 1.0f) {
        int nW = 0, nH = 0;
        const int nPercent = int(std::lround(double(g.fFactor) * 100.0));
        volumeinfo::reducedSize(int(g.nColumns), int(g.nRows), nPercent, nW, nH);
        // Below 64 on a side the smaller side is scaled to 64 and the factor follows it.
        const long h = std::lround(double(g.fFactor) * double(g.nRows));
        const long w = std::lround(double(g.fFactor) * double(g.nColumns));
        // Example: 512 columns by 256 rows at 20 percent give 102 by 51, so the factor becomes 64
        // / 256 = 0.25 and the slices are scaled to 128 by 64.
        if (h < 64 || w < 64)
            g.fFactor = h < w ? 64.0f / float(g.nRows) : 64.0f / float(g.nColumns);
        g.nWidth = quint64(nW);
        g.nHeight = quint64(nH);
    }
    return true;
}

bool prepareSlice(CILImage& image, const SliceGeometry& g, bool bMirror, bool bFlip)
{
    // Mirroring precedes the padding and flipping follows it, so the margin is flipped with the
    // image but not mirrored.
    if (bMirror)
        image.Mirror();
    if (g.fFactor != 1.0f) {
        const long w = g.scaledWidth(), h = g.scaledHeight();
        if (image.downSample(int(w), int(h), IL_RESAMPLE_BILINEAR) != 0)
            return false;
        if (quint64(w) != g.nWidth || quint64(h) != g.nHeight) {
            if (!image.resize(long(g.nWidth), long(g.nHeight), 0.0))
                return false;
        }
    }
    if (bFlip)
        image.Flip();
    // At full resolution nothing above sets the size, so this also refuses a slice whose size
    // differs from the geometry.
    return quint64(image.getWidth()) == g.nWidth && quint64(image.getHeight()) == g.nHeight;
}

} // namespace volumesteps
