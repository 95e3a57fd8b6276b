/*
 * Builds the quantification form, binds it to a sequence or a single dataset, and handles its
 * resizing and closing. The constructor only sets up the form and the unbound state; the plate
 * table, plot, actions and both result boxes exist only after initWindow has returned true.
 * Binding also fixes the mode number (0 luminescent, 1 fluorescent, 2 neither), which later
 * decides the result columns, the hint text and the measurement type. Most user actions reach
 * their slots through the connections made in initWindow, and destroy frees what it built.
 */
#include "window/CHXSWellPlateQuantWnd.h"

#include "window/CHXSDBResultsTabControl.h"
#include "window/CHXSTableWidget.h"
#include "rules/HXWellPlateRules.h"
#include "window/WellPlateSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

using namespace hxwellplate;

// The form's icons live in the plug-in's own resource collection, compiled into its static core.
static void initWellPlateResources()
{
    // The static initialiser runs the registration once, however many windows are opened.
    // Resources in a static library have to be registered explicitly, and the macro cannot be used
    // inside a namespace, hence the file-level function.
    static const bool bDone = [] {
        Q_INIT_RESOURCE(hxwellplate);
        return true;
    }();
    Q_UNUSED(bDone);
}

CHXSWellPlateQuantWnd::CHXSWellPlateQuantWnd(QWidget* pParent, const char* /*pszName*/, Qt::WindowFlags oFlags)
    : QWidget(pParent, oFlags)
{
    // Has to come before setupUi, which loads the form's icons from these resources.
    initWellPlateResources();
    m_oForm.setupUi(this);
    m_oForm.m_pWellPlateTabW->tabBar()->setStyleSheet(
        QString::fromLatin1(HXSGlobalConstants::g_strTabStyleSheet.toLatin1()));
    init();
}

CHXSWellPlateQuantWnd::~CHXSWellPlateQuantWnd()
{
    // A virtual call in a destructor reaches this class's own version, so an override in a derived
    // class would not run here. The same holds for init() in the constructor.
    destroy();
}

// Sets the unbound state only. It frees nothing, and the pointers to the table, plot, actions and
// result boxes get their null from the member initialisers.
void CHXSWellPlateQuantWnd::init()
{
    m_strTitle = tr("Well Plate Quantification");
    m_strDataKind.clear();
    m_strTitleID.clear();
    m_strGridROILabel.clear();
    m_strGridType.clear();
    m_iQuantMode = 2;
    m_pDataset = nullptr;
    m_pSequence = nullptr;
    m_bBkgCorrected = false;
    m_bAppliedToSequence = false;
    m_bSaveWithDefaultName = false;
    const QFont font = getMACDefaultFont();
    setFont(font);
    const QList<QWidget*> widgets = {
        m_oForm.m_pSeqTitleTL, m_oForm.m_pClickLB, m_oForm.m_pClickNumCB, m_oForm.m_pBkgCorrCB,
        m_oForm.m_pApplyToSeqCB, m_oForm.m_pMeaPositionTL, m_oForm.m_pWellPlateTabW, m_oForm.m_pQuantPlotClickLB,
        m_oForm.m_pQuantPlotClickCB, m_oForm.m_pResultTableTitleLB, m_oForm.m_pResultTW, m_oForm.m_pWPQuantResultLB,
        m_oForm.m_pSavedResultsCB, m_oForm.m_pWPQuantDBResultLB, m_oForm.m_pSavedDBResultsCB,
        m_oForm.m_pDeleteResultsBtn, m_oForm.m_pLoadResultsBtn, m_oForm.m_pSaveResultsBtn, m_oForm.m_pDeleteDBResults,
        m_oForm.m_pLoadDBResultsBtn, m_oForm.m_pSaveDBResultsBtn, m_oForm.m_pDyeMoleculesRB, m_oForm.m_pCellsRB,
        m_oForm.m_pWPTabLabel, m_oForm.m_pClickTitleTL, m_oForm.m_pQuantifyPB};
    for (QWidget* pWidget : widgets)
        pWidget->setFont(font);
}

void CHXSWellPlateQuantWnd::destroy()
{
    // Each pointer is set to null after its delete, so a second call does nothing, and slots that
    // test their pointer, such as updateColorIcon, return early.
    delete m_pClearAction;
    m_pClearAction = nullptr;
    delete m_pBkgColorAction;
    m_pBkgColorAction = nullptr;
    delete m_pPlateTable;
    m_pPlateTable = nullptr;
    delete m_pResultsTabControl;
    m_pResultsTabControl = nullptr;
    delete m_pDBResultsTabControl;
    m_pDBResultsTabControl = nullptr;
    delete m_pQuantPlot;
    m_pQuantPlot = nullptr;
    delete m_pCopyAction;
    m_pCopyAction = nullptr;
    delete m_pSelectAllAction;
    m_pSelectAllAction = nullptr;
    delete m_pExportResultsAction;
    m_pExportResultsAction = nullptr;
}

namespace {

// Shows the controls of a quantification mode.
void applyMode(Ui_CHXSWellPlateQuantWnd& f, int nMode)
{
    // Only mode 1 needs the fluorophore type and the well volume. The label gets its text here but
    // is not shown; initWindow hides it just before this call.
    const bool bFluorescent = nMode == 1;
    f.m_pFluorophoreTypeGB->setVisible(bFluorescent);
    f.m_pWellVolumeLB->setVisible(bFluorescent);
    f.m_pWellVolumeTE->setVisible(bFluorescent);
    if (nMode == 0)
        f.m_pWPTabLabel->setText(QObject::tr("Set position and enter dilution values in <b>cells</b>"));
    else if (nMode == 1)
        f.m_pWPTabLabel->setText(QObject::tr("Set position and enter dilution values in <b>nanoMolar units</b>"));
    else
        f.m_pWPTabLabel->setText(QString());
}

} // namespace

// Returns false when the identifier is unknown, when the user declines to save an unsaved
// sequence, or when that save fails. In these cases nothing has been built or bound yet. Call it
// successfully only once per window, since each run creates a new table, plot and result boxes and
// overwrites the old pointers.
bool CHXSWellPlateQuantWnd::initWindow(QString strID)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strID);
    // The sequence lookup comes first, so a dataset is looked for only when no sequence has this
    // identifier.
    CHXSDataset* pDataset = pSequence ? nullptr : CHXSDataset::getDataset(strID);
    Ui_CHXSWellPlateQuantWnd& f = m_oForm;
    if (pSequence) {
        // An empty info path counts as never saved. The question comes before any member is set,
        // so a refusal leaves the window unbound.
        if (pSequence->getSequenceInfoPath().isEmpty()) {
            if (!askYesNo(this, m_strTitle,
                          tr("Well Plate Quantification can be performed only on a saved sequence. \n\n"
                             "Do you want to save and continue?")))
                return false;
            if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
                if (pWindow->saveDatasetAs() != HXS_NO_PROBLEM)
                    return false;
        }
        m_strTitleID = strID;
        m_pSequence = pSequence;
        // Luminescence is tested before fluorescence; data that is neither gets mode 2, which has
        // no result columns and no measurement type.
        m_iQuantMode = pSequence->isLuminescentSequence() ? 0 : pSequence->isFluorescentSequence() ? 1 : 2;
        f.m_pSeqTitleTL->setText(QStringLiteral("<b>For Sequence: ") + strID + QStringLiteral("</b>"));
        f.m_pQuantPlotClickCB->clear();
        f.m_pWPTabLabel->hide();
        f.m_pApplyToSeqCB->show();
        f.m_pWPQSaveResultGB->setTitle(tr("Sequence"));
        m_strDataKind = QStringLiteral("Sequence");
        f.m_pClickNumCB->clear();
        for (CHXSDataset* pItem : pSequence->getDatasets())
            f.m_pClickNumCB->addItem(clickNumberOf(pItem));
        // Keeps the list of click numbers in step with the sequence while the window is open. A
        // single image has one fixed entry and needs no such connection.
        connect(pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(updateWellPlateQuantWindow()));
    } else if (pDataset) {
        m_pDataset = pDataset;
        m_strTitleID = strID;
        m_iQuantMode = pDataset->isLuminescentDataset() ? 0 : pDataset->isFluorescentDataset() ? 1 : 2;
        f.m_pSeqTitleTL->setText(QStringLiteral("<b>For Image: ") + strID + QStringLiteral("</b>"));
        f.m_pClickNumCB->clear();
        f.m_pClickNumCB->addItem(clickNumberOf(pDataset));
        f.m_pQuantPlotClickCB->clear();
        f.m_pWPTabLabel->hide();
        f.m_pApplyToSeqCB->hide();
        f.m_pWPQSaveResultGB->setTitle(tr("Image"));
        m_strDataKind = QStringLiteral("Dataset");
    } else {
        return false;
    }
    applyMode(f, m_iQuantMode);

    auto* pMenu = new QMenu(this);
    pMenu->addAction(tr("4 x 6"), this, SLOT(onClickWPType4X6()));
    pMenu->addAction(tr("6 x 4"), this, SLOT(onClickWPType6X4()));
    pMenu->addAction(tr("8 x 12"), this, SLOT(onClickWPType8X12()));
    pMenu->addAction(tr("12 x 8"), this, SLOT(onClickWPType12X8()));
    f.m_pWPTypeTB->setMenu(pMenu);

    m_pPlateTable = new CHXSTableWidget(this);
    f.wellPlateTopLayout->addWidget(m_pPlateTable);

    // The order matters: updateColorIcon and setupContextMenu both use the actions made here, and
    // the plate table must already exist or it would be left without a context menu.
    createActions();
    updateColorIcon(nullptr);
    setupContextMenu();

    m_pQuantPlot = new CHXSXYPlot(f.m_pPlotQuantDataFrame, "Quantification plots");
    auto* pPlotLayout = new QVBoxLayout(f.m_pPlotQuantDataFrame);
    pPlotLayout->addWidget(m_pQuantPlot, 1);

    // Needs m_iQuantMode, which was settled during binding above, to choose the columns.
    setupWellPlateResultTable();

    m_bSeqNameEdited = false;
    m_pResultsTabControl = new CHXSResultsTabControl(this, f.m_pSavedResultsCB, f.m_pDeleteResultsBtn,
                                                     f.m_pLoadResultsBtn, f.m_pSaveResultsBtn);
    m_pResultsTabControl->setTags(QStringLiteral("WPQUANT_"), QStringLiteral("WPQUANT"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QStringLiteral("/") + QStringLiteral("WpQuant.txt"));
    m_pResultsTabControl->setResultModifiedFlag(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    // Read after the fill, so it holds the entry that the fill selected. The editTextChanged
    // connection to onChangeResultsName also waits until then, so the fill's own text changes do
    // not reach that slot.
    m_iSeqIndexBeforeEdit = f.m_pSavedResultsCB->currentIndex();
    connect(f.m_pSaveResultsBtn, SIGNAL(clicked()), this, SLOT(onClickSaveResultToSequence()));
    connect(f.m_pLoadResultsBtn, SIGNAL(clicked()), this, SLOT(onClickLoadResultFromSequence()));
    connect(f.m_pDeleteResultsBtn, SIGNAL(clicked()), this, SLOT(onClickDeleteResultFromSequence()));
    connect(f.m_pSavedResultsCB, SIGNAL(editTextChanged(const QString&)), this, SLOT(onChangeResultsName(const QString&)));

    m_bDBNameEdited = false;
    m_pDBResultsTabControl = new CHXSDBResultsTabControl(this, f.m_pSavedDBResultsCB, f.m_pDeleteDBResults,
                                                         f.m_pLoadDBResultsBtn, f.m_pSaveDBResultsBtn);
    // The tag, archive name and flag go in before updateDBResultCB, which reads them. As the flag
    // is false, the box opens on the last saved name if there is one, and on "WPQUANT_1(new)" if
    // there is no archive yet.
    m_pDBResultsTabControl->setTags(QStringLiteral("WPQUANT_"), QStringLiteral("WPQUANT"));
    m_pDBResultsTabControl->setDBFileName(QStringLiteral("WPQuant.hxz"));
    m_pDBResultsTabControl->setResultModifiedFlag(false);
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
    m_iDBIndexBeforeEdit = f.m_pSavedDBResultsCB->currentIndex();

    connect(f.m_pSaveDBResultsBtn, SIGNAL(clicked()), this, SLOT(onClickSaveResultToDatabase()));
    connect(f.m_pLoadDBResultsBtn, SIGNAL(clicked()), this, SLOT(onClickLoadResultFromDatabase()));
    connect(f.m_pDeleteDBResults, SIGNAL(clicked()), this, SLOT(onClickDeleteResultFromDatabase()));
    // The box's own control connected to this signal in its constructor, and slots run in the
    // order of connection, so the buttons are already up to date when onChangeDBResultsName runs.
    connect(f.m_pSavedDBResultsCB, SIGNAL(editTextChanged(const QString&)), this,
            SLOT(onChangeDBResultsName(const QString&)));
    connect(f.m_pBkgCorrCB, SIGNAL(stateChanged(int)), this, SLOT(onStateChangeBkgCorrectionCB(int)));
    connect(f.m_pDyeMoleculesRB, SIGNAL(clicked(bool)), this, SLOT(onClickedDyeMoleculesRB(bool)));
    connect(f.m_pCellsRB, SIGNAL(clicked(bool)), this, SLOT(onClickedCellsRB(bool)));
    // Clicking a cell makes the colour action's icon show that cell's background.
    connect(m_pPlateTable, SIGNAL(itemClicked(QTableWidgetItem*)), this, SLOT(updateColorIcon(QTableWidgetItem*)));
    connect(f.m_pMeasPosTB, SIGNAL(clicked()), this, SLOT(onClickMeasSetPosition()));
    connect(f.m_pBkgCorrPosTB, SIGNAL(clicked()), this, SLOT(onClickBkgCorrSetPosition()));
    connect(f.m_pMeasPosResetTB, SIGNAL(clicked()), this, SLOT(onClickMeasPosReset()));
    connect(f.m_pBkgCorrPosResetTB, SIGNAL(clicked()), this, SLOT(onClickBkgCorrPosReset()));
    connect(f.m_pBkgColorTB, SIGNAL(clicked()), this, SLOT(selectBackgroundColor()));
    connect(f.m_pQuantifyPB, SIGNAL(clicked()), this, SLOT(onClickQuantify()));
    connect(f.m_pQuantPlotClickCB, SIGNAL(currentIndexChanged(QString)), this, SLOT(onChangeQuantPlotClickCB(QString)));
    connect(f.m_pExportQuantPlotsTB, SIGNAL(clicked()), this, SLOT(onClickExportData()));
    connect(f.m_pCopyToClipboardTB, SIGNAL(clicked()), this, SLOT(onClickCopyToClipboard()));

    // The keyboard follows the work: the plate type first, then the plate's cells (arrows move
    // between cells, Tab leaves the plate), the samples' Set, Quantify and the two saves.
    m_pPlateTable->setTabKeyNavigation(false);
    setTabOrder(m_pPlateTable, f.m_pMeasPosTB);
    setTabOrder(f.m_pMeasPosTB, f.m_pQuantifyPB);
    setTabOrder(f.m_pQuantifyPB, f.m_pSaveResultsBtn);
    setTabOrder(f.m_pSaveResultsBtn, f.m_pSaveDBResultsBtn);
    f.m_pWPTypeTB->setFocus(Qt::OtherFocusReason);
    return true;
}

void CHXSWellPlateQuantWnd::createActions()
{
    m_pClearAction = new QAction(tr("Clear"), this);
    // The shortcut takes effect only once the action has been added to a widget, which
    // setupContextMenu does with the plate table.
    m_pClearAction->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(m_pClearAction, SIGNAL(triggered()), this, SLOT(clearContents()));
    m_pBkgColorAction = new QAction(tr("Background &Color..."), this);
    connect(m_pBkgColorAction, SIGNAL(triggered()), this, SLOT(selectBackgroundColor()));
    m_pCopyAction = new QAction(tr("Copy"), this);
    connect(m_pCopyAction, SIGNAL(triggered()), this, SLOT(onMenuCopyClicked()));
    m_pSelectAllAction = new QAction(tr("Select All"), this);
    connect(m_pSelectAllAction, SIGNAL(triggered()), this, SLOT(onMenuSelectAllClicked()));
    m_pExportResultsAction = new QAction(tr("Export Results"), this);
    connect(m_pExportResultsAction, SIGNAL(triggered()), this, SLOT(onMenuExportResultsClicked()));
}

void CHXSWellPlateQuantWnd::setupContextMenu()
{
    if (m_pPlateTable) {
        m_pPlateTable->addAction(m_pClearAction);
        m_pPlateTable->addAction(m_pBkgColorAction);
        // With this policy Qt builds the menu from the widget's own actions, in the order in which
        // they were added.
        m_pPlateTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    m_oForm.m_pResultTW->addAction(m_pCopyAction);
    m_oForm.m_pResultTW->addAction(m_pSelectAllAction);
    m_oForm.m_pResultTW->addAction(m_pExportResultsAction);
    m_oForm.m_pResultTW->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CHXSWellPlateQuantWnd::updateColorIcon(QTableWidgetItem* item)
{
    // The action is null until createActions has run and again after destroy.
    if (!m_pBkgColorAction)
        return;
    QColor color;
    if (item)
        color = item->data(Qt::BackgroundRole).value<QColor>();
    // No item, or an item without a background of its own, gives an invalid colour; the icon then
    // takes the palette's base colour.
    if (!color.isValid())
        color = palette().color(QPalette::Current, QPalette::Base);
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(color.lighter(150));
    // A lighter line along the left and top edges and a darker one along the bottom and right make
    // the swatch look raised. The pixmap is 16 pixels wide, so its edges lie at 0 and 15.
    painter.drawLine(0, 15, 0, 0);
    painter.drawLine(0, 0, 15, 0);
    painter.setPen(color.darker(200));
    painter.drawLine(1, 15, 15, 15);
    painter.drawLine(15, 15, 15, 1);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    m_pBkgColorAction->setIcon(QIcon(pixmap));
}

// Drops all rows and headers and sets up the columns again for the current mode, so results have
// to be filled in after this call, not before it.
void CHXSWellPlateQuantWnd::setupWellPlateResultTable()
{
    QTableWidget* t = m_oForm.m_pResultTW;
    t->clear();
    t->setRowCount(0);
    auto header = [t](int nColumn, const QString& strText, const QString& strTip) {
        auto* pItem = new QTableWidgetItem(strText);
        pItem->setToolTip(strTip);
        t->setHorizontalHeaderItem(nColumn, pItem);
    };
    if (m_iQuantMode == 0) {
        // The column count comes before the headers, because the table ignores a header item for a
        // column that does not exist.
        t->setColumnCount(2);
        header(0, tr("Emission\n[nm]"), tr("Emission Wavelength"));
        header(1, tr("Total Flux/cell\n[p/s/cell]"), tr("Total Flux per cell"));
    } else if (m_iQuantMode == 1) {
        t->setColumnCount(4);
        header(0, tr("Excitation\n[nm]"), tr("Excitation Wavelength"));
        header(1, tr("Emission\n[nm]"), tr("Emission Wavelength"));
        header(2, tr("Extinction Coeff.\nQ ") + QChar(0x03B5) + QStringLiteral(" [M-\u00B9cm-\u00B9] / 1000"),
               tr("Extinction Coefficient"));
        header(3, tr("Cross Section\nQ ") + QChar(0x03C3) + QStringLiteral(" [mm\u00B2]"),
               tr("Slope of the Linear Fit Plot"));
    } else {
        t->setColumnCount(0);
    }
    t->resizeColumnsToContents();
    // Limits the user to one unbroken block of cells.
    t->setSelectionMode(QAbstractItemView::ContiguousSelection);
}

QString CHXSWellPlateQuantWnd::getTitleID()
{
    return m_strTitleID;
}

QString CHXSWellPlateQuantWnd::getActiveDatasetClickNumber()
{
    // The number is given only while the bound image has an open image window. If there is none,
    // or no dataset is bound, the result is empty.
    if (m_pDataset && CHXSImageWindow::getImageWindow(m_pDataset))
        return clickNumberOf(m_pDataset);
    return QString();
}

// Connected to clicked, which Qt emits for user clicks but not for setChecked, so code that checks
// the button itself has to adjust the volume fields and the label as well.
void CHXSWellPlateQuantWnd::onClickedDyeMoleculesRB(bool)
{
    m_oForm.m_pWellVolumeLB->show();
    m_oForm.m_pWellVolumeTE->show();
    m_oForm.m_pWPTabLabel->setText(tr("Set position and enter dilution values in <b>nanoMolar units</b>"));
}

void CHXSWellPlateQuantWnd::onClickedCellsRB(bool)
{
    // The volume is only hidden; its text stays and shows again when dye molecules are chosen.
    m_oForm.m_pWellVolumeLB->hide();
    m_oForm.m_pWellVolumeTE->hide();
    m_oForm.m_pWPTabLabel->setText(tr("Set position and enter dilution values in <b>cells</b>"));
}

void CHXSWellPlateQuantWnd::updateWellPlateQuantWindow()
{
    // A window bound to a single image has no sequence, and its one entry must stay.
    if (!m_pSequence)
        return;
    // Clearing the box loses the current choice, so after each change of the sequence the first
    // click number is selected again.
    m_oForm.m_pClickNumCB->clear();
    for (CHXSDataset* pItem : m_pSequence->getDatasets())
        m_oForm.m_pClickNumCB->addItem(clickNumberOf(pItem));
}

void CHXSWellPlateQuantWnd::onClickCopyToClipboard()
{
    // Copies only while the plot's tab is in front; isVisible is false for a page behind another
    // tab.
    if (!m_pQuantPlot || !m_oForm.m_pPlotQuantTab->isVisible())
        return;
    QApplication::clipboard()->setImage(m_pQuantPlot->getPrintImage(), QClipboard::Clipboard);
}

void CHXSWellPlateQuantWnd::resizeEvent(QResizeEvent* pEvent)
{
    // An open combo box list is a window of its own and would not move with the form, so the lists
    // are closed before the new layout.
    m_oForm.m_pClickNumCB->hidePopup();
    m_oForm.m_pQuantPlotClickCB->hidePopup();
    m_oForm.m_pSavedResultsCB->hidePopup();
    m_oForm.m_pSavedDBResultsCB->hidePopup();
    QWidget::resizeEvent(pEvent);
}

// Asks about unsaved results, but the window closes whatever the answer. After Yes the modified
// flag is cleared only if the save itself cleared it; after No, or an earlier "No to All", the
// results are dropped and the flag is cleared here. The result box is null if initWindow never
// succeeded, and then nothing is asked.
void CHXSWellPlateQuantWnd::closeEvent(QCloseEvent* pEvent)
{
    if (m_pResultsTabControl && m_pResultsTabControl->getResultModifiedFlag()) {
        bool bSettled = true;
        if (!CHXUtilityFns::getNoToAllClicked()
            && askYesNo(this, m_strTitle,
                        tr("There are unsaved Well Plate Quantification results available.\nDo you want these results "
                           "to be saved to the ")
                            + m_strDataKind + tr(" ? \n(The results will be saved with a default name)"))) {
            // Set only around this one call, so that a later save from the button does not take
            // the default name as well.
            m_bSaveWithDefaultName = true;
            onClickSaveResultToSequence();
            m_bSaveWithDefaultName = false;
            // The results stay marked unsaved when the save did not go through.
            bSettled = !m_pResultsTabControl->getResultModifiedFlag();
        }
        if (bSettled)
            m_pResultsTabControl->setResultModifiedFlag(false);
    }
    pEvent->accept();
}

void CHXSWellPlateQuantWnd::information(const QString& strText, const QString& strTitle)
{
    // A refused run ends with its box: the user reads it under the normal cursor.
    if (m_pRunCursor)
        m_pRunCursor->release();
    // An empty title, which is the default argument, is replaced by the window's own title.
    QMessageBox::information(this, strTitle.isEmpty() ? m_strTitle : strTitle, strText);
}

// Mode 0 is always measured in cells, whatever the radio buttons say; they count only in mode 1.
// In mode 2, or with neither button checked, the result is empty, so callers must allow for that.
QString CHXSWellPlateQuantWnd::measurementType() const
{
    if (m_iQuantMode == 0)
        return QStringLiteral("Cells");
    if (m_iQuantMode == 1) {
        if (m_oForm.m_pDyeMoleculesRB->isChecked())
            return QStringLiteral("Dye molecules");
        if (m_oForm.m_pCellsRB->isChecked())
            return QStringLiteral("Cells");
    }
    return QString();
}
