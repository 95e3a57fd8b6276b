/*
 * Builds an overview picture of a sequence: the averaged luminescent images laid over a
 * photograph, with a cross at the source position of each click. The window finds the field of
 * view most datasets share, fills the combo box with the filter pairs seen there, and gives
 * sequence and field of view to the view before asking for the picture. A change in the combo box
 * sends the new pair to the view, which averages again. Snapshot and export both grab the view's
 * frame, one for a fixed name in the sequence folder, the other for a path the user chooses.
 */
#include "hxcore/views/HXSTransIllumOverview.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QSpacerItem>
#include <QToolButton>

namespace {
// Serves both as combo box entry and as filter value: qualifyingDatasets skips the pair comparison
// when it gets this text.
const QString kAll = QStringLiteral("All");
const QStringList kFilters = {QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                              QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
                              QStringLiteral("Tagged Image File Format (*.tif)"), QStringLiteral("DICOM Format (*.dcm)")};
} // namespace

// ---- View ----------------------------------------------------------------------------------------

CHXSTransIllumOverviewView::CHXSTransIllumOverviewView(QWidget* pParent, const char*, CILImage*)
    : CHXSSimpleImageView(pParent)
{
    m_strPair = kAll;
    m_bColorBarPanel = true;
    for (QAction* pAction : {m_pColorBarAction, m_pImageMinMaxAction, m_pColorMinMaxAction}) {
        pAction->setChecked(true);
        onLayoutChange();
    }
    // One overlay lasts as long as the view; createOverview only exchanges its two layers.
    m_pOverlay = new CHXSOverlayImage;
}

CHXSTransIllumOverviewView::~CHXSTransIllumOverviewView()
{
    if (m_pImage != m_pOverlay)
        m_pImage = nullptr; // a picture given by someone else is theirs
    delete m_pOverlay;
    delete m_pAverage;
}

// Stores the pair and repaints. The crosses follow at the next paint, but the averaged picture
// changes only when createOverview runs.
void CHXSTransIllumOverviewView::setExEmPair(QString strPair)
{
    m_strPair = strPair;
    update();
}

void CHXSTransIllumOverviewView::setTransIlluminationPointsVisible(bool bVisible)
{
    m_bPointsVisible = bVisible;
    update();
}

// The text is also a key: the combo box entries and the comparison in qualifyingDatasets must both
// come from here, or no dataset would match the chosen pair. Null gives an empty string.
QString CHXSTransIllumOverviewView::pairText(CHXSDataset* pDataset)
{
    return pDataset ? pDataset->getExcitationFilter() + QStringLiteral(" / ") + pDataset->getEmissionFilter() : QString();
}

QString CHXSTransIllumOverviewView::fovText(CHXSDataset* pDataset, tag_eimagetype eKind)
{
    QString text;
    // Fields of view are compared as text of six significant digits, so tiny numeric differences
    // vanish: 12.5000001 and 12.5 both become "12.5".
    if (pDataset)
        text.setNum(pDataset->getFOVForImage(eKind), 'g', 6);
    return text;
}

QList<CHXSDataset*> CHXSTransIllumOverviewView::qualifyingDatasets(const QString& strPair) const
{
    QList<CHXSDataset*> out;
    if (!m_pSequence)
        return out;
    for (const QString& strClick : m_pSequence->getClickNumbers()) {
        CHXSDataset* pDataset = m_pSequence->getDataset(strClick);
        if (!pDataset)
            continue;
        // The field of view must match even when the pair is kAll, so that entry stands for every
        // pair at the major field of view, not for the whole sequence.
        if ((strPair == kAll || pairText(pDataset) == strPair)
            && fovText(pDataset, HXS_IMAGE_WORKING_LUMINESCENT) == m_strMajorFOV)
            out.append(pDataset);
    }
    return out;
}

// Averages the binned luminescent images of the qualifying datasets. The caller owns the returned
// image, which is never null but stays as constructed when no dataset can start the average.
CILImage* CHXSTransIllumOverviewView::findAvgLuninImage()
{
    auto* pAverage = new CILImage;
    const QList<CHXSDataset*> datasets = qualifyingDatasets(m_strPair);
    CHXSDataset* pFirst = nullptr;
    // The first usable image sets the binned size which the later ones have to match.
    for (CHXSDataset* pDataset : datasets)
        if (pDataset->hasTransIlluminationSource() && pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
            pFirst = pDataset;
            break;
        }
    if (!pFirst)
        return pAverage;
    pFirst->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->changeBinning(8, *pAverage);
    // Counts the images added to the first one, hence the division by n + 1. With four datasets,
    // one lacking an image and one of another size, n ends at 1 and the sum is divided by 2.
    int n = 0;
    for (CHXSDataset* pDataset : datasets) {
        if (pDataset == pFirst)
            continue;
        CILImage* pImage = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (!pImage)
            continue; // a missing image adds nothing
        CILImage binned;
        if (pImage->changeBinning(8, binned) != 0 || binned.getWidth() != pAverage->getWidth()
            || binned.getHeight() != pAverage->getHeight())
            continue; // another binned size cannot be added pixel by pixel
        *pAverage += binned;
        ++n;
    }
    *pAverage /= double(n + 1);
    return pAverage;
}

// Rebuilds the picture from the stored sequence, pair and field of view, so these must be set
// beforehand. Without a sequence the old picture stays.
void CHXSTransIllumOverviewView::createOverview()
{
    if (!m_pSequence)
        return;
    CILImage* pBackground = nullptr;
    // The background is the first photograph in click order whose own field of view equals the
    // major one. The filter pair plays no part, and if none fits the overlay gets a null
    // background.
    for (const QString& strClick : m_pSequence->getClickNumbers()) {
        CHXSDataset* pDataset = m_pSequence->getDataset(strClick);
        if (pDataset && pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)
            && fovText(pDataset, HXS_IMAGE_PHOTOGRAPHIC) == m_strMajorFOV) {
            pBackground = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
            break;
        }
    }
    CILImage* pForeground = findAvgLuninImage();
    CILPalette* pPalette = pForeground->getPalette();
    pPalette->setColorTableType(
        HXS_COLORTABLE_TYPES(getCTTypeForCLUT(tag_ecolortable(m_pSequence->getGraphControlColorTable()))), 0.0f, 1.0f);
    pPalette->setColorTableScale(1.0f / 128.0f);
    pPalette->setCLUTinfo();
    double dMin = 0.0, dMax = 0.0;
    // An average without pixels is not searched for a range. In that case, or when the search
    // fails, the palette is not given a new one.
    if (pForeground->getWidth() > 0
        && HX_LuminImageMinMax(pForeground, &dMin, &dMax, QStringLiteral("Radiance (Photons)"), 1.0, 65000.0, 25000)
               == HXS_NO_PROBLEM)
        pPalette->SetImageMinMax(dMin, dMax);
    pForeground->setGLFormat(HX_GL_RGBA);
    pPalette->setAlphaMode(1, 1.0);
    pForeground->setPalette(*pPalette);
    // The conversion works on the dataset's own image, not on a copy; the test spares repeating it
    // at the next rebuild.
    if (pBackground && pBackground->getGLFormat() != HX_GL_RGB)
        pBackground->setGLFormat(HX_GL_RGB);
    m_pOverlay->setBackground(pBackground, HXS_IMAGE_PHOTOGRAPHIC);
    m_pOverlay->setForeground(pForeground, HXS_IMAGE_LUMINESCENT);
    // Freed only after setForeground has put the new image in its place, so that the overlay is
    // not left with a deleted foreground.
    delete m_pAverage; // the average of the previous pair
    m_pAverage = pForeground;
    m_pOverlay->overlay(1);
    setImage(m_pOverlay);
    m_pColorBarAction->setChecked(true);
    // Every rebuild shows the crosses again, even if they had been switched off.
    setTransIlluminationPointsVisible(true);
    update();
    setToolTip(QStringLiteral("Field of View Selected is ") + m_strMajorFOV);
}

void CHXSTransIllumOverviewView::paintGL()
{
    // The image has to be painted first, because the crosses are combined with the pixels already
    // in the frame.
    CHXSSimpleImageView::paintGL();
    if (m_bPointsVisible)
        showTransilluminationPoints(m_strPair);
}

void CHXSTransIllumOverviewView::showTransilluminationPoints(QString strPair)
{
    if (!m_pSequence)
        return;
    // The crosses use the viewport and zoom rectangle of the image, so they stay on their spots
    // when the user zooms.
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    for (CHXSDataset* pDataset : qualifyingDatasets(strPair))
        renderTransIlluminationSource(pDataset);
}

// Draws one cross at the spot stored in the click info, converted from luminescent image pixels to
// view coordinates.
void CHXSTransIllumOverviewView::renderTransIlluminationSource(CHXSDataset* pDataset)
{
    float sx = 0, sy = 0;
    CPLClickInfo* pInfo = pDataset->getClickInfo();
    CILImage* pLumin = pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    // Without both coordinates and an image of real size there is no cross; this also keeps the
    // divisions below from dividing by zero.
    if (pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("FL x-spot"), &sx) != HXS_NO_PROBLEM
        || pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("FL y-spot"), &sy) != HXS_NO_PROBLEM
        || !pLumin || pLumin->getWidth() <= 0 || pLumin->getHeight() <= 0)
        return;
    // Half the length of each arm: a view width of 400 gives 6 units to either side of the spot.
    const float hx = 0.015f * m_fViewWidth, hy = 0.015f * m_fViewHeight;
    // A spot at x = 256 in an image 1024 wide lands at 100 in a view 400 wide. The y is mirrored:
    // 256 of 1024 in a view 400 high gives 300.
    const float x = sx / pLumin->getWidth() * m_fViewWidth;
    const float y = m_fViewHeight - sy / pLumin->getHeight() * m_fViewHeight;
    // XOR with yellow flips the red and green bits beneath, so the cross stands out on dark and
    // bright pixels alike. It must be disabled again below, or later drawing would be combined the
    // same way.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glLineWidth(3.0f);
    glColor3f(1, 1, 0);
    glBegin(GL_LINES);
    glVertex2f(x - hx, y);
    glVertex2f(x + hx, y);
    glVertex2f(x, y - hy);
    glVertex2f(x, y + hy);
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_COLOR_LOGIC_OP);
}

// ---- Window ------------------------------------------------------------------------------------

CHXSTransIllumOverviewWindow::CHXSTransIllumOverviewWindow()
{
    m_pControl = new QWidget;
    auto* pOuter = new QHBoxLayout(m_pControl);
    auto* pInner = new QHBoxLayout;
    pOuter->addLayout(pInner);
    pInner->addItem(new QSpacerItem(5, 2, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pLabel = new QLabel(m_pControl);
    pInner->addWidget(m_pLabel);
    m_pCombo = new QComboBox(m_pControl);
    m_pCombo->setFixedWidth(80);
    pInner->addWidget(m_pCombo);
    pInner->addItem(new QSpacerItem(5, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pLine = new QFrame(m_pControl);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pInner->addWidget(pLine);
    m_pExportButton = new QToolButton(m_pControl);
    m_pExportButton->setIcon(QIcon(QStringLiteral(":/hxcore/images/export_graphics.xpm")));
    m_pExportButton->setIconSize(QSize(26, 26));
    m_pExportButton->setFixedSize(26, 26);
    m_pExportButton->setAutoRaise(true);
    m_pExportButton->setToolTip(QStringLiteral("<b>Export Graphics: </b> Exports the current view as an image."));
    pInner->addWidget(m_pExportButton);
    m_pSnapshotButton = new QToolButton(m_pControl);
    m_pSnapshotButton->setIcon(QIcon(QStringLiteral(":/hxcore/images/snapshot.xpm")));
    m_pSnapshotButton->setFixedSize(26, 26);
    m_pSnapshotButton->setAutoRaise(true);
    m_pSnapshotButton->setToolTip(QStringLiteral("<b>Save Snapshots: </b> Save the current image views as snapshot."));
    pInner->addWidget(m_pSnapshotButton);
    m_pView = new CHXSTransIllumOverviewView;
    connect(m_pSnapshotButton, SIGNAL(clicked()), this, SLOT(onSnapShotButtonClicked()));
    connect(m_pCombo, SIGNAL(currentIndexChanged(QString)), this, SLOT(onChangeWavelenghCB(QString)));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onExportButtonClicked()));
}

CHXSTransIllumOverviewWindow::~CHXSTransIllumOverviewWindow()
{
    // Both widgets are created without a parent, so the window deletes them itself. The label,
    // combo box and buttons are children of m_pControl and go with it.
    delete m_pView;
    delete m_pControl;
}

QString CHXSTransIllumOverviewWindow::majorFieldOfView(const QStringList& lstFOVs, const QString& strShelf)
{
    // Counts in first-seen order; any number of different fields of view.
    QStringList order;
    // QMap is sorted by key, so the separate list keeps the order of arrival on which the tie rule
    // depends.
    QMap<QString, int> counts;
    for (const QString& fov : lstFOVs) {
        if (!counts.contains(fov))
            order.append(fov);
        ++counts[fov];
    }
    // The highest count wins; a tie goes to the shelf value if it is among the tied, otherwise to
    // the one first seen latest. For 12.5, 25, 25, 12.5 both count 2: shelf "12.5" gives "12.5",
    // an empty shelf gives "25". An empty list gives an empty string.
    int nBest = 0;
    for (const QString& fov : qAsConst(order))
        nBest = std::max(nBest, counts.value(fov));
    QStringList tied;
    for (const QString& fov : qAsConst(order))
        if (counts.value(fov) == nBest)
            tied.append(fov);
    if (tied.isEmpty())
        return QString();
    for (const QString& fov : qAsConst(tied))
        if (!strShelf.isEmpty() && fov == strShelf)
            return fov;
    return tied.last();
}

// Sets up the name, icon, label and the kAll entry even without a sequence or datasets; the view
// is only touched when at least one dataset exists.
void CHXSTransIllumOverviewWindow::createOverview(CHXSSequenceDataset* pSequence)
{
    m_strName = QStringLiteral("Overview");
    m_oIcon.addFile(QStringLiteral(":/hxcore/images/transillum_overview.xpm"));
    m_pLabel->setText(QStringLiteral("EX/EM  :"));
    {
        // The first item put into an empty combo box becomes current and emits
        // currentIndexChanged. Blocking it keeps onChangeWavelenghCB from starting a rebuild
        // during the setup.
        const QSignalBlocker block(m_pCombo);
        m_pCombo->insertItem(0, kAll);
    }
    if (!pSequence)
        return;
    QList<CHXSDataset*> datasets;
    for (const QString& strClick : pSequence->getClickNumbers())
        if (CHXSDataset* pDataset = pSequence->getDataset(strClick))
            datasets.append(pDataset);
    if (datasets.isEmpty())
        return;
    // Used only to break ties, and compared as text: a shelf entry of "25.0" would not match the
    // "25" that fovText yields.
    QString strShelf;
    datasets.first()->getClickInfo()->getValue(QStringLiteral("Camera System Info"),
                                               QStringLiteral("Shelf Position C FOV"), &strShelf);
    QStringList fovs;
    for (CHXSDataset* pDataset : qAsConst(datasets))
        fovs << CHXSTransIllumOverviewView::fovText(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    const QString strMajor = majorFieldOfView(fovs, strShelf);
    {
        const QSignalBlocker block(m_pCombo);
        // New pairs go in at index 0, so kAll moves to the end but remains the current entry, in
        // step with the view's initial pair. Pairs A, then B, give the list B, A, All. Pairs seen
        // only at another field of view are left out, as they would select nothing.
        for (CHXSDataset* pDataset : qAsConst(datasets)) {
            const QString strPair = CHXSTransIllumOverviewView::pairText(pDataset);
            if (m_pCombo->findText(strPair, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0
                && CHXSTransIllumOverviewView::fovText(pDataset, HXS_IMAGE_WORKING_LUMINESCENT) == strMajor)
                m_pCombo->insertItem(0, strPair);
        }
    }
    // Both setters come before createOverview, which reads the sequence and the field of view to
    // select its images.
    m_pView->setSeqDataset(pSequence);
    m_pView->setMajorFOV(strMajor);
    m_pView->createOverview();
}

void CHXSTransIllumOverviewWindow::onChangeWavelenghCB(QString strPair)
{
    // The pair has to be stored first, since createOverview averages the datasets of the stored
    // pair.
    m_pView->setExEmPair(strPair);
    m_pView->update();
    m_pView->createOverview();
}

// HXS_INVALID_POINTER covers both a missing sequence and one without a folder;
// onSnapShotButtonClicked passes over it silently and reports other failures.
ESTATUS CHXSTransIllumOverviewWindow::saveSnapshot()
{
    CHXSSequenceDataset* pSequence = m_pView->getSeqDataset();
    if (!pSequence || pSequence->getSequenceInfoPath().isEmpty())
        return HXS_INVALID_POINTER;
    m_pView->refreshView();
    QImage frame;
    m_pView->getImage(frame);
    m_pView->update();
    postLogEntry(QStringLiteral("Saving Transillumination Overview snapshot for: ") + pSequence->getSequenceID(), 16);
    // The name is fixed, so each snapshot replaces the one before.
    const QString strPath = pSequence->getSequenceInfoPath() + QStringLiteral("/Transillumination_Overview.PNG");
    // QSaveFile writes to a temporary file and puts it in place at commit, so an earlier snapshot
    // survives a failed write.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return HXS_OPEN_FAILED;
    if (!frame.save(&file, "PNG")) {
        file.cancelWriting();
        return HXS_WRITE_FAILED;
    }
    // The final replacement can fail too, so the result of commit decides the status.
    return file.commit() ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

void CHXSTransIllumOverviewWindow::onSnapShotButtonClicked()
{
    const ESTATUS eStatus = saveSnapshot();
    if (eStatus == HXS_INVALID_POINTER)
        return; // no sequence folder: nothing to save
    if (eStatus != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("The Transillumination Overview snapshot could not be saved."), 3);
        CHXSErrorHandler::errorMessage(m_pControl, eStatus, QString());
    }
}

// A directory comes back unchanged; otherwise the last part is cut off, so "/data/run/a.png" gives
// "/data/run".
QString CHXSTransIllumOverviewWindow::getFolderPath(const QString& strPath)
{
    if (QFileInfo(strPath).isDir())
        return strPath;
    return strPath.left(strPath.lastIndexOf(QLatin1Char('/')));
}

// Expects the suffix in lower case and without the dot, as completedFileName passes it. The list
// is wider than the filters of the dialog, so a typed "tiff" or "emf" is kept.
bool CHXSTransIllumOverviewWindow::isKnownExtension(const QString& strSuffix)
{
    static const QStringList known = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                      QStringLiteral("eps"), QStringLiteral("emf"), QStringLiteral("wmf"),
                                      QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("dcm")};
    return known.contains(strSuffix);
}

QString CHXSTransIllumOverviewWindow::getSelectedFilter(const QString& strFilter)
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("bmp")},
        {QStringLiteral("JPEG Image (*.jpg)"), QStringLiteral("jpg")},
        {QStringLiteral("PNG Image (*.png)"), QStringLiteral("png")},
        {QStringLiteral("Windows Metafile Format (*.wmf)"), QStringLiteral("wmf")},
        {QStringLiteral("Enhanced Metafile Format (*.emf)"), QStringLiteral("emf")},
        {QStringLiteral("Postscript Enhanced Metafile (*.eps)"), QStringLiteral("eps")},
        {QStringLiteral("Tagged Image File Format (*.tif)"), QStringLiteral("tif")},
        {QStringLiteral("DICOM Format (*.dcm)"), QStringLiteral("dcm")}};
    // The whole filter text must match an entry, so a filter worded differently yields an empty
    // string and completedFileName then adds no extension.
    for (const auto& entry : table)
        if (entry.first == strFilter)
            return entry.second;
    return QString();
}

// Adds the extension of the filter unless the name already ends in a known one. With the PNG
// filter "scan" becomes "scan.png" and "scan.v2" becomes "scan.v2.png", while "scan.TIFF" stays,
// as the typed extension outranks the filter.
QString CHXSTransIllumOverviewWindow::completedFileName(QString strPath, const QString& strFilter)
{
    QString strSuffix = QFileInfo(strPath).suffix().toLower();
    // A trailing dot counts as no suffix; dropping it turns "scan." into "scan.png" rather than
    // "scan..png".
    if (strSuffix.isEmpty() && strPath.endsWith(QLatin1Char('.')))
        strPath.chop(1);
    if (!isKnownExtension(strSuffix)) {
        const QString strExtension = getSelectedFilter(strFilter);
        if (!strExtension.isEmpty() && !(!strSuffix.isEmpty() && strSuffix == strExtension))
            strPath += QLatin1Char('.') + strExtension;
    }
    return strPath;
}

// Returns -1 when the user should choose another name, -2 when the export is cancelled, and
// otherwise a status. The path goes to pWritten only after a successful save.
int CHXSTransIllumOverviewWindow::exportTo(const QString& strChosen, const QString& strFilter, QString* pWritten)
{
    const QString strFolder = getFolderPath(strChosen);
    const QFileInfo folder(strFolder);
    if (!folder.isDir() || !folder.isWritable()) {
        CHXSErrorHandler::errorMessage(m_pControl, HXS_NO_WRITE_PERMISSION, QString());
        return HXS_NO_WRITE_PERMISSION;
    }
    QString strPath = completedFileName(strChosen, strFilter);
    const QString strName = QFileInfo(strPath).fileName();
    // The limit applies to the file name alone, with the extension already added: 182 typed
    // characters plus ".png" make 186 and are refused. The message breaks the name in two halves
    // to keep the box narrower.
    if (strName.length() >= 186) {
        const int nHalf = strName.length() / 2;
        CHXSMessageBox::information(m_pControl, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The path you entered, \n'") + strName.left(nHalf)
                                        + QStringLiteral("\n") + strName.mid(nHalf)
                                        + QStringLiteral("',\nis too long. Enter a shorter path"),
                                    QMessageBox::Ok | QMessageBox::Default);
        return -1;
    }
    // Tested on the completed name, which the file dialog never saw: typing "scan" may hit an
    // existing "scan.png".
    if (QFileInfo::exists(strPath)) {
        // The overview asks in a question box, where hxdialogs::askOverwrite shows an information box.
        const int nAnswer = CHXSMessageBox::question(
            m_pControl, CHXUtilityFns::getAppName(),
            QStringLiteral("File: ") + strName + QStringLiteral(" exists in the specified path.\nOverwrite existing file?"),
            QMessageBox::Yes, QMessageBox::No | QMessageBox::Default, QMessageBox::Cancel | QMessageBox::Escape);
        // No leads back to the file dialog, while Cancel or Escape ends the export.
        if (nAnswer == QMessageBox::No)
            return -1;
        if (nAnswer != QMessageBox::Yes)
            return -2;
    }
    m_pView->refreshView();
    QImage frame;
    m_pView->getImage(frame);
    m_pView->update();
    CHXSImageExporter exporter;
    const ESTATUS eStatus = exporter.saveImage(frame, strPath);
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(m_pControl, eStatus, QString());
    else if (pWritten)
        *pWritten = strPath;
    return eStatus;
}

void CHXSTransIllumOverviewWindow::onExportButtonClicked()
{
    QString strFilters = kFilters.join(QStringLiteral(";;"));
    CHXPreference::modifySaveFilterByPreference(strFilters);
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
    // Only -1 opens the dialog again. Success, cancelling and reported errors all end the loop,
    // and each round starts at the same path.
    for (;;) {
        QString strFilter;
        const QString strChosen = QFileDialog::getSaveFileName(m_pControl, QStringLiteral("Export Active View As"),
                                                               strStart, strFilters, &strFilter,
                                                               QFileDialog::DontConfirmOverwrite);
        if (strChosen.isEmpty())
            return;
        // Takes the text after the first dot and removes the bracket: "PNG Image (*.png)" gives
        // "png". The format is remembered before the export runs, so it is kept even if the export
        // is then cancelled.
        const int nOpen = strFilter.indexOf(QLatin1Char('.'));
        CHXPreference::setUsersPreferredFormat(strFilter.mid(nOpen + 1).remove(QLatin1Char(')')));
        const int nResult = exportTo(strChosen, strFilter);
        if (nResult != -1)
            return;
    }
}
