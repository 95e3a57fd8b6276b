#pragma once
/// \brief The "Image Information" palette of the tool palette (`CHXSImageInfoPalette`): graph
/// windows of the active image (histogram, kinetic plot, 3D plot) and its X/Y scale and grid.
///
/// Mirrors the information-tool record (`SImageInfo`) of the active image window on its buttons;
/// the application opens and closes the graph windows, the window draws scale and grid. The
/// palette keeps nothing of its own beyond its buttons' states.

#include "hxcore/dataset/HXSToolInfo.h"

#include <QDialog>

namespace Ui {
class CHXSImageInfoPalette;
}
class QToolButton;

class CHXSImageInfoPalette : public QDialog {
    Q_OBJECT

public:
    CHXSImageInfoPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSImageInfoPalette() override;

    virtual void init();
    /// Shows a record (always true).
    virtual bool setStatus(SImageInfo* pInfo);
    /// Checks or unchecks the three graph buttons; opens and closes nothing.
    void setAllToolButtons(bool bChecked);
    void setKineticPlotBtnState(bool bChecked);
    void set3DPlotBtnState(bool bChecked);
    void setHistBtnState(bool bChecked);

    QToolButton* histogramButton() const;
    QToolButton* kineticPlotButton() const;
    QToolButton* plot3DButton() const;
    QToolButton* drawScaleButton() const;
    QToolButton* drawGridButton() const;

public slots:
    virtual void onClickHistToolBtn();
    virtual void onClickKineticToolBtn();
    virtual void onClick3DPlotButton();
    virtual void onClickDrawScale(bool bChecked);
    virtual void onClickDrawGrid(bool bChecked);

protected slots:
    virtual void languageChange();

protected:
    bool event(QEvent* pEvent) override;

private:
    Ui::CHXSImageInfoPalette* m_pUi;
};
