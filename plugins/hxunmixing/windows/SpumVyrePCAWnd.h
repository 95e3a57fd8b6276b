#pragma once
/// \brief The window of a PCA run: cumulative explained variance by number of components and the
/// suggested number (the smallest that explains at least 99 %).

#include "numerics/VtntTypes.h"

#include "ui_SpumVyrePCAWnd.h"

#include <QDialog>

/// The cumulative explained variance in percent of latent values (divided by their sum); the
/// input unchanged when it is empty or its largest value is not positive.
VTNT::Vector<double> cumulativeVariance(const VTNT::Vector<double>& vLatent);
/// The first position whose cumulative percentage reaches 99; -1 when none does.
int suggestedComponentIndex(const VTNT::Vector<double>& vPercent);

class SpumVyrePCAWnd : public QDialog, public Ui::SpumVyrePCAWnd
{
    Q_OBJECT
public:
    SpumVyrePCAWnd(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = true,
                   Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~SpumVyrePCAWnd() override;

    virtual void init();
    /// Fills the labels and the table; \a vVariance holds the cumulative percentages afterwards.
    void setVariance(VTNT::Vector<double>& vVariance);
};
