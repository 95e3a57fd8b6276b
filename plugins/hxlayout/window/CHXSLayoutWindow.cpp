#include "window/CHXSLayoutWindow.h"

#include "window/CHXSEditText.h"
#include "canvas/CHXSLayoutItems.h"
#include "window/CHXSLayoutManager.h"
#include "canvas/CHXSLayoutView.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

int (*g_pfnRandom)() = &std::rand;

/// The 18 x 18 red cross of the Delete command.
QPixmap deleteIcon()
{
    QPixmap oPixmap(18, 18);
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    oPainter.drawLine(4, 4, 13, 13);
    oPainter.drawLine(13, 4, 4, 13);
    return oPixmap;
}

QIcon enabledDisabledIcon(const QString& strEnabled, const QString& strDisabled)
{
    QIcon oIcon(strEnabled);
    oIcon.addFile(strDisabled, QSize(), QIcon::Disabled);
    return oIcon;
}

} // namespace

void CHXSLayoutWindow::setRandomSource(int (*pfnRandom)())
{
    g_pfnRandom = pfnRandom ? pfnRandom : &std::rand;
}

CHXSLayoutWindow::CHXSLayoutWindow(QWidget* pParent, const char*, Qt::WindowFlags flags)
    : QMainWindow(pParent, flags)
{
    setObjectName(QStringLiteral("CHXSLayoutWindow"));
    m_oDeleteIcon = deleteIcon();

    auto* pCentral = new QWidget(this);
    setCentralWidget(pCentral);
    auto* pOuter = new QVBoxLayout(pCentral);
    pOuter->setContentsMargins(2, 2, 2, 2);
    pOuter->setSpacing(3);
    auto* pGrid = new QGridLayout();
    pOuter->addLayout(pGrid);
    m_pCanvasFrame = new QFrame(pCentral);
    m_pCanvasFrame->setFrameShape(QFrame::StyledPanel);
    m_pCanvasFrame->setFrameShadow(QFrame::Raised);
    pGrid->addWidget(m_pCanvasFrame, 0, 0);
    auto* pBottom = new QHBoxLayout();
    pGrid->addLayout(pBottom, 1, 0);
    m_pAnnotationGroup = new QGroupBox(pCentral);
    auto* pGroupLayout = new QVBoxLayout(m_pAnnotationGroup);
    pGroupLayout->setSpacing(2);
    pGroupLayout->setContentsMargins(6, 6, 6, 6);
    auto* pAnnotationGrid = new QGridLayout();
    pAnnotationGrid->setAlignment(Qt::AlignTop);
    pGroupLayout->addLayout(pAnnotationGrid);
    m_pAnnotationBox = new QLineEdit(m_pAnnotationGroup);
    m_pAnnotationBox->setMinimumWidth(150);
    m_pFontButton = new QToolButton(m_pAnnotationGroup);
    m_pColorButton = new QToolButton(m_pAnnotationGroup);
    m_pMultiLineButton = new QToolButton(m_pAnnotationGroup);
    m_pMultiLineButton->setIcon(QIcon(QStringLiteral(":/Resource/text.xpm")));
    m_pMultiLineButton->setToolTip(tr("Multiline text edit"));
    m_pMultiLineButton->setWhatsThis(tr("<b>Multiline Text Edit:</b><br>Adds a new text item into the image layout.</br>"));
    pAnnotationGrid->addWidget(m_pAnnotationBox, 0, 0);
    pAnnotationGrid->addWidget(m_pFontButton, 1, 0);
    pAnnotationGrid->addWidget(m_pColorButton, 2, 0);
    pAnnotationGrid->addWidget(m_pMultiLineButton, 3, 0);
    pBottom->addWidget(m_pAnnotationGroup);
    pBottom->addSpacerItem(new QSpacerItem(16, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pCloseBtn = new QPushButton(pCentral);
    pBottom->addWidget(m_pCloseBtn);

    auto makeAction = [this](const char* pszName) {
        auto* pAction = new QAction(this);
        pAction->setObjectName(QLatin1String(pszName));
        return pAction;
    };
    m_pPasteAction = makeAction("m_pPasteAction");
    m_pExportAction = makeAction("m_pExportAction");
    m_pPrintAction = makeAction("m_pPrintAction");
    m_pNewAction = makeAction("m_pNewAction");
    m_pDrawRectAction = makeAction("m_pDrawRectAction");
    m_pDrawEllipseAction = makeAction("m_pDrawEllipseAction");
    m_pDeleteAction = makeAction("m_pDeleteAction");
    m_pDeleteAction->setIcon(QIcon(m_oDeleteIcon));
    m_pCopyAction = makeAction("m_pCopyAction");
    m_pArrowAction = makeAction("m_pArrowAction");
    m_pArrowAction->setToolTip(tr("Pointer"));
    m_pArrowAction->setWhatsThis(tr("<b>Pointer:</b><br>Reset mouse cursor back to Pointer/Picking mode.</br."));
    m_pPasteActiveAction = makeAction("Paste Active Dataset");

    m_pSizeGrip = new QSizeGrip(this);
    m_pSizeGrip->resize(12, 12);
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(621, 447)));

    connect(m_pColorButton, SIGNAL(clicked()), this, SLOT(onClickAnnClr()));
    connect(m_pFontButton, SIGNAL(clicked()), this, SLOT(onClickAnnFont()));
    connect(m_pAnnotationBox, SIGNAL(returnPressed()), this, SLOT(onAnnotationEnter()));
    connect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(onClickClose()));
    connect(m_pPasteAction, SIGNAL(triggered()), this, SLOT(onClickClipBoardPaste()));
    connect(m_pExportAction, SIGNAL(triggered()), this, SLOT(onClickExport()));
    connect(m_pPrintAction, SIGNAL(triggered()), this, SLOT(onClickPrint()));
    connect(m_pNewAction, SIGNAL(triggered()), this, SLOT(onClickNew()));
    connect(m_pDrawRectAction, SIGNAL(toggled(bool)), this, SLOT(onClickRectangleShapeBtn(bool)));
    connect(m_pDrawEllipseAction, SIGNAL(toggled(bool)), this, SLOT(onClickEllipseShapeBtn(bool)));
    connect(m_pDeleteAction, SIGNAL(triggered()), this, SLOT(onClickDelete()));
    connect(this, SIGNAL(updateToolStatus()), this, SLOT(updateButtonStatus()));
    connect(m_pCopyAction, SIGNAL(triggered()), this, SLOT(onCopyToClipboard()));
    connect(m_pMultiLineButton, SIGNAL(clicked()), this, SLOT(onClickMultiLineEditText()));
    connect(m_pArrowAction, SIGNAL(triggered()), this, SLOT(onClickArrow()));
    init();
}

CHXSLayoutWindow::~CHXSLayoutWindow() = default;

QAction* CHXSLayoutWindow::action(const QString& strName) const
{
    return findChild<QAction*>(strName);
}

void CHXSLayoutWindow::init()
{
    m_nAlignment = Qt::AlignLeft;
    m_pView = nullptr;
    m_pMngr = nullptr;
    m_pPasteActiveAction->setIcon(QIcon(QStringLiteral(":/Resource/PasteActiveDataset.xpm")));
    m_pPasteActiveAction->setToolTip(tr("Paste from active dataset"));
    m_pPasteActiveAction->setWhatsThis(
        tr("<b>Paste From Active Dataset:</b><br>Paste active image/sequence window contents into the current image layout.</br>"));
    m_pNewAction->setIcon(QIcon(QStringLiteral(":/Resource/filenew.xpm")));
    m_pPasteAction->setIcon(QIcon(QStringLiteral(":/Resource/paste.xpm")));
    m_pDrawRectAction->setIcon(QIcon(QStringLiteral(":/Resource/rectangle.xpm")));
    m_pDrawRectAction->setCheckable(true);
    m_pDrawEllipseAction->setIcon(QIcon(QStringLiteral(":/Resource/ellipse.xpm")));
    m_pDrawEllipseAction->setCheckable(true);
    m_pExportAction->setIcon(enabledDisabledIcon(QStringLiteral(":/Resource/filesave_enabled.xpm"),
                                                 QStringLiteral(":/Resource/filesave_disabled.xpm")));
    m_pPrintAction->setIcon(enabledDisabledIcon(QStringLiteral(":/Resource/fileprint_enabled.xpm"),
                                                QStringLiteral(":/Resource/fileprint_disabled.xpm")));
    m_pCopyAction->setIcon(enabledDisabledIcon(QStringLiteral(":/Resource/filecopy_enabled.xpm"),
                                               QStringLiteral(":/Resource/filecopy_disabled.xpm")));
    m_pArrowAction->setIcon(QIcon(QStringLiteral(":/Resource/arrow1.xpm")));

    m_pToolBar = new QToolBar(tr("Layout Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("Layout Toolbar"));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setIconSize(QSize(20, 20));
    addToolBar(m_pToolBar);
    m_pToolBar->addAction(m_pNewAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pExportAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pPasteActiveAction);
    m_pToolBar->addAction(m_pCopyAction);
    m_pToolBar->addAction(m_pPasteAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pDrawRectAction);
    m_pToolBar->addAction(m_pDrawEllipseAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pArrowAction);
    m_pToolBar->addSeparator();

    // Line/arrow menu: each entry goes before the previous one, so it reads double, single, line.
    m_pArrowMenu = new QMenu(this);
    m_pLineAction = new QAction(QIcon(QStringLiteral(":/Resource/line.xpm")), QString(), m_pArrowMenu);
    m_pLineAction->setWhatsThis(tr("Draw Line"));
    m_pSingleHeadAction = new QAction(QIcon(QStringLiteral(":/Resource/singleHeadArrow.xpm")), QString(), m_pArrowMenu);
    m_pSingleHeadAction->setWhatsThis(tr("Draw Single Headed Arrow"));
    m_pDoubleHeadAction = new QAction(QIcon(QStringLiteral(":/Resource/doubleHeadArrow.xpm")), QString(), m_pArrowMenu);
    m_pDoubleHeadAction->setWhatsThis(tr("Draw Double Headed Arrow"));
    m_pArrowMenu->addAction(m_pLineAction);
    m_pArrowMenu->insertAction(m_pLineAction, m_pSingleHeadAction);
    m_pArrowMenu->insertAction(m_pSingleHeadAction, m_pDoubleHeadAction);
    m_pArrowMenu->setActiveAction(m_pLineAction);
    m_pArrowButton = new QToolButton(this);
    m_pArrowButton->setMenu(m_pArrowMenu);
    m_pArrowButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_pArrowButton->setIcon(QIcon(QStringLiteral(":/Resource/line.xpm")));
    m_pArrowButton->setToolTip(tr("Draw Line/Arrow"));
    m_pArrowButton->setWhatsThis(tr("<b>Draw Line/Arrow:</b><br>Set the Arrow/Line option.</br>"));
    m_pArrowButton->setCheckable(true);
    m_pToolBar->addWidget(m_pArrowButton);
    m_pToolBar->addSeparator();

    // Stacking menu, read "Send to back", "Send backward", "Bring forward", "Bring to front".
    m_pMoveZMenu = new QMenu(this);
    m_pToFrontAction = new QAction(QIcon(QStringLiteral(":/Resource/thickUpAllArrow.xpm")), tr("Bring to front"), m_pMoveZMenu);
    m_pToFrontAction->setWhatsThis(tr("Moves the selected item to top of Z-order"));
    m_pForwardAction = new QAction(QIcon(QStringLiteral(":/Resource/thickUpArrow.xpm")), tr("Bring forward"), m_pMoveZMenu);
    m_pForwardAction->setWhatsThis(tr("Moves the selected item up the Z-order (by 1)"));
    m_pBackwardAction = new QAction(QIcon(QStringLiteral(":/Resource/thickDownArrow.xpm")), tr("Send backward"), m_pMoveZMenu);
    m_pBackwardAction->setWhatsThis(tr("Moves the selected item down the Z-order (by 1)"));
    m_pToBackAction = new QAction(QIcon(QStringLiteral(":/Resource/thickDownAllArrow.xpm")), tr("Send to back"), m_pMoveZMenu);
    m_pToBackAction->setWhatsThis(tr("Moves the selected item to bottom of Z-order"));
    m_pMoveZMenu->addAction(m_pToFrontAction);
    m_pMoveZMenu->insertAction(m_pToFrontAction, m_pForwardAction);
    m_pMoveZMenu->insertAction(m_pForwardAction, m_pBackwardAction);
    m_pMoveZMenu->insertAction(m_pBackwardAction, m_pToBackAction);
    m_pMoveZMenu->setActiveAction(m_pToFrontAction);
    m_pCurrentMoveZAction = nullptr;
    m_pMoveZButton = new QToolButton(this);
    m_pMoveZButton->setMenu(m_pMoveZMenu);
    m_pMoveZButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_pMoveZButton->setIcon(QIcon(QStringLiteral(":/Resource/thickUpAllArrow.xpm")));
    m_pMoveZButton->setToolTip(tr("Move selected item in Z"));
    m_pMoveZButton->setWhatsThis(tr("<b>Move Selected Item in Z:</b><br>Move the selected item to front or back as needed "
                                    "compared to other items to control its visibility and order of rendering.</br>"));
    m_pMoveZButton->setCheckable(false);
    m_pMoveZButton->setEnabled(false);
    m_pToolBar->addWidget(m_pMoveZButton);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pDeleteAction);
    m_pDeleteAction->setEnabled(false);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pPrintAction);
    m_pToolBar->addSeparator();

    m_pStyleLabel = new QLabel(tr("Layout Style : "), this);
    m_pStyleLabel->setObjectName(QStringLiteral("Layout Style TextBox"));
    m_pStyleLabel->setWhatsThis(
        tr("<b>Layout Style:</b><br>Sets a predefined image layout option. For example a 2x2 layout provides 4 separate areas "
           "to arrange images and items. A different image can be pasted into each layout area.</br>"));
    m_pStyleBox = new QComboBox(this);
    m_pStyleBox->setFixedSize(115, 20);
    m_pStyleBox->addItems(hxlayout::styleLabels());
    m_pToolBar->addWidget(m_pStyleLabel);
    m_pToolBar->addWidget(m_pStyleBox);

    setMinimumSize(750, 500);
    m_pCanvasFrame->setMinimumSize(550, 310);
    m_pFontButton->setIcon(QIcon(QStringLiteral(":/Resource/fontchange.xpm")));
    m_pFontButton->setToolTip(tr("Font"));
    m_pFontButton->setWhatsThis(tr("<b>Font:</b><br>Sets font, font style and font size to the selected test item.</br>"));
    m_pColorButton->setIcon(QIcon(QStringLiteral(":/Resource/fontcolor.xpm")));
    m_pColorButton->setToolTip(tr("Font color"));
    m_pColorButton->setWhatsThis(tr("<b>Font Color:</b><br>Sets text color to the selected text item.</br>"));
    m_pDeleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    m_pPasteAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    m_pPrintAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    m_pNewAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));

    connect(m_pPasteActiveAction, SIGNAL(triggered()), this, SLOT(onClickActiveDSetPaste()));
    connect(m_pArrowButton, SIGNAL(toggled(bool)), this, SLOT(onClickArrowShapeBtn(bool)));
    connect(m_pArrowMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelectArrowToolPopup(QAction*)));
    connect(m_pStyleBox, SIGNAL(activated(int)), this, SLOT(selChngLayoutStyle()));
    connect(m_pMoveZButton, SIGNAL(clicked()), this, SLOT(onClickMoveZ()));
    connect(m_pMoveZMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelMoveZType(QAction*)));
    setWindowIcon(CHXUtilityFns::appIcon());
    m_nCurrentStyle = 0;
    emit updateToolStatus();
}

void CHXSLayoutWindow::initInstance()
{
    Q_ASSERT(m_pMngr != nullptr);
    Q_ASSERT(m_pView != nullptr);
    if (!m_pMngr || !m_pView)
        return;
    auto* pLayout = new QHBoxLayout(m_pCanvasFrame);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pView);
    connect(m_pView, SIGNAL(selectionChanged(QGraphicsItem *)), this, SLOT(onLayoutItemSelectionChange(QGraphicsItem *)));
    m_pTextEditor = new CHXSEditText(m_pView, "Edit Text", true);
    setContentsMargins(5, 5, 5, 5);
    connect(m_pTextEditor, SIGNAL(updateAnnotation(Qt::Alignment, QFont&, QColor&)), this,
            SLOT(updateAnnotation(Qt::Alignment, QFont&, QColor&)));
    connect(m_pTextEditor, SIGNAL(updateLayoutText(QString&)), this, SLOT(updateLayoutText(QString&)));
    m_pMultiLineButton->setFocus();
}

void CHXSLayoutWindow::languageChange()
{
    setWindowTitle(tr("Image Layout Window"));
    m_pAnnotationGroup->setTitle(tr("Annotation"));
    m_pAnnotationGroup->setWhatsThis(
        tr("<b>Annotation: </b><br>To apply notes to an image, enter text in the annotation box and press Enter.Drag the text to "
           "the location of interest in the image.</br>"));
    m_pCloseBtn->setText(tr("Close"));
    m_pCloseBtn->setWhatsThis(tr("<b>Close:</b><br>Closes the image layout window.</br>"));
    auto texts = [](QAction* pAction, const QString& strText, const QString& strTip, const QString& strWhat) {
        pAction->setText(strText);
        if (!strTip.isEmpty())
            pAction->setToolTip(strTip);
        pAction->setWhatsThis(strWhat);
    };
    texts(m_pPasteAction, tr("Action"), tr("Paste from Clipboard"),
          tr("<b>Paste from Clipboard:</b><br>Paste the system clipboard contents into the current image layout.</br>"));
    texts(m_pExportAction, tr("Action"), tr("Export"),
          tr("<b>Export:</b><br>Export the active Image Layout contents in the selected image format.</br>"));
    texts(m_pPrintAction, tr("Action"), tr("Print"), tr("<b>Print:</b><br>Print the current image layout contents.</br>"));
    texts(m_pNewAction, tr("New"), QString(),
          tr("<b>New:</b><br>Clear the active image layout contents and starts a new one.</br>"));
    texts(m_pDrawRectAction, tr("Draw rectangle"), QString(), tr("<b>Draw Rectangle:</b><br>Draw a Rectangle.</br>"));
    texts(m_pDrawEllipseAction, tr("Draw Ellipse"), QString(), tr("<b>Draw Ellipse:</b><br>Draw an Ellipse.</br>"));
    texts(m_pDeleteAction, tr("Delete"), QString(), tr("<b>Delete:</b><br>Delete selected item/image.</br>"));
    texts(m_pCopyAction, tr("Copy to Clipboard"), QString(),
          tr("<b>Copy to Clipboard:</b><br>Copy the active image layout contents to the system clipboard.</br>"));
}

void CHXSLayoutWindow::onClickClose()
{
    close();
}

void CHXSLayoutWindow::setLayoutManager(CHXSLayoutManager* pManager)
{
    m_pMngr = pManager;
}

void CHXSLayoutWindow::setLayoutView(CHXSLayoutView* pView)
{
    m_pView = pView;
}

// ---- Images ---------------------------------------------------------------------------------------

bool CHXSLayoutWindow::checkEmptyCell()
{
    if (m_pMngr && m_nCurrentStyle != 0 && m_pMngr->getNextFreeCellId(true) == -1) {
        CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                tr("There is no cell currently empty! Delete one or more images to continue."),
                                QMessageBox::Ok);
        return false;
    }
    switchOffDrawingTools();
    return true;
}

void CHXSLayoutWindow::createNewImageItem(QImage oImage)
{
    oImage = oImage.convertToFormat(QImage::Format_ARGB32);
    if (m_pView && m_pView->scene() && m_pMngr && !oImage.isNull()) {
        auto* pItem = new CHXSLayoutItemImage(oImage);
        m_pView->scene()->addItem(pItem);
        m_pMngr->addImage(pItem, true);
        m_pView->m_pSelectedItem = pItem;
        m_pView->drawSelectionPoints(pItem);
        m_pView->scene()->update();
        m_pView->emitOnSelectionChanged(pItem);
    }
    setCursorStyle();
}

void CHXSLayoutWindow::onClickActiveDSetPaste()
{
    if (!checkEmptyCell())
        return;
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return;
    QImage oImage;
    const QString strTab = pActive->getIsSequenceWindow() ? pActive->getCurrentTabName() : QString();
    const bool bPicture = !pActive->getIsSequenceWindow() || strTab.toLower() == QLatin1String("3d view")
                          || strTab.toLower() == QLatin1String("sequence view");
    if (bPicture) {
        CHXSToolInfo* pToolInfo = pActive->getToolInfo();
        const bool bCrop = pToolInfo && pToolInfo->getLayout() && pToolInfo->getLayout()->bCrop;
        oImage = pActive->getPrintImage(bCrop);
    } else {
        // The tab's owner answers through the host by putting its content on the clipboard; its
        // image is taken a second later, with the event loop running meanwhile, and every format
        // the clipboard held before is then put back. A second request while one waits would
        // save the tab's content in place of the user's clipboard, so it is ignored.
        if (m_bTabPastePending)
            return;
        QClipboard* pClipboard = QApplication::clipboard();
        auto pSaved = std::make_shared<std::unique_ptr<QMimeData>>(new QMimeData());
        if (const QMimeData* pHeld = pClipboard->mimeData())
            for (const QString& strFormat : pHeld->formats())
                (*pSaved)->setData(strFormat, pHeld->data(strFormat));
        m_bTabPastePending = true;
        emit copyToClipBoard(strTab);
        QTimer::singleShot(kTabPasteDelayMs, this, [this, pSaved] {
            m_bTabPastePending = false;
            QClipboard* pBoard = QApplication::clipboard();
            const QImage oTabImage = pBoard->image();
            pBoard->setMimeData(pSaved->release());
            createNewImageItem(oTabImage);
        });
        return;
    }
    createNewImageItem(oImage);
}

void CHXSLayoutWindow::onClickClipBoardPaste()
{
    if (!checkEmptyCell())
        return;
    createNewImageItem(QApplication::clipboard()->image());
}

// ---- Annotation -----------------------------------------------------------------------------------

void CHXSLayoutWindow::onAnnotationEnter()
{
    Q_ASSERT(m_pView != nullptr);
    if (!m_pView)
        return;
    switchOffDrawingTools();
    const QString strText = m_pAnnotationBox->text();
    const bool bEmpty = strText.trimmed().isEmpty();
    QGraphicsItem* pSelected = m_pView->m_pSelectedItem;
    if (pSelected && pSelected->type() == hxlayout::kTypeText) {
        auto* pText = static_cast<CHXSLayoutItemText*>(pSelected);
        m_pView->scene()->update(pText->sceneBoundingRect());
        if (bEmpty) {
            delete pText;
            m_pView->m_pSelectedItem = nullptr;
            m_pView->emitOnSelectionChanged(nullptr);
            m_pView->hideSelectionPoints();
            return;
        }
        pText->m_strText = strText;
        pText->m_iTextFlags = m_nAlignment;
        pText->setFont(m_oAnnotationFont);
        pText->m_oColor = m_oAnnotationColor;
        m_pView->drawSelectionPoints(pText);
        m_pView->scene()->update();
        m_pView->emitOnSelectionChanged(pText);
        return;
    }
    if (bEmpty)
        return;
    auto* pText = new CHXSLayoutItemText(strText);
    pText->setFont(m_oAnnotationFont);
    pText->m_oColor = m_oAnnotationColor.isValid() ? m_oAnnotationColor : QColor(0, 0, 0);
    pText->m_iTextFlags = m_nAlignment;
    m_pView->scene()->addItem(pText);
    const QRectF S = m_pView->scene()->sceneRect();
    const QRect oArea(QPoint(static_cast<int>(S.left()), static_cast<int>(S.top())),
                      QPoint(static_cast<int>(S.left() + S.width() - 1), static_cast<int>(S.top() + S.height() - 1)));
    const QRect R = pText->m_oFontMetrics.boundingRect(oArea, m_nAlignment, strText);
    int nRangeX = static_cast<int>(S.width()) - static_cast<int>(pText->boundingRect().width());
    int nRangeY = static_cast<int>(S.height()) - static_cast<int>(pText->boundingRect().height());
    if (nRangeX < 1)
        nRangeX = 10;
    if (nRangeY < 1)
        nRangeY = 10;
    const int x = g_pfnRandom() % nRangeX;
    const int y = g_pfnRandom() % nRangeY;
    pText->setRect(x, y, R.right() - R.left() + 6, R.bottom() - R.top() + 6);
    pText->setZValue(m_pView->m_nTopZValue + 1);
    ++m_pView->m_nTopZValue;
    pText->show();
    m_pView->m_pSelectedItem = pText;
    m_pView->drawSelectionPoints(pText);
    m_pView->emitOnSelectionChanged(pText);
}

void CHXSLayoutWindow::onLayoutItemSelectionChange(QGraphicsItem* pItem)
{
    if (pItem && pItem->type() == hxlayout::kTypeText) {
        auto* pText = static_cast<CHXSLayoutItemText*>(pItem);
        m_pAnnotationBox->setText(pText->text());
        m_oAnnotationFont = pText->m_oFont;
        m_oAnnotationColor = pText->m_oColor;
        m_nAlignment = pText->m_iTextFlags;
        if (m_pTextEditor)
            m_pTextEditor->setText(pText->text(), Qt::Alignment(m_nAlignment), m_oAnnotationFont, m_oAnnotationColor);
        m_pDeleteAction->setEnabled(true);
        m_pMoveZButton->setEnabled(true);
    } else {
        m_pAnnotationBox->clear();
        m_oAnnotationFont = QApplication::font();
        m_oAnnotationColor = QColor(0, 0, 0);
        m_nAlignment = Qt::AlignLeft;
        if (m_pTextEditor)
            m_pTextEditor->setText(QString(), Qt::Alignment(m_nAlignment), m_oAnnotationFont, m_oAnnotationColor);
        const bool bSelected = m_pView && m_pView->m_pSelectedItem;
        m_pDeleteAction->setEnabled(bSelected);
        m_pMoveZButton->setEnabled(bSelected);
    }
    emit updateToolStatus();
}

void CHXSLayoutWindow::onClickAnnFont()
{
    QGraphicsItem* pSelected = m_pView ? m_pView->m_pSelectedItem : nullptr;
    if (pSelected && pSelected->type() == hxlayout::kTypeText) {
        auto* pText = static_cast<CHXSLayoutItemText*>(pSelected);
        bool bOk = false;
        const QFont oFont = CHXSFileDialog::getFont(&bOk, pText->m_oFont, this, QString());
        if (!bOk)
            return;
        m_oAnnotationFont = oFont;
        pText->setFont(oFont);
        m_pView->scene()->update(pText->sceneBoundingRect());
        m_pView->drawSelectionPoints(pText);
        return;
    }
    if (m_pAnnotationBox->text().isEmpty())
        return;
    bool bOk = false;
    const QFont oFont = CHXSFileDialog::getFont(&bOk, m_oAnnotationFont, this, QString());
    if (bOk)
        m_oAnnotationFont = oFont;
}

void CHXSLayoutWindow::onClickAnnClr()
{
    QGraphicsItem* pSelected = m_pView ? m_pView->m_pSelectedItem : nullptr;
    if (pSelected && pSelected->type() == hxlayout::kTypeText) {
        auto* pText = static_cast<CHXSLayoutItemText*>(pSelected);
        const QColor oColor = CHXSFileDialog::getColor(pText->m_oColor, this, QString());
        if (!oColor.isValid())
            return;
        m_oAnnotationColor = oColor;
        pText->m_oColor = oColor;
        m_pView->scene()->update(pText->sceneBoundingRect());
        m_pView->drawSelectionPoints(pText);
        return;
    }
    if (m_pAnnotationBox->text().isEmpty())
        return;
    const QColor oColor = CHXSFileDialog::getColor(m_oAnnotationColor, this, QString());
    if (oColor.isValid())
        m_oAnnotationColor = oColor;
}

void CHXSLayoutWindow::onClickMultiLineEditText()
{
    if (!m_pTextEditor)
        return;
    m_pTextEditor->setText(m_pAnnotationBox->text(), Qt::Alignment(m_nAlignment), m_oAnnotationFont, m_oAnnotationColor);
    m_pTextEditor->show();
}

void CHXSLayoutWindow::updateAnnotation(Qt::Alignment textFlags, QFont& oFont, QColor& oColor)
{
    m_nAlignment = int(textFlags);
    m_oAnnotationFont = oFont;
    m_oAnnotationColor = oColor;
    onAnnotationEnter();
}

void CHXSLayoutWindow::updateLayoutText(QString& strText)
{
    m_pAnnotationBox->setText(strText);
}

// ---- Output ---------------------------------------------------------------------------------------

void CHXSLayoutWindow::onClickExport()
{
    if (m_pMngr)
        m_pMngr->exportImage();
}

void CHXSLayoutWindow::onClickPrint()
{
    if (m_pMngr && m_pView)
        m_pMngr->printImage(m_pView->scene(), HXS_PRINT_FIT_PAGE);
}

void CHXSLayoutWindow::onClickNew()
{
    if (m_pMngr)
        m_pMngr->clearCanvas();
}

void CHXSLayoutWindow::onCopyToClipboard()
{
    if (!m_pMngr)
        return;
    m_pMngr->copyCanvasView();
    setCursorStyle();
}

void CHXSLayoutWindow::selChngLayoutStyle()
{
    Q_ASSERT(m_pMngr);
    const int nIndex = m_pStyleBox->currentIndex();
    if (!m_pMngr || nIndex == m_nCurrentStyle)
        return;
    if (nIndex != 0 && m_pView) {
        int nImages = 0;
        for (QGraphicsItem* pItem : m_pView->scene()->items())
            if (pItem->type() == hxlayout::kTypeImage)
                ++nImages;
        if (nImages > CHXSLayoutManager::getCellCountForStyle(nIndex)) {
            CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                    tr("No. of images are more than the no. of expected cells!\nDelete few images before "
                                       "changing the layout style."),
                                    QMessageBox::Ok);
            m_pStyleBox->setCurrentIndex(m_nCurrentStyle);
            return;
        }
    }
    m_nCurrentStyle = nIndex;
    m_pMngr->rearrangeLayout(false);
}

// ---- Drawing tools --------------------------------------------------------------------------------

bool CHXSLayoutWindow::isDrawRectOn()
{
    return m_pDrawRectAction->isChecked();
}

bool CHXSLayoutWindow::isDrawEllipseOn()
{
    return m_pDrawEllipseAction->isChecked();
}

int CHXSLayoutWindow::isDrawArrowOn()
{
    return m_pArrowButton && m_pArrowButton->isChecked() ? m_nArrowStyle : -1;
}

void CHXSLayoutWindow::switchOffDrawingTools()
{
    m_pDrawRectAction->setChecked(false);
    m_pDrawEllipseAction->setChecked(false);
    if (m_pArrowButton)
        m_pArrowButton->setChecked(false);
    setCursorStyle();
}

void CHXSLayoutWindow::onClickRectangleShapeBtn(bool bOn)
{
    if (bOn) {
        m_pDrawEllipseAction->setChecked(false);
        m_pArrowButton->setChecked(false);
    }
    setCursorStyle();
}

void CHXSLayoutWindow::onClickEllipseShapeBtn(bool bOn)
{
    if (bOn) {
        m_pDrawRectAction->setChecked(false);
        m_pArrowButton->setChecked(false);
    }
    setCursorStyle();
}

void CHXSLayoutWindow::onClickArrowShapeBtn(bool bOn)
{
    if (bOn) {
        m_pDrawRectAction->setChecked(false);
        m_pDrawEllipseAction->setChecked(false);
    }
    setCursorStyle();
}

void CHXSLayoutWindow::onSelectArrowToolPopup(QAction* pAction)
{
    if (pAction == m_pLineAction) {
        m_nArrowStyle = 0;
        m_pArrowButton->setIcon(QIcon(QStringLiteral(":/Resource/line.xpm")));
    } else if (pAction == m_pSingleHeadAction) {
        m_nArrowStyle = 1;
        m_pArrowButton->setIcon(QIcon(QStringLiteral(":/Resource/singleHeadArrow.xpm")));
    } else if (pAction == m_pDoubleHeadAction) {
        m_nArrowStyle = 2;
        m_pArrowButton->setIcon(QIcon(QStringLiteral(":/Resource/doubleHeadArrow.xpm")));
    }
    m_pArrowButton->setChecked(true);
    m_pDrawRectAction->setChecked(false);
    m_pDrawEllipseAction->setChecked(false);
    setCursorStyle();
}

void CHXSLayoutWindow::onClickArrow()
{
    if (m_pArrowButton->isChecked())
        m_pArrowButton->setChecked(false);
    else if (m_pDrawEllipseAction->isChecked())
        m_pDrawEllipseAction->setChecked(false);
    else if (m_pDrawRectAction->isChecked())
        m_pDrawRectAction->setChecked(false);
    if (m_pView)
        m_pView->unsetCursor();
}

void CHXSLayoutWindow::setCursorStyle()
{
    if (!m_pView)
        return;
    if (isDrawRectOn() || isDrawEllipseOn() || isDrawArrowOn() != -1)
        m_pView->setCursor(Qt::CrossCursor);
    else
        m_pView->unsetCursor();
}

void CHXSLayoutWindow::onClickDelete()
{
    if (!m_pView || !m_pView->m_pSelectedItem)
        return;
    QGraphicsItem* pItem = m_pView->m_pSelectedItem;
    if (pItem->type() == hxlayout::kTypeImage && m_pMngr) {
        const int nCell = static_cast<CHXSLayoutItemImage*>(pItem)->m_iCellId;
        if (nCell != -1)
            --m_pMngr->m_nCellUseCount[static_cast<size_t>(nCell)];
    }
    const QRectF oArea = pItem->sceneBoundingRect().adjusted(-40, -40, 40, 40);
    delete pItem;
    m_pView->scene()->update(oArea);
    m_pView->m_pSelectedItem = nullptr;
    m_pView->emitOnSelectionChanged(nullptr);
    m_pView->hideSelectionPoints();
}

// ---- Stacking order -------------------------------------------------------------------------------

void CHXSLayoutWindow::applyMoveZ(QAction* pAction)
{
    if (!m_pView)
        return;
    _tagZOrderMoveValues eMove = HXS_Z_FORWARD;
    if (pAction == m_pToFrontAction)
        eMove = HXS_Z_TO_FRONT;
    else if (pAction == m_pBackwardAction)
        eMove = HXS_Z_BACKWARD;
    else if (pAction == m_pToBackAction)
        eMove = HXS_Z_TO_BACK;
    m_pView->moveZ(m_pView->m_pSelectedItem, eMove);
}

void CHXSLayoutWindow::onClickMoveZ()
{
    applyMoveZ(m_pCurrentMoveZAction);
}

void CHXSLayoutWindow::onSelMoveZType(QAction* pAction)
{
    m_pCurrentMoveZAction = pAction;
    QString strIcon;
    if (pAction == m_pToFrontAction)
        strIcon = QStringLiteral(":/Resource/thickUpAllArrow.xpm");
    else if (pAction == m_pForwardAction)
        strIcon = QStringLiteral(":/Resource/thickUpArrow.xpm");
    else if (pAction == m_pBackwardAction)
        strIcon = QStringLiteral(":/Resource/thickDownArrow.xpm");
    else if (pAction == m_pToBackAction)
        strIcon = QStringLiteral(":/Resource/thickDownAllArrow.xpm");
    m_pMoveZButton->setIcon(strIcon.isEmpty() ? QIcon() : QIcon(strIcon));
    applyMoveZ(pAction);
}

// ---- Buttons and frame ----------------------------------------------------------------------------

void CHXSLayoutWindow::updateButtonStatus()
{
    const bool bContent = m_pView && m_pView->scene() && m_pView->scene()->items().size() >= 22;
    m_pExportAction->setEnabled(bContent);
    m_pPrintAction->setEnabled(bContent);
    m_pCopyAction->setEnabled(bContent);
    m_pPasteActiveAction->setEnabled(CHXSChildWindow::getActiveChildWnd() != nullptr);
}

void CHXSLayoutWindow::onDatasetStatusChanged(CHXSDataset*)
{
    QTimer::singleShot(0, this, SLOT(updateButtonStatus()));
}

void CHXSLayoutWindow::onSequenceStatusChanged(CHXSSequenceDataset*)
{
    QTimer::singleShot(0, this, SLOT(updateButtonStatus()));
}

void CHXSLayoutWindow::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    if (m_pSizeGrip)
        m_pSizeGrip->move(width() - m_pSizeGrip->width(), height() - m_pSizeGrip->height());
    if (m_pStyleBox)
        m_pStyleBox->hidePopup();
}

void CHXSLayoutWindow::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowStateChange && m_pSizeGrip)
        m_pSizeGrip->setVisible(!isMaximized());
    QMainWindow::changeEvent(pEvent);
}

void CHXSLayoutWindow::closeEvent(QCloseEvent* pEvent)
{
    if (QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("Image Layout Window")))
        pAction->setChecked(false);
    QMainWindow::closeEvent(pEvent);
}
