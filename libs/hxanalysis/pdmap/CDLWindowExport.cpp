// The photon density map window's exports: the two line profiles as text or CSV, the composite
// picture as an image file, on the clipboard or to the printer.

#include "CDLWindow.h"

#include "CDLView.h"

#include "hxcore/views/HXSImageExporter.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QToolButton>

#include <cstdio>
#include <unistd.h>

namespace {

/// Image extensions a chosen name may already carry. A metafile name keeps its extension and
/// goes to the image writer, which answers with its status for a format it does not write.
const QStringList& knownImageExtensions()
{
    // Entries are in lower case because isKnownExtension lowers the suffix before it looks here;
    // an entry with capitals might not be found.
    static const QStringList lst{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                 QStringLiteral("eps"), QStringLiteral("emf"), QStringLiteral("wmf"),
                                 QStringLiteral("tif"), QStringLiteral("tiff")};
    return lst;
}

// exportProfileOnce picks the column separator by testing for these same two extensions, so a
// further entry here also needs a branch there, or its files end in the "selected format" log
// entry.
const QStringList& profileExtensions()
{
    static const QStringList lst{QStringLiteral("csv"), QStringLiteral("txt")};
    return lst;
}

QString startFolder()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    return pSettings ? pSettings->getRecentFilePath() : QString();
}

// Keeps the part before the last slash: "/data/run1/a.csv" stores "/data/run1". Both exports call
// this as soon as a name is chosen, so the folder is remembered even if the overwrite question is
// then declined.
void rememberFolder(const QString& strName)
{
    if (CHXSSettings* pSettings = CHXPreference::getSettings())
        pSettings->setRecentFilePath(strName.left(strName.lastIndexOf(QLatin1Char('/'))));
}

/// Writes both plots into \a strName through a save file: the file is replaced only when every
/// byte of both was written. 0, 64 when the target cannot be opened, 7 when a write failed.
ESTATUS writeProfiles(const QString& strName, CHXSGLXYPlot1* pHorizontal, CHXSGLXYPlot1* pVertical, char cSeparator)
{
    QSaveFile oFile(strName);
    if (!oFile.open(QIODevice::WriteOnly))
        return HXS_NO_WRITE_PERMISSION;
    // The stdio stream gets its own duplicate of the descriptor, because fclose closes whatever it
    // was given. With the original handed over, QSaveFile would be left with a closed handle when
    // it commits.
    const int nHandle = ::dup(oFile.handle());
    FILE* pStream = nHandle >= 0 ? ::fdopen(nHandle, "w") : nullptr;
    if (!pStream) {
        // A failed fdopen does not take over the descriptor, so the duplicate has to be closed by
        // hand here.
        if (nHandle >= 0)
            ::close(nHandle);
        oFile.cancelWriting();
        return HXS_WRITE_FAILED;
    }
    // Both plots go into one stream, horizontal first. The second is attempted even if the first
    // failed; the results are judged together after the stream is closed.
    const bool bHorizontal = pHorizontal->writeDataToFile(pStream, cSeparator);
    const bool bVertical = pVertical->writeDataToFile(pStream, cSeparator);
    // fclose flushes what stdio still buffers, so a full disk may show up only here. It must come
    // before commit, or the tail of the data could be missing from the file that replaces the
    // target.
    const bool bClosed = std::fclose(pStream) == 0;
    if (!bHorizontal || !bVertical || !bClosed) {
        oFile.cancelWriting();
        return HXS_WRITE_FAILED;
    }
    // Only commit puts the temporary file in the target's place; until then an existing target
    // keeps its old content.
    return oFile.commit() ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

} // namespace

bool CDLWindow::isKnownExtension(const QString& suffix)
{
    return CHXSFileDialog::isKnownExtension(knownImageExtensions(), suffix.toLower());
}

// The whole filter text is compared, not just the pattern in brackets, so a changed caption needs
// the same change in this table. "PNG Image (*.png)" is lowered, matches the third entry and gives
// "png".
QString CDLWindow::getSelectedFilter(const QString& filter)
{
    // The keys must stay in lower case to match the lowered input. The two metafile formats are
    // recognised here although exportFilters does not offer them.
    static const QList<QPair<QString, QString> > lstFilters{
        {QStringLiteral("bitmap image (*.bmp)"), QStringLiteral("bmp")},
        {QStringLiteral("jpeg image (*.jpg)"), QStringLiteral("jpg")},
        {QStringLiteral("png image (*.png)"), QStringLiteral("png")},
        {QStringLiteral("windows metafile format (*.wmf)"), QStringLiteral("wmf")},
        {QStringLiteral("enhanced metafile format (*.emf)"), QStringLiteral("emf")},
        {QStringLiteral("postscript enhanced metafile (*.eps)"), QStringLiteral("eps")},
        {QStringLiteral("tagged image file format (*.tif)"), QStringLiteral("tif")}};
    const QString strLower = filter.toLower();
    for (const auto& oEntry : lstFilters)
        if (oEntry.first == strLower)
            return oEntry.second;
    return QString();
}

// Each text, once lowered, must equal a key in getSelectedFilter; otherwise exportGraphicsOnce has
// no extension to pass on for a name typed without one.
QStringList CDLWindow::exportFilters()
{
    return QStringList{QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                       QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
                       QStringLiteral("Tagged Image File Format (*.tif)")};
}

// The caller needs both results. AskAgain means show the file dialog again, Done with bStop set
// means end the export with the status left here, and Done with bStop clear means go on and write.
CDLWindow::EAttempt CDLWindow::checkTarget(const QString& strName, bool& bStop)
{
    bStop = false;
    const QFileInfo oTarget(strName);
    const QString strFile = oTarget.fileName();
    // Only the file name is measured, not its folder. The message breaks the name in the middle to
    // keep the box narrow: 300 characters appear as two lines of 150.
    if (strFile.size() > CHXSFileDialog::kMaxFileNameLength) {
        const int nHalf = strFile.size() / 2;
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The path you entered, \n'") + strFile.left(nHalf) + QLatin1Char('\n')
                                        + strFile.mid(nHalf) + QStringLiteral("',\nis too long. Enter a shorter path"),
                                    QMessageBox::Ok | QMessageBox::Default);
        m_eLastExportStatus = HXS_INVALID_ARGUMENT;
        return EAttempt::AskAgain;
    }
    if (oTarget.exists()) {
        if (!oTarget.isWritable()) {
            CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
            m_eLastExportStatus = HXS_NO_WRITE_PERMISSION;
            bStop = true;
            return EAttempt::Done;
        }
        const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strFile);
        // Keeping the existing file leads back to the file dialog. The status is not touched,
        // since the next attempt resets it first.
        if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
            return EAttempt::AskAgain;
        if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite) {
            m_eLastExportStatus = HXS_INVALID_ARGUMENT;
            bStop = true;
        }
    }
    // A new file in a folder that cannot take it fails when it is written, and says so there.
    return EAttempt::Done;
}

void CDLWindow::onProfileExportButtonClicked()
{
    exportProfile();
}

void CDLWindow::exportProfile()
{
    // The dialogs opened below run their own event loops, so the button is disabled to keep a
    // second click from starting another export inside this one.
    m_pExportData->setEnabled(false);
    while (exportProfileOnce() == EAttempt::AskAgain) {
    }
    m_pExportData->setEnabled(true);
}

// One pass through dialog, checks and writing. AskAgain makes exportProfile repeat the whole pass,
// including the file dialog; success, failure and cancelling all return Done and differ only in
// m_eLastExportStatus.
CDLWindow::EAttempt CDLWindow::exportProfileOnce()
{
    m_eLastExportStatus = HXS_NO_PROBLEM;
    QString strSelected;
    // The dialog's own overwrite question is switched off because the extension is completed
    // afterwards. checkTarget asks about the final name, which may differ from the one typed.
    QString strName = CHXSFileDialog::getSaveFileNameRaw(this, QStringLiteral("Save Plot Data"), startFolder(),
                                                         QStringLiteral("Line Profile File (*.csv);;Text (*.txt)"),
                                                         &strSelected, QFileDialog::DontConfirmOverwrite);
    if (strName.isEmpty()) {
        m_eLastExportStatus = HXS_INVALID_ARGUMENT;
        return EAttempt::Done;
    }
    rememberFolder(strName);
    QString strExtension;
    if (strSelected.contains(QLatin1String("*.csv")))
        strExtension = QStringLiteral("csv");
    else if (strSelected.contains(QLatin1String("*.txt")))
        strExtension = QStringLiteral("txt");
    strName = CHXSFileDialog::completeExtension(strName, profileExtensions(), strExtension);

    bool bStop = false;
    if (checkTarget(strName, bStop) == EAttempt::AskAgain)
        return EAttempt::AskAgain;
    if (bStop)
        return EAttempt::Done;

    // No path between here and restoreCursor returns early; a return added in between would leave
    // the wait cursor showing.
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    char cSeparator = 0;
    if (strName.contains(QLatin1String(".csv")))
        cSeparator = ',';
    else if (strName.contains(QLatin1String(".txt")))
        cSeparator = ' ';
    // Zero is the mark for a name with neither extension; nothing is opened or written then.
    if (cSeparator == 0) {
        postLogEntry(QStringLiteral("Unable to save profile data in the selected format."), 1);
        m_eLastExportStatus = HXS_INVALID_ARGUMENT;
    } else {
        m_eLastExportStatus = writeProfiles(strName, m_pHorzPlot, m_pVertPlot, cSeparator);
        if (m_eLastExportStatus != HXS_NO_PROBLEM)
            CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                                  QStringLiteral("Writing failed! Check for write permissions or disk space."),
                                  QMessageBox::Ok);
    }
    CHXUtilityFns::restoreCursor();
    return EAttempt::Done;
}

void CDLWindow::onExportGraphics()
{
    while (exportGraphicsOnce() == EAttempt::AskAgain) {
    }
}

// Follows the same steps as exportProfileOnce, but leaves the choice of format to the image
// exporter, which receives only the picture and the completed name.
CDLWindow::EAttempt CDLWindow::exportGraphicsOnce()
{
    m_eLastExportStatus = HXS_NO_PROBLEM;
    QString strFilters = exportFilters().join(QStringLiteral(";;"));
    CHXPreference::modifySaveFilterByPreference(strFilters);
    QString strSelected;
    QString strName = CHXSFileDialog::getSaveFileNameRaw(this, QStringLiteral("Export Active View As"), startFolder(),
                                                         strFilters, &strSelected, QFileDialog::DontConfirmOverwrite);
    if (strName.isEmpty()) {
        m_eLastExportStatus = HXS_INVALID_ARGUMENT;
        return EAttempt::Done;
    }
    rememberFolder(strName);
    const QString strFile = QFileInfo(strName).fileName();
    const int nDot = strFile.indexOf(QLatin1Char('.'));
    CHXPreference::setUsersPreferredFormat(nDot < 0 ? strFile : strFile.mid(nDot + 1));
    strName = CHXSFileDialog::completeExtension(strName, knownImageExtensions(), getSelectedFilter(strSelected));

    bool bStop = false;
    if (checkTarget(strName, bStop) == EAttempt::AskAgain)
        return EAttempt::AskAgain;
    if (bStop)
        return EAttempt::Done;

    // The picture is composed only after the name has passed the checks, so a cancelled or
    // repeated attempt does not grab the widgets.
    QImage oPicture = getPrintImage();
    CHXSImageExporter oExporter;
    m_eLastExportStatus = oExporter.saveImage(oPicture, strName);
    if (m_eLastExportStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, m_eLastExportStatus, QString());
    return EAttempt::Done;
}

// Grabs each part as an image first and then stacks them: caption and selector on top, the view
// below, and for a single map the two plots and a row with their positions. File export, clipboard
// and printer all use this result.
QImage CDLWindow::getPrintImage()
{
    const QImage oCaption = m_pSelectorCaption->grab().toImage();
    const QImage oSelector = m_pSelector->grab().toImage();
    m_pView->update();
    const QImage oView = m_pView->grabFramebuffer();

    const QString strCurrent = m_pSelector->currentText();
    // The text of the current entry decides, not its index. An entry for all maps under any other
    // wording would be drawn as a single map, with plots.
    const bool bSingle = strCurrent.compare(QLatin1String("All Waves"), Qt::CaseInsensitive) != 0
                         && strCurrent.compare(QLatin1String("All Images"), Qt::CaseInsensitive) != 0;
    QImage oHorzPlot;
    QImage oHorzCaption;
    QImage oHorzValue;
    QImage oVertPlot;
    QImage oVertCaption;
    QImage oVertValue;
    if (bSingle) {
        oHorzPlot = m_pHorzPlot->getPrintImage();
        oHorzCaption = m_pHorzCaption->grab().toImage();
        oHorzValue = m_pHorzValue->grab().toImage();
        oVertPlot = m_pVertPlot->getPrintImage();
        oVertCaption = m_pVertCaption->grab().toImage();
        oVertValue = m_pVertValue->grab().toImage();
    }
    int nPlotHeight = 0;
    int nValueHeight = 0;
    if (bSingle) {
        // The vertical plot sets the height of the plot row for both plots; the horizontal one,
        // plus 5 pixels, counts only when the vertical picture is null.
        if (!oVertPlot.isNull()) {
            nPlotHeight = oVertPlot.height();
            nValueHeight = oVertValue.height();
        } else {
            nPlotHeight = oHorzPlot.height() + 5;
            nValueHeight = oHorzValue.height();
        }
    }
    const int nSelectorHeight = oSelector.height();
    const int nWidth = oView.width();
    const int nHeight = nSelectorHeight + oView.height() + nPlotHeight + nValueHeight;
    // QPainter cannot work on an image without pixels, so a view without width yields a null
    // picture.
    if (nWidth <= 0 || nHeight <= 0)
        return QImage();
    // The width is the view's alone, so plots or labels reaching beyond it are cut off at the
    // right edge.
    QImage oPicture(nWidth, nHeight, oView.isNull() ? QImage::Format_RGB32 : oView.format());
    // A new QImage has undefined content; without the fill, gaps between the parts would show
    // leftover memory.
    oPicture.fill(m_pHorzCaption->palette().color(QPalette::Window));
    QPainter oPainter(&oPicture);
    oPainter.drawImage(0, 0, oCaption);
    oPainter.drawImage(oCaption.width(), 0, oSelector);
    oPainter.drawImage(0, nSelectorHeight, oView);
    if (bSingle) {
        const int nPlotY = nSelectorHeight + oView.height();
        oPainter.drawImage(0, nPlotY, oHorzPlot);
        oPainter.drawImage(oHorzPlot.width() + 3, nPlotY, oVertPlot);
        const int nRowY = nPlotY + nPlotHeight;
        oPainter.drawImage(100, nRowY, oHorzCaption);
        oPainter.drawImage(oHorzCaption.width() + 100, nRowY, oHorzValue);
        // With a 60 pixel caption and a 40 pixel value, the horizontal pair covers 100 to 200 and
        // the vertical pair starts at 300, which leaves a gap of 100.
        const int nVertX = oHorzCaption.width() + oHorzValue.width() + 200;
        oPainter.drawImage(nVertX, nRowY, oVertCaption);
        oPainter.drawImage(nVertX + oVertCaption.width(), nRowY, oVertValue);
    }
    // Painting has to be finished before the image is handed out, as the painter must not stay
    // active on it.
    oPainter.end();
    return oPicture;
}

void CDLWindow::onClickCopyGraphics()
{
    QApplication::clipboard()->setImage(getPrintImage());
}

void CDLWindow::onClickPrintGraphics()
{
    // Without a signal handler nothing is printed and the picture is not composed at all.
    if (CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler())
        pSignals->signalPrintImage(QPixmap::fromImage(getPrintImage()), true);
}
