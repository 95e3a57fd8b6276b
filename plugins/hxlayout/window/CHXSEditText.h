#pragma once
/// \brief The multi-line text annotation dialog of the image layout window: the text with bold,
/// italic, underline, one of three alignments, a font and a colour, all applied to the whole text.
/// It mirrors the plain text back while the user types and hands alignment, font and colour over
/// on OK.

#include "ui_CHXSEditText.h"

#include <QDialog>

class CHXSEditText : public QDialog, public Ui_CHXSEditText {
    Q_OBJECT

public:
    CHXSEditText(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSEditText() override;

    virtual void init();
    virtual QString getText();
    /// Loads the text and applies alignment, font and colour to all of it.
    virtual void setText(QString strText, Qt::Alignment alignment, QFont& oFont, QColor& oColor);

signals:
    void updateAnnotation(Qt::Alignment textFlags, QFont& oFont, QColor& oColor);
    void updateLayoutText(QString& strText);

public slots:
    virtual void onClickItalics();
    virtual void onClickBold();
    virtual void onClickUnderline();
    virtual void onClickAlignLeft();
    virtual void onClickAlignCenter();
    virtual void onClickAlignRight();
    virtual void onClickFont();
    virtual void onClickFontColor();
    virtual void onClickOk();
    virtual void onModifyText();

protected slots:
    virtual void languageChange();

private:
    void selectAll();
    void setAlignment(Qt::Alignment alignment);

    QString m_strText;
};
