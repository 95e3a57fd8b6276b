// Sequence window: the control strip of the "Sequence View" tab (units, saved colours,
// trans-illumination, options menus and the buttons), the display unit shared by the thumbnails,
// the thumbnail layout and the thumbnail sort order.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/widgets/CHXSTabOnlyFocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTimer>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared look of the strip's icon buttons. The parent owns the button, and the icon fills its
// fixed 26 by 26 pixels. The name is only an object name here; the caller stores the pointer and
// connects the signals.
QToolButton* toolButton(QWidget* pParent, const char* pszName, const char* pszIcon, const QString& strTip,
                        const QString& strWhatsThis)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setIcon(QIcon(QLatin1String(pszIcon)));
    pButton->setIconSize(QSize(26, 26));
    pButton->setFixedSize(26, 26);
    pButton->setAutoRaise(true);
    pButton->setToolTip(strTip);
    pButton->setWhatsThis(strWhatsThis);
    return pButton;
}

// The parent menu owns the result. The entries are not put into an action group, so Qt does not
// keep them exclusive: a slot that wants a single check mark has to clear the others itself, as
// onSelChangeLayoutType does.
QMenu* checkableMenu(QMenu* pParent, const QString& strTitle, const QStringList& lstItems)
{
    QMenu* pMenu = pParent->addMenu(strTitle);
    pMenu->setObjectName(strTitle);
    for (const QString& strItem : lstItems) {
        QAction* pAction = pMenu->addAction(strItem);
        pAction->setCheckable(true);
        // The entry named Default starts checked; a list without that text starts with nothing
        // checked.
        pAction->setChecked(strItem == QLatin1String("Default"));
    }
    return pMenu;
}

} // namespace

// Builds the widgets first, then the menus, then fills the unit box, and connects the signals
// last. Several members set here are tested for null elsewhere, since those methods can run before
// the strip exists. The strip has no parent yet, so the caller must place it somewhere that takes
// ownership.
QWidget* CHXSSequenceWindow::createSequenceViewToolBar()
{
    auto* pStrip = new QWidget;
    pStrip->setObjectName(QStringLiteral("SequenceViewToolBar"));
    auto* pVertical = new QVBoxLayout;
    pVertical->setContentsMargins(0, 0, 0, 0);
    auto* pRow = new QHBoxLayout;
    pRow->addItem(new QSpacerItem(5, 2, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_pUnitsLabel = new QLabel(pStrip);
    pRow->addWidget(m_pUnitsLabel);
    m_pUnitsCombo = new QComboBox(pStrip);
    m_pUnitsCombo->setObjectName(QStringLiteral("m_pUnitsCombo"));
    m_pUnitsCombo->setMinimumContentsLength(16);
    // Wider when a unit named after the first show needs it ("Radiance (Photons)" is longer than
    // the sixteen characters the box starts with).
    m_pUnitsCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Reached by Tab, so a keyboard user opens and chooses it; a click on it, or the window's
    // activation, leaves the keys with the thumbnails or the 3D view.
    CHXSTabOnlyFocus::install(m_pUnitsCombo);
    pRow->addWidget(m_pUnitsCombo);
    pRow->addItem(new QSpacerItem(10, 5, QSizePolicy::Fixed, QSizePolicy::Minimum));

    // The text is a placeholder until languageChange sets the visible label. The fixed width keeps
    // the row from shifting when that happens.
    m_pUsePrevColorChkBox = new QCheckBox(QStringLiteral("m_pUsePrevColorChkBox"), pStrip);
    m_pUsePrevColorChkBox->setObjectName(QStringLiteral("m_pUsePrevColorChkBox"));
    m_pUsePrevColorChkBox->setFixedWidth(130);
    pRow->addWidget(m_pUsePrevColorChkBox);
    m_pTransIllumCheckBox = new QCheckBox(QStringLiteral("Transillumination Location"), pStrip);
    m_pTransIllumCheckBox->setObjectName(QStringLiteral("m_pTransIllumCheckBox"));
    m_pTransIllumCheckBox->setFocusPolicy(Qt::NoFocus);
    // Hidden at the start, as is the overview button below; both concern trans-illumination
    // sequences.
    m_pTransIllumCheckBox->hide();
    pRow->addWidget(m_pTransIllumCheckBox);
    m_pOverviewButton = new QPushButton(QStringLiteral("Transillumination Overview"), pStrip);
    m_pOverviewButton->setObjectName(QStringLiteral("m_pOverviewButton"));
    m_pOverviewButton->setText(QStringLiteral("Overview"));
    m_pOverviewButton->hide();
    pRow->addWidget(m_pOverviewButton);
    pRow->addItem(new QSpacerItem(10, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* pOptions = new QPushButton(QStringLiteral("Options"), pStrip);
    pOptions->setObjectName(QStringLiteral("m_pOptionsButton"));
    pOptions->setWhatsThis(QStringLiteral(
        "<b>Options:</b><br>Different display options available for the image thumbnails in the sequence view.</br>"));
    pRow->addWidget(pOptions);
    m_pInfoButton = new QPushButton(QStringLiteral("Info"), pStrip);
    m_pInfoButton->setObjectName(QStringLiteral("m_pInfoButton"));
    m_pInfoButton->setCheckable(true);
    m_pInfoButton->setIcon(QIcon(QStringLiteral(":/Resource/downarrow.xpm")));
    m_pInfoButton->setWhatsThis(QStringLiteral("<b>Info:</b><br>Show/Hide the image information and labels.</br>"));
    // Starts disabled, so the information panel cannot be toggled until other code enables the
    // button.
    m_pInfoButton->setEnabled(false);
    pRow->addWidget(m_pInfoButton);
    auto* pLine = new QFrame(pStrip);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pRow->addWidget(pLine);

    m_pDisplayAllButton = toolButton(pStrip, "m_pDisplayAllButton", ":/Resource/displayall.xpm",
                                     QStringLiteral("<b>Display All: </b> Display all datasets."),
                                     QStringLiteral("<b>Display All: </b><br>Opens up all of the images of the sequence.</br>"));
    pRow->addWidget(m_pDisplayAllButton);
    m_pHideButton = toolButton(pStrip, "m_pHideButton", ":/Resource/hideall_enabled.xpm",
                               QStringLiteral("<b>Hide: </b> Hide all open datasets."),
                               QStringLiteral("<b>Hide: </b><br>Closes all open image windows of the sequence.</br>"));
    pRow->addWidget(m_pHideButton);
    m_pEditButton = toolButton(pStrip, "m_pEditButton", ":/Resource/editseq.xpm",
                               QStringLiteral("<b>Edit: </b> Edit dataset selection."),
                               QStringLiteral("<b>Edit: </b><br>Edit active sequence to add or remove images from the sequence.</br>"));
    pRow->addWidget(m_pEditButton);
    m_pExportButton = toolButton(
        pStrip, "m_pExportButton", ":/Resource/export_graphics.xpm",
        QStringLiteral("<b>Export Graphics: </b> Exports the current view as an image."),
        QStringLiteral("<b>Export Graphics: </b><br>Export the active view contents as an image file in the selected format.</br>"));
    // Lifts the fixed size given by toolButton, so that the button can grow to fit its menu arrow.
    // setFixedSize sets the minimum as well as the maximum, so the minimum must be put back to 0
    // right after, or the button would demand an enormous size.
    m_pExportButton->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pExportButton->setMinimumSize(0, 0);
    m_pExportButton->setFocusPolicy(Qt::NoFocus);
    // The window owns this menu, because setMenu does not take ownership.
    m_pExportMenu = new QMenu(this);
    m_pExportMenu->setObjectName(QStringLiteral("m_pExportMenu"));
    m_pExportButton->setMenu(m_pExportMenu);
    // A click opens the menu at once, which is why this button has no clicked connection among
    // those below.
    m_pExportButton->setPopupMode(QToolButton::InstantPopup);
    pRow->addWidget(m_pExportButton);
    m_pMovieButton = toolButton(pStrip, "m_pMovieButton", ":/Resource/spinmovie.xpm",
                                QStringLiteral("<b>Export to Movie</b>"),
                                QStringLiteral("<b>Movie:</b><br>Save the current sequence as movie."));
    m_pMovieButton->hide();
    pRow->addWidget(m_pMovieButton);
    m_pSnapshotButton = toolButton(
        pStrip, "m_pSnapshotButton", ":/Resource/snapshot.xpm",
        QStringLiteral("<b>Save Snapshots: </b> Save the current sequence & image views as snapshots."),
        QStringLiteral("<b>Save Snapshots:</b><br>Save the current view contents as a thumbnail image to represent the "
                       "data in the Helvix Browser.</br>"));
    pRow->addWidget(m_pSnapshotButton);
    m_pImportIDsButton = toolButton(
        pStrip, "m_pImportIDsButton", ":/Resource/ImportID.xpm",
        QStringLiteral("<b>Import Scanned IDs: </b> Import Scanned IDs from queue and label the subject ROIs."),
        QStringLiteral("<b>Import Scanned IDs: </b><br>Import Scanned IDs from queue and label the subject ROIs.</br>"));
    pRow->addWidget(m_pImportIDsButton);
    m_pAutoSubjectROIsButton = toolButton(
        pStrip, "m_pAutoSubjectROIsButton", ":/Resource/SubjectROIs.xpm",
        QStringLiteral("<b>Auto Subject ROIs: </b>Draw subject rectangle ROIs automatically."),
        QStringLiteral("<b>Auto Subject ROIs: </b><br>Draw subject rectangle ROIs automatically.</br>"));
    pRow->addWidget(m_pAutoSubjectROIsButton);

    // The options menu: layout, sort order, the imaging parameters shown and the labels.
    m_pOptionsMenu = new QMenu(this);
    // The object names let the menus be found by name, independently of the pointers kept here.
    m_pOptionsMenu->setObjectName(QStringLiteral("m_pOptionsMenu"));
    pOptions->setMenu(m_pOptionsMenu);
    m_pLayoutMenu = checkableMenu(m_pOptionsMenu, QStringLiteral("Layout"),
                                  {QStringLiteral("Default"), QStringLiteral("Dynamic"), QStringLiteral("Film Strip")});
    m_pSortMenu = checkableMenu(m_pOptionsMenu, QStringLiteral("SortBy"),
                                {QStringLiteral("Default"), QStringLiteral("Time Stamp"), QStringLiteral("User ID")});
    m_pDisplayMenu = m_pOptionsMenu->addMenu(QStringLiteral("Display"));
    m_pDisplayMenu->setObjectName(QStringLiteral("Display"));
    for (const char* pszParam : {"Exposure Time", "Binning Factor", "Excitation filter", "Emission filter", "f Number",
                                 "Field of View", "EM Gain", "QRT-2 Angle"}) {
        // These actions belong to the window, not to the menu, so clearing the menu would not
        // delete them.
        auto* pAction = new QAction(QLatin1String(pszParam), this);
        pAction->setCheckable(true);
        m_pDisplayMenu->addAction(pAction);
        // The angle entry is created hidden and its pointer kept, so that updateForVexaDataset can
        // reveal it for a matching sequence.
        if (qstrcmp(pszParam, "QRT-2 Angle") == 0) {
            m_pQRTAngleAction = pAction;
            pAction->setVisible(false);
        }
    }
    m_pDisplayMenu->addSeparator();
    // These two entries are not checkable. They still reach the menu's triggered signal connected
    // below, so onDisplayLabelSelectionChanged is called for them too, besides their own slots.
    m_pDisplayMenu->addAction(QStringLiteral("Select All"), this, SLOT(selectAllLabelDisplay()));
    m_pDisplayMenu->addAction(QStringLiteral("Clear All"), this, SLOT(clearLabelDisplaySelection()));
    m_pLabelsMenu = m_pOptionsMenu->addMenu(QStringLiteral("Labels"));
    m_pLabelsMenu->setObjectName(QStringLiteral("Labels"));
    // The label and display menus are prepared each time they are about to open, so they can
    // reflect the members present at that moment.
    connect(m_pLabelsMenu, SIGNAL(aboutToShow()), this, SLOT(onAboutToShowLabelMenu()));
    connect(m_pDisplayMenu, SIGNAL(aboutToShow()), this, SLOT(onAboutToShowDisplayLabelMenu()));
    connect(m_pDisplayMenu, SIGNAL(triggered(QAction*)), this, SLOT(onDisplayLabelSelectionChanged(QAction*)));
    // Must come after the loop above, since it needs the angle action. Without a sequence or a
    // first dataset it does nothing.
    updateForVexaDataset();

    pVertical->addLayout(pRow);
    pStrip->setLayout(pVertical);
    // Works before a sequence is set as well: the box is then simply left empty.
    setUnitCBContents();
    m_pUsePrevColorChkBox->setChecked(false);

    // The information button reports toggled, so a change made from code also reaches the slot.
    // The check boxes report clicked, which comes from the user alone.
    connect(m_pInfoButton, SIGNAL(toggled(bool)), this, SLOT(onShowDetails(bool)));
    connect(m_pDisplayAllButton, SIGNAL(clicked()), this, SLOT(onClickDisplayButton()));
    connect(m_pSnapshotButton, SIGNAL(clicked()), this, SLOT(updateAllThumbnails()));
    connect(m_pHideButton, SIGNAL(clicked()), this, SLOT(onClickHideButton()));
    connect(m_pEditButton, SIGNAL(clicked()), this, SLOT(onClickEditButton()));
    connect(m_pUsePrevColorChkBox, SIGNAL(clicked()), this, SLOT(onClickUsePrevColorChkBox()));
    connect(m_pTransIllumCheckBox, SIGNAL(clicked()), this, SLOT(onCheckTransIlluminationDisplay()));
    connect(m_pOverviewButton, SIGNAL(clicked()), this, SLOT(onClickTransIllumOverviewButton()));
    // The activated signal is sent for a user's choice and not when code moves the index. This
    // lets the box be refilled and reselected freely; code that wants the unit applied must call
    // the slot itself.
    connect(m_pUnitsCombo, SIGNAL(activated(int)), this, SLOT(onSelChangeUnitType(int)));
    // These connections name their slots as text and are resolved at run time. A renamed slot
    // still compiles and merely logs a warning, leaving the menu without effect.
    connect(m_pLayoutMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelChangeLayoutType(QAction*)));
    connect(m_pSortMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelChangeSortType(QAction*)));
    connect(m_pMovieButton, SIGNAL(clicked()), this, SLOT(onClickExportSpinMovie()));
    connect(m_pImportIDsButton, SIGNAL(clicked()), this, SLOT(onClickImportScannedChipIDButton()));
    connect(m_pAutoSubjectROIsButton, SIGNAL(clicked()), this, SLOT(onClickAutoSubjectROIsButton()));
    // Filled last, when the export menu and the layout menu both exist.
    populateExportMenu();
    return pStrip;
}

void CHXSSequenceWindow::languageChange()
{
    setWindowTitle(tr("SequenceWindow"));
    // The widgets are tested because the texts may be set before the strip has been built.
    if (m_pUnitsLabel)
        m_pUnitsLabel->setText(tr("Units:"));
    if (m_pUnitsCombo)
        m_pUnitsCombo->setWhatsThis(
            QStringLiteral("<b>Units:</b><br>Units selections available for the displayed image data.</br>"));
    if (m_pUsePrevColorChkBox) {
        m_pUsePrevColorChkBox->setText(tr("Use Saved Colors"));
        m_pUsePrevColorChkBox->setWhatsThis(QStringLiteral(
            "<b>Use Saved Colors:</b><br>Selecting this option will display the image data using the saved color "
            "table from the data acquisition machine (Preference). If this option is not selected, image data are "
            "displayed using the color table currently active in current session (Preferences).</br>"));
    }
}

// ---- Units ---------------------------------------------------------------------------------------------

void CHXSSequenceWindow::setUnitCBContents()
{
    if (!m_pUnitsCombo)
        return;
    // The old entries go even when there is no sequence, so units of an earlier one cannot linger.
    m_pUnitsCombo->clear();
    if (!m_pSequence)
        return;
    const QStringList lstUnits = m_pSequence->getApplicableConvUnits();
    // The list comes from the sequence and can change as members are added. The earlier choice is
    // not restored here; updateCurrentSettingsTo looks it up again by name after calling this.
    m_pUnitsCombo->insertItems(0, lstUnits);
    if (lstUnits.size() == 1)
        m_pUnitsCombo->setCurrentIndex(0);
}

QString CHXSSequenceWindow::getUnitsType()
{
    // An empty string means either no unit box or nothing selected.
    return m_pUnitsCombo ? m_pUnitsCombo->currentText() : QString();
}

// Compares without regard to case, like the lookup in updateCurrentSettingsTo, so both agree on
// whether a unit is offered.
bool CHXSSequenceWindow::checkUnitsTypes(QString strUnit)
{
    if (!m_pUnitsCombo)
        return false;
    for (int i = 0; i < m_pUnitsCombo->count(); ++i)
        if (m_pUnitsCombo->itemText(i).compare(strUnit, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Selects a unit from code and applies it as if the user had chosen it. Without entries in the box
// there is nothing to select, and values outside 0 to 3 are ignored.
void CHXSSequenceWindow::changeSeqWindowUnit(tag_edisplayunit eUnit)
{
    if (!m_pUnitsCombo || m_pUnitsCombo->count() == 0)
        return;
    const int nUnit = int(eUnit);
    if (nUnit < 0 || nUnit > 3)
        return;
    // Keeps the index inside the box: with two entries, a value of 3 becomes min(3, 1) = 1.
    m_pUnitsCombo->setCurrentIndex(std::min(nUnit, m_pUnitsCombo->count() - 1));
    // Moving the index does not emit activated, so the slot is called directly.
    onSelChangeUnitType(m_pUnitsCombo->currentIndex());
}

// ---- Layout and sort order ---------------------------------------------------------------------------

void CHXSSequenceWindow::onSelChangeLayoutType(QAction* pAction)
{
    if (!pAction || !m_pLayoutMenu || !m_pSequenceView)
        return;
    // Clears all the marks by hand because the entries are not exclusive. The chosen one is marked
    // again further down, which also keeps it checked when the user picks the current layout a
    // second time.
    for (QAction* p : m_pLayoutMenu->actions())
        p->setChecked(false);
    // The entries are told apart by the exact text given in createSequenceViewToolBar, so a
    // changed title has to be changed in both places.
    const QString strText = pAction->text();
    if (strText == QLatin1String("Default"))
        m_pSequenceView->setLayout(CHXSMultiImageView::LAYOUT_DEFAULT);
    else if (strText == QLatin1String("Dynamic"))
        m_pSequenceView->setLayout(CHXSMultiImageView::LAYOUT_GRID);
    else if (strText == QLatin1String("Film Strip"))
        m_pSequenceView->setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    pAction->setChecked(true);
    // The bar and the range tag are placed after the new layout is set and before the repaint, so
    // they are drawn where that layout needs them.
    setColorBarAndMinMaxTagPositons();
    m_pSequenceView->update();
    // The export entries are rebuilt after each layout change, as they are when the strip is
    // created.
    populateExportMenu();
}

// Collects one entry per thumbnail, with the click number and the acquisition seconds of the image
// shown, and leaves the sorting to timeSortedClicks.
QStringList CHXSSequenceWindow::createTimeSortedClickNumbersList()
{
    QList<hxsequence::STimedClick> lstClicks;
    // Without thumbnails the order and its flag stay as they were.
    if (!m_pSequenceView || m_pSequenceView->getImageCount() == 0)
        return m_lstTimeSortedClicks;
    for (int i = 0; i < m_pSequenceView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(i);
        // A slot without a record or dataset has no click number to sort, so it is passed over.
        if (!pRecord || !pRecord->pDataset)
            continue;
        hxsequence::STimedClick click;
        click.strClickNumber = pRecord->pDataset->getClickNumber();
        // The time is that of the image the thumbnail shows: an overlay's analysed layer, the
        // luminescent image for the saturation map and working image, the photograph for the
        // height map and photo mask.
        const int nShown = pRecord->eImageType == HXS_IMAGE_OVERLAY
                               ? pRecord->pDataset->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false)
                               : int(pRecord->eImageType);
        // A negative kind means that the shown type has no image to take a time from. The lookups
        // below then yield null, and the entry carries no time.
        const int nKind = hxsequence::timeSortImageType(nShown);
        CHXSImageDetails* pImage = nKind < 0 ? nullptr : pRecord->pDataset->getImage(tag_eimagetype(nKind));
        CPLSection* pSection = pImage ? pImage->getImageInfoForType(tag_eimagetype(nKind)) : nullptr;
        // Recorded separately, so the sorting can tell a missing section from a section without a
        // time. The entry is appended in both cases, so no thumbnail with a dataset drops out of
        // the list.
        click.bHasSection = pSection != nullptr;
        if (pSection)
            pSection->getValue(QStringLiteral("Acquisition Seconds"), &click.strSeconds);
        lstClicks.append(click);
    }
    // The sorting also updates m_bTimeOrdered, so the flag always matches the list returned with
    // it.
    return hxsequence::timeSortedClicks(lstClicks, &m_bTimeOrdered);
}

// ---- Buttons --------------------------------------------------------------------------------------------

void CHXSSequenceWindow::updateTransIllumLocation()
{
    if (!m_pSequence || !m_pSequence->isTransIlluminationSequence() || !m_pTransIllumCheckBox)
        return;
    // The stored preference is applied once. Later calls keep whatever the user has ticked since.
    if (m_bTransIllumFirstUpdate) {
        m_pTransIllumCheckBox->setChecked(CHXPreference::getTransIllumOption());
        m_bTransIllumFirstUpdate = false;
    }
    // Setting the box from code emits no clicked signal, so the state is passed on here. Repeating
    // it on each call also covers members added since the last one.
    onCheckTransIlluminationDisplay();
}

void CHXSSequenceWindow::onCheckTransIlluminationDisplay()
{
    if (!m_pSequence || !m_pTransIllumCheckBox)
        return;
    const bool bShow = m_pTransIllumCheckBox->isChecked();
    CHXWaitCursor wait;
    const int n = m_pSequence->getDatasetCount();
    // The choice is stored in each member, not in the view; one repaint afterwards is enough for
    // all thumbnails.
    for (int i = 0; i < n; ++i)
        if (CHXSDataset* pDataset = m_pSequence->getDataset(i))
            pDataset->setShowTransIllumSource(bShow);
    if (m_pSequenceView)
        m_pSequenceView->update();
}

// The first dataset decides for the whole sequence, so this must run again once members exist. The
// flag is set anew each time, while the angle entry is only ever revealed here, not hidden again.
void CHXSSequenceWindow::updateForVexaDataset()
{
    if (!m_pSequence || m_pSequence->getDatasetCount() < 1 || !m_pSequence->getDataset(0))
        return;
    m_bVexa = isVexaDataset(m_pSequence->getDataset(0));
    if (m_bVexa && m_pQRTAngleAction)
        m_pQRTAngleAction->setVisible(true);
}

// ---- Snapshots -------------------------------------------------------------------------------------------

bool CHXSSequenceWindow::updateThumbnail(QString strFolder)
{
    if (!m_pSequence)
        return false;
    // An empty folder means the sequence's own place. If that is empty too, or the sequence has no
    // ID, nothing is written and the result is false.
    if (strFolder.isEmpty())
        strFolder = m_pSequence->getSequenceInfoPath();
    const QString strID = m_pSequence->getSequenceID();
    if (strFolder.isEmpty() || strID.isEmpty())
        return false;
    // The ID names a file inside the folder: one path component only.
    if (strID.contains(QLatin1Char('/')) || strID.contains(QLatin1Char('\\')) || strID == QLatin1String("..")
        || strID == QLatin1String(".")) {
        postLogEntry(QStringLiteral("Saving sequence snapshot for: ") + strID + QStringLiteral(" failed."), 16);
        return false;
    }
    update();
    const QImage image = getPrintImage(false);
    // Batch runs leave out this progress message; the failure messages are logged regardless.
    if (!CHXUtilityFns::getSpumBatchStatus())
        postLogEntry(QStringLiteral("Saving sequence snapshot for: ") + strID, 1);
    // The separator is added only if missing: /data/run and the ID S1 give /data/run/S1.PNG, and
    // /data/run/ gives the same.
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    // QSaveFile writes to a temporary file and replaces the target on commit. If a step fails
    // before that, an earlier snapshot stays intact.
    QSaveFile file(strFolder + strID + QStringLiteral(".PNG"));
    // The tests run left to right and stop at the first failure, so a null image never opens a
    // file and a failed write is never committed.
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        postLogEntry(QStringLiteral("Saving sequence snapshot for: ") + strID + QStringLiteral(" failed."), 16);
        return false;
    }
    return true;
}

void CHXSSequenceWindow::updateThumbnail()
{
    // Form without an argument, using the sequence's own folder. The result is dropped, so a
    // caller who needs it should use the other one.
    updateThumbnail(QString());
}

void CHXSSequenceWindow::updateAllThumbnails()
{
    if (!m_pSequence)
        return;
    // The sequence's own snapshot is taken first, before any member window is opened on top of it.
    updateThumbnail(QString());
    CHXWaitCursor wait;
    // Member windows that are missing, hidden or minimised are opened for their snapshot only.
    QStringList lstOpened, lstMinimised;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
        if (!pWindow || pWindow->isHidden() || pWindow->isMinimized()) {
            // Click numbers are kept rather than window pointers, because a missing window does
            // not exist yet. Minimised ones are noted in both lists so that they can be put back
            // as they were.
            lstOpened.append(pDataset->getClickNumber());
            if (pWindow && pWindow->isMinimized())
                lstMinimised.append(pDataset->getClickNumber());
        }
    }
    if (!lstOpened.isEmpty()) {
        // The flag is raised just for this batch of openings and must be lowered afterwards, or
        // later single openings would be treated as part of it.
        m_bDisplayAll = true;
        for (const QString& strClick : lstOpened)
            displayChildWindow(strClick, false);
        m_bDisplayAll = false;
    }
    // Covers the windows that were already open as well as those just opened. A member whose
    // window could not be opened is skipped.
    for (CHXSDataset* pDataset : m_pSequence->getDatasets())
        if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
            pWindow->updateThumbnail(QString());
    for (const QString& strClick : lstOpened) {
        // Looked up again by click number, since the window may have been created a moment ago.
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(m_pSequence->getDataset(strClick));
        if (!pWindow)
            continue;
        if (lstMinimised.contains(strClick))
            pWindow->showMinimized();
        else if (pWindow->isVisible() || (pWindow->isHidden() && pWindow->isMinimized()))
            QTimer::singleShot(0, pWindow, [pWindow] { pWindow->close(); });
    }
    postLogEntry(QStringLiteral("Done saving snapshots for: ") + m_pSequence->getSequenceID(), 1);
    // The delay lets the closings queued above with 0 ms go first. Closing a window can activate
    // another one, so the sequence window is brought to the front after them.
    QTimer::singleShot(10, this, [this] {
        activateWindow();
        raise();
    });
}
