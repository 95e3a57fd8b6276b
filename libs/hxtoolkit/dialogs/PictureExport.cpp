/*
 * Runs the save question for a picture and keeps the tables that tie filter texts to extensions.
 * The filter the user picks comes back as plain text, and that text drives both the remembered
 * format and the extension added to the name. Each tool supplies its DICOM text and comparison
 * mode through SPictureFilters, so the same object has to serve the offer and the lookup.
 */
#include "hxtoolkit/dialogs/PictureExport.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPair>

namespace hxdialogs {

namespace {

const QString kBmp = QStringLiteral("Bitmap Image (*.bmp)");
const QString kJpg = QStringLiteral("JPEG Image (*.jpg)");
const QString kPng = QStringLiteral("PNG Image (*.png)");
const QString kWmf = QStringLiteral("Windows Metafile Format (*.wmf)");
const QString kEmf = QStringLiteral("Enhanced Metafile Format (*.emf)");
const QString kEps = QStringLiteral("Postscript Enhanced Metafile (*.eps)");
const QString kTif = QStringLiteral("Tagged Image File Format (*.tif)");

} // namespace

QStringList pictureExportFilters(const SPictureFilters& oFilters)
{
    return {kBmp, kJpg, kPng, kEps, kTif, oFilters.strDicomFilter};
}

QString pictureFilterExtension(const SPictureFilters& oFilters, const QString& strFilter)
{
    // The order in which the filter texts are compared.
    const QList<QPair<QString, QString>> lstKnown = {
        {kBmp, QStringLiteral("bmp")}, {kJpg, QStringLiteral("jpg")}, {kPng, QStringLiteral("png")},
        {kWmf, QStringLiteral("wmf")}, {kEmf, QStringLiteral("emf")}, {kEps, QStringLiteral("eps")},
        {kTif, QStringLiteral("tif")}, {oFilters.strDicomFilter, QStringLiteral("dcm")},
    };
    // The whole filter text is compared and the first match wins. With case-insensitive comparison
    // "png image (*.png)" also yields "png"; with case-sensitive comparison it yields an empty
    // extension.
    for (const auto& oKnown : lstKnown)
        if (oKnown.first.compare(strFilter, oFilters.eCase) == 0)
            return oKnown.second;
    return QString();
}

const QStringList& knownPictureExtensions()
{
    static const QStringList lstKnown = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                         QStringLiteral("eps"), QStringLiteral("emf"), QStringLiteral("wmf"),
                                         QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("dcm")};
    return lstKnown;
}

QString completePictureName(const SPictureFilters& oFilters, const QString& strName, const QString& strSelectedFilter)
{
    // With the PNG filter chosen, "plot" becomes "plot.png", while "plot.jpg" stays as typed
    // because jpg is a known extension.
    return CHXSFileDialog::completeExtension(strName, knownPictureExtensions(),
                                             pictureFilterExtension(oFilters, strSelectedFilter));
}

QString preferredFormatOfFilter(const QString& strFilter)
{
    // "PNG Image (*.png)" gives "png". Without a dot indexOf returns -1, so mid(0) keeps the whole
    // text and only the ')' characters go.
    const int nDot = strFilter.indexOf(QLatin1Char('.'));
    return strFilter.mid(nDot + 1).remove(QLatin1Char(')'));
}

QString askPictureExportName(QWidget* pErrorParent, const SPictureFilters& oFilters)
{
    // The settings may be null: the start folder is then derived from an empty path, and no folder
    // is remembered below.
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // A remembered folder that is gone (the desktop, on a machine without one) would be offered
    // as the file name: the dialog starts in its nearest existing folder instead.
    const QString strStart = CHXSFileDialog::existingStartFolder(pSettings ? pSettings->getRecentFilePath() : QString());
    QString strFilters = pictureExportFilters(oFilters).join(QStringLiteral(";;"));
    CHXPreference::modifySaveFilterByPreference(strFilters);
    QString strSelected;
    // The dialog asks nothing about existing files, and the name may still gain an extension
    // afterwards, so the caller has to check the returned name before writing.
    const QString strName = CHXSFileDialog::getSaveFileNameRaw(nullptr, QStringLiteral("Export Active View As"), strStart,
                                                               strFilters, &strSelected, QFileDialog::DontConfirmOverwrite);
    if (strName.isEmpty())
        return QString();
    // Stored before the folder test, so the format is remembered even when the folder turns out
    // not to be writable.
    CHXPreference::setUsersPreferredFormat(preferredFormatOfFilter(strSelected));
    if (!QFileInfo(CHXSFileDialog::getFolderPath(strName)).isWritable()) {
        CHXSErrorHandler::errorMessage(pErrorParent, HXS_NO_WRITE_PERMISSION, QString());
        return QString();
    }
    // Keeps the part before the last slash: "/data/run/plot.png" is remembered as "/data/run".
    if (pSettings)
        pSettings->setRecentFilePath(strName.left(strName.lastIndexOf(QLatin1Char('/'))));
    return completePictureName(oFilters, strName, strSelected);
}

} // namespace hxdialogs
