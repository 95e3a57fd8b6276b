// The image math window: construction, set-up for a sequence, clean-up and the small operations.

#include "window/CHXSImageMathWnd.h"

#include "rules/HXImageMathRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDoubleValidator>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// The code builds the image math window and readies it for one sequence, then frees what it made.
// The constructor connects the widgets and calls init, which makes the tags, colour bars and ROI
// menu. initWindow then fills both click lists, creates the view and hands it those tags and bars.
// Selecting the first rows comes last, because the selection slot draws into the view. The view
// only borrows tags and bars, so destroy empties it before deleting them. Changing the operation
// goes to calculateResultForChange, while the note and click number methods forward to the
// hximagemath functions.
CHXSImageMathView::CHXSImageMathView(QWidget* pParent, const char* pszName) : CHXSMultiImageView(pParent, pszName) {}

// setCellMargin only stores its value and triggers no layout, so set the margin before calling
// this: the layout change made here then works with both.
void CHXSImageMathView::setCellSize(int nWidth, int nHeight)
{
    m_nCellWidth = nWidth;
    m_nCellHeight = nHeight;
    // The image column and the space of the colour bars follow the cells at once.
    onLayoutChange();
}

namespace {

/// The width the column of the three views needs to show each with its colour bar.
constexpr int kViewColumnWidth = 260;

} // namespace

// The order matters: setupUi creates the widgets that the stretches, connections and init use.
// Being called from a constructor, the virtual languageChange and init run as this class defines
// them, even when a derived class overrides them.
CHXSImageMathWnd::CHXSImageMathWnd(QWidget* pParent, const char* pszName, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setupUi(this);
    // Code made by uic names a widget that has no name yet, so this fallback applies only if the
    // name is still empty after setupUi.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CHXSImageMathWnd"));
    // The A, B and result views keep a column of their own: the two click lists would otherwise
    // take all the width the window has, leaving the views a strip beside them.
    outerLayout->setColumnStretch(0, 0);
    outerLayout->setColumnStretch(1, 1);
    m_pGLFrame->setMinimumWidth(kViewColumnWidth);
    // With the Ignored policy the lists' own size hints no longer claim width. Their lower limit
    // is the minimum width that initWindow works out from the click numbers.
    for (QListWidget* pList : {m_pListBoxA, m_pListBoxB})
        pList->setSizePolicy(QSizePolicy::Ignored, pList->sizePolicy().verticalPolicy());
    connect(this, SIGNAL(colorRangeABChanged()), this, SLOT(onChangeColorRangeAB()));
    connect(this, SIGNAL(colorRangeResultChanged()), this, SLOT(onChangeColorRangeResult()));
    connect(m_pDisplayBtn, SIGNAL(clicked()), this, SLOT(onClickDisplayResultForMeasuring()));
    // Enter in a line edit emits both returnPressed and editingFinished, so onChangeValueK can run
    // twice for one entry and must give the same outcome both times.
    connect(m_pKLineEdit, SIGNAL(returnPressed()), this, SLOT(onChangeValueK()));
    connect(m_pKLineEdit, SIGNAL(editingFinished()), this, SLOT(onChangeValueK()));
    // Qt emits activated when the user picks an entry, not when code calls setCurrentIndex, so
    // setting the operation from code starts no calculation through this connection.
    connect(m_pOperationCB, SIGNAL(activated(int)), this, SLOT(onChangeMathOperation(int)));
    connect(m_pWithPhotoChkBox, SIGNAL(stateChanged(int)), this, SLOT(onChangeStatusOfWithPhotoFrom(int)));
    connect(m_pMinChkBox, SIGNAL(toggled(bool)), this, SLOT(onChangeMinZeroStatus(bool)));
    // The radio buttons are connected through clicked, which setChecked does not emit. init can
    // therefore check the Full buttons without running the colour range slots while the bars do
    // not exist yet.
    connect(m_pAutoResultRadioBtn, SIGNAL(clicked()), this, SLOT(onChangeColorRangeResult()));
    connect(m_pFullResultRadioBtn, SIGNAL(clicked()), this, SLOT(onChangeColorRangeResult()));
    connect(m_pFullABRadioBtn, SIGNAL(clicked()), this, SLOT(onChangeColorRangeAB()));
    connect(m_pAutoABRadioBtn, SIGNAL(clicked()), this, SLOT(onChangeColorRangeAB()));
    languageChange();
    init();
}

CHXSImageMathWnd::~CHXSImageMathWnd()
{
    destroy();
}

// This must run once before initWindow or destroy. It allocates with new and does not free earlier
// objects, so a second call would leak the tags, bars, palettes and menu unless destroy came
// between.
void CHXSImageMathWnd::init()
{
    m_fKMax = 1e12f;
    m_fKMin = -1e12f;
    m_pDatasetB = nullptr;
    m_pDatasetA = nullptr;
    m_pImageView = nullptr;
    m_pSequence = nullptr;
    m_pFullABRadioBtn->setChecked(true);
    m_pFullResultRadioBtn->setChecked(true);
    m_pMinChkBox->setChecked(false);
    const QFont oFont = getMACDefaultFont();
    m_pImageATextTag = new CHXSTextTag(0.0, 0.0, QStringList(), oFont);
    m_pImageBTextTag = new CHXSTextTag(0.0, 0.0, QStringList(), oFont);
    m_pResultTextTag = new CHXSTextTag(0.0, 0.0, QStringList(), oFont);
    m_pABColorbar = new SColorbar;
    m_pABColorbar->pPalette = new CILPalette;
    m_pResultColorbar = new SColorbar;
    m_pResultColorbar->pPalette = new CILPalette;
    m_bCannotCombine = false;
    m_bComputingK = false;
    // Once set, this flag makes clickFolder build the path from the sequence's folder and the
    // click number instead of asking the sequence for the dataset's folder.
    m_bSavedOnOpen = false;
    // The menu has no parent, and a button does not take ownership of a menu given to setMenu, so
    // destroy has to delete it.
    m_pROIListMenu = new QMenu();
    m_pROIListButton->setMenu(m_pROIListMenu);
    connect(m_pROIListMenu, SIGNAL(aboutToShow()), this, SLOT(onShowROIListPopupMenu()));
    // The slots are fixed: 0 is A, 1 is B and 2 is the result. They point to image members of this
    // window or are null, so nothing is ever deleted through this list.
    m_lstImages = {nullptr, nullptr, nullptr};
    // The bounds of 1e37 stay below the largest float, about 3.4e38, so an accepted factor still
    // fits when the text is converted to float.
    auto* pValidator = new QDoubleValidator(-1e37, 1e37, 15, this);
    // QString::toFloat reads numbers in the C locale. The validator must use the same one, or a
    // decimal comma could be accepted here and then fail to convert.
    pValidator->setLocale(QLocale::c());
    m_pKLineEdit->setValidator(pValidator);
    // calculateResultForChange clears this flag while it emits the colour range signals, sets it
    // again, and then refreshes the images itself.
    m_bRefreshOnColorRange = true;
    setWindowIcon(CHXUtilityFns::appIcon());
    setFont(oFont);
    m_pListBoxA->setFont(oFont);
    m_pListBoxB->setFont(oFont);
}

// Returns false if the user declines to save or the save fails; the view does not exist then and
// m_pImageView stays null. Without a sequence the set-up still completes, with empty lists. A
// completed call puts a new view and layout into m_pGLFrame, and a widget holds just one layout,
// so set up each window once.
bool CHXSImageMathWnd::initWindow(QString strSequenceID)
{
    m_strSequenceID = strSequenceID;
    m_pSeqTitle->setText(QStringLiteral("<b>") + tr("Sequence: ") + strSequenceID + QStringLiteral("</b>"));
    m_pSeqTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceID);
    CHXSSequenceWindow* pSeqWindow = m_pSequence ? CHXSSequenceWindow::getSequenceWindow(m_pSequence) : nullptr;
    // An empty path marks a sequence that has not been saved. Writing a result starts from the
    // ClickInfo.txt in the folders of A and B, so those folders have to exist on disk.
    if (m_pSequence && m_pSequence->getSequenceInfoPath().isEmpty()) {
        const int nAnswer = CHXSMessageBox::warning(
            nullptr, CHXUtilityFns::getAppName(),
            tr("This sequence need to be saved to the disk before using 'Image Math Tool' on it.\nDo you want to save and "
               "continue?"),
            QMessageBox::Yes, QMessageBox::No);
        if (nAnswer != QMessageBox::Yes)
            return false;
        if (pSeqWindow) {
            if (pSeqWindow->saveDatasetAs() != HXS_NO_PROBLEM)
                return false;
            m_bSavedOnOpen = true;
        }
    }
    QStringList lstClickNumbers;
    if (m_pSequence) {
        lstClickNumbers = m_pSequence->getClickNumbers();
        // UniqueConnection refuses a second identical connection, so one change of the sequence
        // does not run the update twice.
        connect(m_pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(updateImageMathWindow()), Qt::UniqueConnection);
        if (pSeqWindow)
            connect(pSeqWindow, SIGNAL(signalUpdateMeasurmentsCombobox(QString)), this, SLOT(updateImageMathWindow()),
                    Qt::UniqueConnection);
    }
    m_pKLineEdit->setText(CHXUtilityFns::getkValue());
    // setText emits neither returnPressed nor editingFinished, so k has to be read here. Text that
    // is not a number gives 0.
    m_fK = m_pKLineEdit->text().toFloat();
    m_pListBoxA->clear();
    m_pListBoxB->clear();
    // The click numbers and the sequence's members are matched by index. Skipped members make list
    // rows differ from sequence indexes: if member 0 is neither luminescent nor fluorescent and
    // member 1 is luminescent, row 0 shows member 1. Look a dataset up by the row's text, not by
    // its number.
    for (int i = 0; m_pSequence && i < lstClickNumbers.size(); ++i) {
        CHXSDataset* pDataset = (*m_pSequence)[static_cast<unsigned int>(i)];
        if (pDataset && (pDataset->isLuminescentDataset() || pDataset->isFluorescentDataset())) {
            m_pListBoxA->addItem(lstClickNumbers.at(i));
            m_pListBoxB->addItem(lstClickNumbers.at(i));
        }
    }
    // Each list as wide as its longest click number: the members of a sequence differ only in
    // their endings ("_1", "_2", ...), which a narrower list would cut off.
    for (QListWidget* pList : {m_pListBoxA, m_pListBoxB}) {
        int nWidest = 0;
        for (int nRow = 0; nRow < pList->count(); ++nRow)
            nWidest = std::max(nWidest, pList->fontMetrics().horizontalAdvance(pList->item(nRow)->text()));
        // Room for the frame and item margin on both sides, the scroll bar and 4 spare pixels.
        // With a frame of 1, a focus margin of 2 and a scroll bar of 16 this is 2 + 6 + 16 + 4 =
        // 28, so a 120 pixel text gives a minimum width of 148.
        const int nMargins = 2 * pList->frameWidth() + 2 * (pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pList) + 1)
                             + pList->verticalScrollBar()->sizeHint().width() + 4;
        pList->setMinimumWidth(nWidest + nMargins);
    }
    // Connected after the lists are filled, so that filling them does not start the selection slot
    // before the view exists.
    connect(m_pListBoxA, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectClickNumberFromList()), Qt::UniqueConnection);
    connect(m_pListBoxB, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectClickNumberFromList()), Qt::UniqueConnection);

    // The view first, so that the selections below draw into it.
    m_pImageView = new CHXSImageMathView(m_pGLFrame, "Image Math View");
    m_pImageView->setCellMargin(10);
    // The extra 20 is twice the cell margin of 10 set just above.
    m_pImageView->setCellSize(m_pImageView->thumbnailWidth() + 20, m_pImageView->thumbnailHeight() + 20);
    m_pImageView->m_bStretchImages = false;
    // The view keeps room for its colour bars only when asked: A and B share one, the result has one.
    m_pImageView->setHideColorBar(false);
    // Three empty cells for A, B and the result, so the column has its full shape before any image
    // is calculated.
    for (int i = 0; i < 3; ++i)
        m_pImageView->addImage(nullptr, false, QString(), 0);
    auto* pLayout = new QVBoxLayout(m_pGLFrame);
    pLayout->setObjectName(QStringLiteral("ImageLayout"));
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->setSpacing(2);
    pLayout->addWidget(m_pImageView, 1);
    m_pImageView->setLayout(CHXSMultiImageView::LAYOUT_COLUMN);
    // The positions come from the view's grid area, so the cell size and column layout must be set
    // first.
    placeColorbars();
    if (m_pSequence) {
        SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
        m_pABColorbar->pPalette->SetColorTable(static_cast<HXS_COLORTABLE_TYPES>(pAdjust->nColorTable), 0.0, 0.0,
                                               pAdjust->bReverse ? 1 : 0, pAdjust->bLogScale ? 1 : 0);
        m_pResultColorbar->pPalette->setReversed(pAdjust->bReverse ? 1 : 0);
    }
    m_pImageView->addColorbar(m_pABColorbar);
    m_pImageView->addColorbar(m_pResultColorbar);
    for (CHXSTextTag* pTag : {m_pImageATextTag, m_pImageBTextTag, m_pResultTextTag}) {
        if (!m_pImageView->textTags().contains(pTag))
            m_pImageView->textTags().append(pTag);
    }

    // With the slot now connected, setting a row selects the click and starts the drawing. A and B
    // start on different clicks. If there is only one, no row is set in B, and without a current
    // item in both lists calculateResultForChange leaves both names empty.
    if (m_pListBoxA->count() > 0)
        m_pListBoxA->setCurrentRow(0);
    if (m_pListBoxB->count() > 1)
        m_pListBoxB->setCurrentRow(1);
    // The index itself is the operation number given to hximagemath::combine, and only 0 to 4 are
    // calculated, so the order of the entries in the box matters.
    m_pOperationCB->setCurrentIndex(1);
    m_pWithPhotoChkBox->setChecked(true);
    updatePhotoSelection();
    // The factor is what the user types first.
    m_pKLineEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

// Does nothing until the view and both bars exist. In the grid area x2 and y2 are used as width
// and height, not as a far corner. For y1 = 0 and a height of 600, the bar of A and B runs from 30
// to about 370 and the result's from about 430 to 570, leaving 30 free at the bottom.
void CHXSImageMathWnd::placeColorbars()
{
    if (!m_pImageView || !m_pABColorbar || !m_pResultColorbar)
        return;
    // The column of A, B and the result: the bars stand at its right edge, where the view keeps the
    // room of its colour bars, A and B's from 5 % of the column's height over 56.7 % of it, the
    // result's from 71.7 % over 23.3 %.
    const tag_hxscord oColumn = m_pImageView->getGridArea();
    const float fRight = oColumn.x1 + oColumn.x2;
    const float fHeight = oColumn.y2;
    m_pABColorbar->x = fRight;
    m_pABColorbar->y = oColumn.y1 + 0.05f * fHeight;
    m_pABColorbar->height = 0.567f * fHeight;
    m_pResultColorbar->x = fRight;
    m_pResultColorbar->y = oColumn.y1 + 0.717f * fHeight;
    m_pResultColorbar->height = 0.233f * fHeight;
}

// The destructor calls this while the view, a child of m_pGLFrame, is still alive. The view must
// let go of tags and bars before they are deleted, or it would keep dangling pointers. Deleted
// pointers are set to null, so a second call deletes nothing twice.
void CHXSImageMathWnd::destroy()
{
    m_lstImages.clear();
    if (m_pImageView) {
        // The view holds the tags and bars without owning them.
        m_pImageView->textTags().clear();
        // The count is taken once at the start and the first bar is removed each time, so the
        // shrinking list does not upset the loop.
        for (int n = m_pImageView->getColorbars().size(); n > 0; --n)
            m_pImageView->removeColorbar(0);
        m_pImageView->removeAllImages();
    }
    for (CHXSTextTag** ppTag : {&m_pImageATextTag, &m_pImageBTextTag, &m_pResultTextTag}) {
        delete *ppTag;
        *ppTag = nullptr;
    }
    for (SColorbar** ppBar : {&m_pABColorbar, &m_pResultColorbar}) {
        // init allocates each palette separately from its bar, so it is deleted first, while the
        // bar can still be read.
        if (*ppBar)
            delete (*ppBar)->pPalette;
        delete *ppBar;
        *ppBar = nullptr;
    }
    delete m_pROIListMenu;
    m_pROIListMenu = nullptr;
}

void CHXSImageMathWnd::onChangeStatusOfWithPhotoFrom(int nState)
{
    m_pPhotoFromCB->setEnabled(nState != 0);
}

// The index is ignored because calculateResultForChange reads the box itself. If A and B are
// unchanged and could be kept, it reuses the prepared operands and only combines them again.
void CHXSImageMathWnd::onChangeMathOperation(int)
{
    calculateResultForChange();
}

QString CHXSImageMathWnd::getSequenceID()
{
    return m_strSequenceID;
}

void CHXSImageMathWnd::setHandleClose(bool)
{
    // The window closes the same way whatever the flag says: nothing depends on it.
}

void CHXSImageMathWnd::closeEvent(QCloseEvent* pEvent)
{
    // Closing only hides the window: the plug-in keeps it.
    QWidget::closeEvent(pEvent);
}

// Open popups are windows of their own and do not follow the layout, so they are closed before the
// widgets move. The menu is checked because destroy sets it to null.
void CHXSImageMathWnd::resizeEvent(QResizeEvent* pEvent)
{
    m_pOperationCB->hidePopup();
    m_pPhotoFromCB->hidePopup();
    if (m_pROIListMenu)
        m_pROIListMenu->hide();
    QWidget::resizeEvent(pEvent);
}

// The constructor calls this before init, so it may use only widgets made by setupUi. The texts
// are translated at the time of the call, so it has to run again after a change of language.
void CHXSImageMathWnd::languageChange()
{
    retranslateUi(this);
    m_pListBoxA->setWhatsThis(tr("<b>List A :</b> Lists the individual image numbers of the images that were loaded in the "
                                 "sequence selected for image math. Selecting an image number updates the image on the "
                                 "right."));
    m_pListBoxB->setWhatsThis(tr("<b>List B :</b> Lists the individual image numbers of the images that were loaded in the "
                                 "sequence selected for image math. Selecting a image number updates the image on the "
                                 "right."));
    m_pAutoABRadioBtn->setWhatsThis(tr("<b>Auto :</b> Displays the selected dataset in auto colorbar scale."));
    m_pFullABRadioBtn->setWhatsThis(tr("<b>Full : </b>Displays the selected dataset in full colorbar scale."));
    m_pFullResultRadioBtn->setWhatsThis(tr("<b>Full : </b>Displays the resultant dataset in full colorbar scale."));
    m_pAutoResultRadioBtn->setWhatsThis(tr("<b>Auto :</b> Displays the resultant dataset in auto colorbar scale."));
    m_pMinChkBox->setWhatsThis(tr("<b>Min = 0 :</b> Map the colorbar minimum scale of resultant image to 0."));
    m_pOperationCB->setWhatsThis(tr("<b>Result :</b> Allows the user to choose the desired image math function. The "
                                    "functions available are : <b>A+B*K</b>, <b> A-B*K</b>, <b>A*B*K</b>, <b>( A/B )*K</b>."));
    m_pKLineEdit->setWhatsThis(tr("<b>K :</b> A constant value the user inputs for image math function."));
    m_pDisplayBtn->setWhatsThis(tr("<b>Display Result For Measuring : </b>Click this button to display the image math "
                                   "result in an image window."));
    m_pWithPhotoChkBox->setWhatsThis(
        tr("<b>with Photo from :</b> Checking this option allows user to select the photographic image of the two "
           "datasets used in the image math operation and use the same as the photographic image in the image math "
           "result dataset..<p>Unchecking this option will disable the photographic image selection and will display "
           "only luminescent  image as the image math result.</p><p> When both photograph and Luminescent are present, "
           "the result can be viewed as Overlay</p>"));
    m_pROIListButton->setWhatsThis(
        tr("<b>Compute 'K' from ROI:</b>") + QStringLiteral("\n")
        + tr("<br>This option is useful for subtracting fluorescence background. Draw an ROI in the active image on an "
             "area considered as background signal. Then select that ROI from \u201cCompute \u2018k\u2019 from ROI\u201d "
             "drop-down list to calculate 'k' to use in image math.</br>"));
}

// Before initWindow has made a view the image stays null, and that null image still replaces what
// the clipboard held.
void CHXSImageMathWnd::copyToClipBoard()
{
    QImage oImage;
    if (m_pImageView)
        m_pImageView->getImage(oImage);
    QApplication::clipboard()->setImage(oImage);
}

// ---- the pure rules, as members ---------------------------------------------------------------

void CHXSImageMathWnd::adjustExpValue(QString& strText)
{
    hximagemath::adjustExpValue(strText);
}

// The note is edited in place through the pointer, here as in the remove and replace methods
// below, and the string stays the caller's.
void CHXSImageMathWnd::addKeyValPairToIWN(QString* pstrNote, QString strKey, QString strValue)
{
    hximagemath::addKeyValPairToIWN(pstrNote, strKey, strValue);
}

void CHXSImageMathWnd::removeKeyValPairFrmIWN(QString* pstrNote, QString strKey)
{
    hximagemath::removeKeyValPairFrmIWN(pstrNote, strKey);
}

void CHXSImageMathWnd::replaceKeyValInIWN(QString* pstrNote, QString strKey, QString strValue)
{
    hximagemath::replaceKeyValInIWN(pstrNote, strKey, strValue);
}

// The rule receives its test as a function: a candidate counts as taken when
// CHXSDataset::getDataset finds a dataset under that number. This keeps the rule itself
// independent of the datasets.
QString CHXSImageMathWnd::generateUniqueClickNumber(QString strClickNumber)
{
    return hximagemath::generateUniqueClickNumber(
        strClickNumber, [](const QString& strCandidate) { return CHXSDataset::getDataset(strCandidate) != nullptr; });
}

QString CHXSImageMathWnd::removeClickNumberSuffix(QString strClickNumber)
{
    return hximagemath::removeClickNumberSuffix(strClickNumber);
}

QString CHXSImageMathWnd::userIDFromClickNumber(QString strClickNumber)
{
    return hximagemath::userIDFromClickNumber(strClickNumber);
}

int CHXSImageMathWnd::extractClickNumberSuffix(QString strClickNumber)
{
    return hximagemath::extractClickNumberSuffix(strClickNumber);
}

QString CHXSImageMathWnd::clickNumberSuffix(int nValue)
{
    return hximagemath::clickNumberSuffix(nValue);
}
