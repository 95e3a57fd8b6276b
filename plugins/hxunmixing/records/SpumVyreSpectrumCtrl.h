#pragma once
/// \brief One spectrum row of the unmixing console: number, selection button, name, colour and pen.
///
/// The row creates and owns its widgets (made with the given parent, deleted by the row itself)
/// and converts between them and an `SSD_SpectrumCtrl`. Its layout is installed on no widget: the
/// console adds it to its own. `UnmixLineEdit` is the name field; it reports its text when it
/// loses the focus.

#include "records/SpectrumRecords.h"

#include <QLineEdit>
#include <QObject>
#include <QString>

#include <vector>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

class UnmixLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UnmixLineEdit(QWidget* pParent);

signals:
    void focusOut(QString strText);

protected:
    void focusOutEvent(QFocusEvent* pEvent) override;
};

class SpumVyreSpectrumCtrl : public QObject
{
    Q_OBJECT
public:
    SpumVyreSpectrumCtrl(QWidget* pParent, bool bWithImport, bool bMultipleSelection);
    ~SpumVyreSpectrumCtrl() override;

    /// Shows the index, name, colour and selection of \a sCtrl (signals of the colour box and the
    /// selection button blocked); keeps its creation number and paint channel.
    void updateControl(SSD_SpectrumCtrl sCtrl);
    /// The state read from the widgets.
    SSD_SpectrumCtrl getCurCtrl() const;
    /// Enables the selection button and the name field when either flag is set.
    void setSpectrumValid(bool bA, bool bB);
    void hideDrawingTools();
    void releaseDrawingTools();

    QHBoxLayout* m_pLayout = nullptr;
    QLabel* m_pIndexLabel = nullptr;
    int m_nCreation = -1;
    int m_nChannel = 0;
    QAbstractButton* m_pSelectButton = nullptr;
    UnmixLineEdit* m_pNameEdit = nullptr;
    QComboBox* m_pColorBox = nullptr;
    QMenu* m_pPenMenu = nullptr;
    QToolButton* m_pDrawTool = nullptr;
    bool m_bMultipleSelection = true;
    std::vector<SpumVyreColor*> m_vColors;
};
