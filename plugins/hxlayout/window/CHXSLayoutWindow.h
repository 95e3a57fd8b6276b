#pragma once
/// \brief The image layout window: the canvas with its tool bar (new, export, paste, copy, drawing
/// tools, stacking order, delete, print, layout style), the annotation controls and the close
/// button. It keeps the tool state the canvas view asks for and hands output to the manager.

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QPixmap>

class CHXSDataset;
class CHXSEditText;
class CHXSLayoutManager;
class CHXSLayoutView;
class CHXSSequenceDataset;
class QAction;
class QComboBox;
class QFrame;
class QGraphicsItem;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSizeGrip;
class QToolBar;
class QToolButton;

class CHXSLayoutWindow : public QMainWindow {
    Q_OBJECT

public:
    CHXSLayoutWindow(QWidget* pParent = nullptr, const char* pszName = nullptr,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSLayoutWindow() override;

    virtual void init();
    /// Puts the view into the canvas frame and wires the view and the text editor; the manager
    /// and the view must be set first.
    virtual void initInstance();

    QMenu* createPopupMenu() override { return nullptr; }

    QLineEdit* annotationBox() const { return m_pAnnotationBox; }
    QComboBox* styleBox() const { return m_pStyleBox; }
    CHXSEditText* textEditor() const { return m_pTextEditor; }
    int currentLayoutStyle() const { return m_nCurrentStyle; }
    QAction* action(const QString& strName) const;
    QFont annotationFont() const { return m_oAnnotationFont; }
    QColor annotationColor() const { return m_oAnnotationColor; }
    int annotationAlignment() const { return m_nAlignment; }
    /// The C library's pseudo-random numbers place a new text; tests give their own.
    static void setRandomSource(int (*pfnRandom)());
    /// How long a paste from a sequence window's tab waits for that tab's content to reach the
    /// clipboard.
    static constexpr int kTabPasteDelayMs = 1000;

signals:
    void updateToolStatus();
    void copyToClipBoard(QString strTabName);

public slots:
    virtual void onClickClose();
    virtual void setLayoutManager(CHXSLayoutManager* pManager);
    virtual void setLayoutView(CHXSLayoutView* pView);
    virtual void onClickActiveDSetPaste();
    virtual void onAnnotationEnter();
    virtual void onLayoutItemSelectionChange(QGraphicsItem* pItem);
    virtual void onClickAnnFont();
    virtual void onClickAnnClr();
    virtual void onClickClipBoardPaste();
    virtual void onClickExport();
    virtual void onClickPrint();
    virtual void selChngLayoutStyle();
    virtual void onClickNew();
    virtual bool isDrawRectOn();
    virtual bool isDrawEllipseOn();
    virtual int isDrawArrowOn();
    virtual void onClickRectangleShapeBtn(bool bOn);
    virtual void onClickEllipseShapeBtn(bool bOn);
    virtual void onClickArrowShapeBtn(bool bOn);
    virtual void onSelectArrowToolPopup(QAction* pAction);
    virtual void onClickDelete();
    virtual void updateButtonStatus();
    virtual void onCopyToClipboard();
    virtual void setCursorStyle();
    virtual void onClickMoveZ();
    virtual void onSelMoveZType(QAction* pAction);
    virtual void onDatasetStatusChanged(CHXSDataset* pDataset);
    virtual void onSequenceStatusChanged(CHXSSequenceDataset* pSequence);
    virtual void onClickMultiLineEditText();
    virtual void updateAnnotation(Qt::Alignment textFlags, QFont& oFont, QColor& oColor);
    virtual void updateLayoutText(QString& strText);
    virtual void onClickArrow();

protected slots:
    virtual void languageChange();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    bool checkEmptyCell();
    void createNewImageItem(QImage oImage);
    void switchOffDrawingTools();
    void applyMoveZ(QAction* pAction);

    QFrame* m_pCanvasFrame = nullptr;
    QGroupBox* m_pAnnotationGroup = nullptr;
    QLineEdit* m_pAnnotationBox = nullptr;
    QToolButton* m_pFontButton = nullptr;
    QToolButton* m_pColorButton = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QAction* m_pPasteAction = nullptr;
    QAction* m_pExportAction = nullptr;
    QAction* m_pPrintAction = nullptr;
    QAction* m_pNewAction = nullptr;
    QAction* m_pDrawRectAction = nullptr;
    QAction* m_pDrawEllipseAction = nullptr;
    QAction* m_pDeleteAction = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pLineAction = nullptr;
    QAction* m_pSingleHeadAction = nullptr;
    QAction* m_pDoubleHeadAction = nullptr;
    QAction* m_pToFrontAction = nullptr;
    QAction* m_pForwardAction = nullptr;
    QAction* m_pBackwardAction = nullptr;
    QAction* m_pToBackAction = nullptr;
    QToolButton* m_pMultiLineButton = nullptr;
    QComboBox* m_pStyleBox = nullptr;
    QAction* m_pPasteActiveAction = nullptr;
    QToolBar* m_pToolBar = nullptr;
    CHXSEditText* m_pTextEditor = nullptr;
    QSizeGrip* m_pSizeGrip = nullptr;
    QLabel* m_pStyleLabel = nullptr;
    QColor m_oAnnotationColor;
    QFont m_oAnnotationFont;
    int m_nAlignment = Qt::AlignLeft;
    int m_nArrowStyle = 0;
    QToolButton* m_pArrowButton = nullptr;
    QMenu* m_pArrowMenu = nullptr;
    QAction* m_pCurrentMoveZAction = nullptr;
    QToolButton* m_pMoveZButton = nullptr;
    QMenu* m_pMoveZMenu = nullptr;
    CHXSLayoutView* m_pView = nullptr;
    CHXSLayoutManager* m_pMngr = nullptr;
    int m_nCurrentStyle = 0;
    QAction* m_pArrowAction = nullptr;
    QPixmap m_oDeleteIcon;
    bool m_bTabPastePending = false;
};
