/*
 * Takes the image that a tomography preview displays and sends it to the clipboard, a pixmap for
 * printing or a graphics file. Copying and printing look the preview up in the active child window
 * and accept it only if its reconstruction kind is the one asked for. A failed lookup gives a null
 * image, which leaves the clipboard alone or yields an empty pixmap. The export gets its preview
 * from the caller instead.
 */
#include "tomopalette/TomoPreviewGraphics.h"

#include "tomopalette/TomoResultExport.h"

#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QApplication>
#include <QClipboard>

namespace {

const QString kPreviewTab = QStringLiteral("Data Preview");

// The image stays null when the interface or its view is missing.
QImage interfaceImage(CHXSAnalysisUserInterface* pInterface)
{
    QImage oImage;
    if (pInterface && pInterface->m_pImageView)
        pInterface->m_pImageView->getImage(oImage);
    return oImage;
}

} // namespace

QImage tomoActivePreviewImage(recontype eKind, bool bShownOnly)
{
    // The cast gives null both without an active child window and for a window of another class,
    // so one check covers both.
    auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    if (!pWindow || !pWindow->getIsSequenceWindow())
        return QImage();
    if (bShownOnly && pWindow->getCurrentTabName().compare(kPreviewTab, Qt::CaseInsensitive) != 0)
        return QImage();
    SSequenceTab* pTab = pWindow->getTab(kPreviewTab);
    auto* pInterface = pTab ? qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView) : nullptr;
    if (!pInterface || pInterface->m_eReconType != eKind)
        return QImage();
    return interfaceImage(pInterface);
}

void copyTomoPreviewImage(recontype eKind, const QString& strTab)
{
    if (strTab.compare(kPreviewTab, Qt::CaseInsensitive) != 0)
        return;
    // Passes false because the tab name has already been compared above.
    const QImage oImage = tomoActivePreviewImage(eKind, false);
    if (!oImage.isNull())
        QApplication::clipboard()->setImage(oImage);
}

QPixmap tomoPrintPreviewPixmap(recontype eKind)
{
    const QImage oImage = tomoActivePreviewImage(eKind, true);
    return oImage.isNull() ? QPixmap() : QPixmap::fromImage(oImage);
}

void exportTomoPreviewGraphics(CHXSAnalysisUserInterface* pInterface)
{
    // The preferred format comes first; each filter keeps its own extension, so that the chosen
    // filter gives its file type.
    const QStringList lstTable = tomoGraphicsFilters();
    const QStringList lstTableExtensions = tomoGraphicsExtensions();
    QStringList lstFilters = lstTable;
    CHXPreference::modifySaveFilterListByPreference(lstFilters);
    QStringList lstExtensions;
    // The extension is found through the filter's place in the unsorted table, so a filter moved
    // to the front takes its extension along. A filter the table lacks gets an empty one.
    for (const QString& strFilter : qAsConst(lstFilters))
        lstExtensions << lstTableExtensions.value(lstTable.indexOf(strFilter));
    QString strFile;
    if (CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Export Graphics"), strFile, lstFilters, lstExtensions) != 0)
        return;
    // Only the part after the last dot is stored: "scan.v2.png" gives "png".
    if (!strFile.isEmpty() && strFile.contains(QLatin1Char('.')))
        CHXPreference::setUsersPreferredFormat(strFile.mid(strFile.lastIndexOf(QLatin1Char('.')) + 1));
    if (!pInterface || !pInterface->m_pImageView || strFile.isEmpty())
        return;
    QImage oImage = interfaceImage(pInterface);
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // Compared without regard to case, so "SCAN.DCM" goes to the DICOM exporter as well.
    if (strFile.mid(strFile.lastIndexOf(QLatin1Char('.'))).compare(QLatin1String(".dcm"), Qt::CaseInsensitive) == 0) {
        CDicomExporter oExporter(strFile, false, 0, 0);
        eStatus = oExporter.writeDicomGraphics(oImage);
    } else {
        CHXSImageExporter oExporter;
        eStatus = oExporter.saveImage(oImage, strFile);
    }
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(QApplication::activeWindow(), eStatus, QString());
}
