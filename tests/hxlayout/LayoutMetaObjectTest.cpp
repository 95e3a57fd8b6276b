// The meta-object tables of the image layout classes, on which the textual connections rely: the
// signals and slots of each class in order with their argument types, and the connections made
// with those texts.

#include "window/CHXSEditText.h"
#include "window/CHXSLayoutManager.h"
#include "canvas/CHXSLayoutView.h"
#include "window/CHXSLayoutWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTextEdit>

namespace {

/// The own methods of a class as "s:" (signal) or "+" (public slot) / "#" (protected slot) and
/// the normalised signature.
QStringList ownMethods(const QMetaObject* pMeta)
{
    QStringList lst;
    // Indexes below methodOffset() belong to the base classes, so only what the class itself
    // declares is listed. moc numbers signals before slots, each group in order of declaration,
    // and the expected lists below rely on that order.
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i) {
        const QMetaMethod m = pMeta->method(i);
        QString strKind = m.methodType() == QMetaMethod::Signal ? QStringLiteral("s:")
                          : m.access() == QMetaMethod::Protected ? QStringLiteral("#")
                                                                 : QStringLiteral("+");
        // The signature has no return type, and normalising drops spaces and reduces a const
        // reference to the plain type: a const QString& argument reads "QString", while the
        // non-const "QFont&" keeps its ampersand.
        lst << strKind + QString::fromLatin1(m.methodSignature());
    }
    return lst;
}

} // namespace

TEST(LayoutMetaObjects, Tables_OrderKindsAndTypes)
{
    // The lists are compared element by element, so a slot added or moved in the class has to take
    // the same place here.
    const QStringList window = {
        "s:updateToolStatus()", "s:copyToClipBoard(QString)", "+onClickClose()",
        "+setLayoutManager(CHXSLayoutManager*)", "+setLayoutView(CHXSLayoutView*)", "+onClickActiveDSetPaste()",
        "+onAnnotationEnter()", "+onLayoutItemSelectionChange(QGraphicsItem*)", "+onClickAnnFont()", "+onClickAnnClr()",
        "+onClickClipBoardPaste()", "+onClickExport()", "+onClickPrint()", "+selChngLayoutStyle()", "+onClickNew()",
        "+isDrawRectOn()", "+isDrawEllipseOn()", "+isDrawArrowOn()", "+onClickRectangleShapeBtn(bool)",
        "+onClickEllipseShapeBtn(bool)", "+onClickArrowShapeBtn(bool)", "+onSelectArrowToolPopup(QAction*)",
        "+onClickDelete()", "+updateButtonStatus()", "+onCopyToClipboard()", "+setCursorStyle()", "+onClickMoveZ()",
        "+onSelMoveZType(QAction*)", "+onDatasetStatusChanged(CHXSDataset*)",
        "+onSequenceStatusChanged(CHXSSequenceDataset*)", "+onClickMultiLineEditText()",
        "+updateAnnotation(Qt::Alignment,QFont&,QColor&)", "+updateLayoutText(QString&)", "+onClickArrow()",
        "#languageChange()"};
    EXPECT_EQ(ownMethods(&CHXSLayoutWindow::staticMetaObject), window);
    const QStringList dialog = {"s:updateAnnotation(Qt::Alignment,QFont&,QColor&)", "s:updateLayoutText(QString&)",
                                "+onClickItalics()", "+onClickBold()", "+onClickUnderline()", "+onClickAlignLeft()",
                                "+onClickAlignCenter()", "+onClickAlignRight()", "+onClickFont()", "+onClickFontColor()",
                                "+onClickOk()", "+onModifyText()", "#languageChange()"};
    EXPECT_EQ(ownMethods(&CHXSEditText::staticMetaObject), dialog);
    EXPECT_EQ(ownMethods(&CHXSLayoutView::staticMetaObject), QStringList{"s:selectionChanged(QGraphicsItem*)"});
    EXPECT_TRUE(ownMethods(&CHXSLayoutManager::staticMetaObject).isEmpty());
    // propertyCount() includes the inherited properties and propertyOffset() counts only those, so
    // equal numbers mean that the window declares none itself.
    EXPECT_EQ(CHXSLayoutWindow::staticMetaObject.propertyCount(), CHXSLayoutWindow::staticMetaObject.propertyOffset());
}

TEST(LayoutMetaObjects, ConnectionsAndCasts_AsWritten)
{
    CHXSLayoutManager oManager;
    CHXSLayoutWindow* pWindow = oManager.getLayoutWindow();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->objectName(), QStringLiteral("CHXSLayoutWindow")) << "the given name is not used";
    EXPECT_EQ(pWindow->windowTitle(), QStringLiteral("Image Layout Window"));
    CHXSEditText* pDialog = pWindow->textEditor();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->objectName(), QStringLiteral("CHXSEditText"));
    // A name other than the class's own is found because moc also compares the names of the
    // further base classes.
    EXPECT_NE(pDialog->qt_metacast("Ui_CHXSEditText"), nullptr);
    EXPECT_EQ(pDialog->parentWidget(), oManager.getLayoutView());
    // The textual connections of the tool, made again, are accepted (the same texts).
    EXPECT_TRUE(QObject::connect(oManager.getLayoutView(), "2selectionChanged(QGraphicsItem *)", pWindow,
                                 "1onLayoutItemSelectionChange(QGraphicsItem *)"));
    EXPECT_TRUE(QObject::connect(pDialog, "2updateAnnotation(Qt::Alignment, QFont&, QColor&)", pWindow,
                                 "1updateAnnotation(Qt::Alignment, QFont&, QColor&)"));
    EXPECT_TRUE(QObject::connect(pDialog, "2updateLayoutText(QString&)", pWindow, "1updateLayoutText(QString&)"));
    EXPECT_TRUE(QObject::connect(pWindow, "2updateToolStatus()", pWindow, "1updateButtonStatus()"));
    int nArrow = 0;
    // The call fails unless the type in Q_RETURN_ARG matches the declared return type, so this
    // also pins the slot to int rather than bool. Starting from 0 makes sure that the -1 came from
    // the slot.
    ASSERT_TRUE(QMetaObject::invokeMethod(pWindow, "isDrawArrowOn", Q_RETURN_ARG(int, nArrow)));
    EXPECT_EQ(nArrow, -1);
    // The dialog's text reaches the annotation box as the user types.
    pDialog->m_pTextEdit->setPlainText(QStringLiteral("typed"));
    // No events are processed between setting the text and this check, so the way from the editor
    // to the box has to consist of direct calls.
    EXPECT_EQ(pWindow->annotationBox()->text(), QStringLiteral("typed"));
}
