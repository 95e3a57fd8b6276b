#pragma once
/// \brief The plate table: a table widget that draws a red rectangle (sample wells) and a blue
/// rectangle (background wells) over its cells, red on top.

#include <QRect>
#include <QTableWidget>

class CHXSTableWidget : public virtual QTableWidget {
    Q_OBJECT
public:
    explicit CHXSTableWidget(QWidget* pParent = nullptr);
    ~CHXSTableWidget() override;

    /// The rectangle between the two corners, in viewport pixels; (-1, -1), (-1, -1) removes it.
    void setSelectionRectRed(QPoint oTopLeft, QPoint oBottomRight);
    void setSelectionRectBlue(QPoint oTopLeft, QPoint oBottomRight);
    QRect selectionRectRed() const { return m_oRedRect; }
    QRect selectionRectBlue() const { return m_oBlueRect; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QRect m_oRedRect;
    QRect m_oBlueRect;
};
