#pragma once
/// \brief The "Configure Measurements" dialog: choosing, ordering, naming, saving and deleting the
/// user's column lists of the 2D ROI measurement tables.
///
/// Modal; the ROI Measurements window creates it with delete-on-close, hands it the user's list
/// file and the list shown, and follows every change through the signals. The list work is the
/// shared column-dialog work over the 2D column catalogue (positions up to the catalogue count in
/// use); this class adds the form, the retired-items widgets and the 2D way of filling the lists
/// from the catalogue's display positions.
///
/// GUI thread only.

#include "measconfig/HXSColumnConfigDialogBase.h"

#include "ui_HXSGenConfigurationPalette.h"

#include <QString>

class CHXSGenConfigurationPalette : public CHXSColumnConfigDialogBase, public Ui::CHXSGenConfigurationPalette {
    Q_OBJECT

public:
    CHXSGenConfigurationPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSGenConfigurationPalette() override;

    virtual void setRetiredLabelFunction(QString strText);
    virtual void setSelectedLabelFunction(QString strText);
    virtual void setSelectionLabelFunction(QString strText);

public slots:
    virtual void setConfForMeasurments();
    virtual void setConfigDilg(QString UserListsfilePath, QString currentUserList, int colCount);
    void loadSelectedList(int colCount) override;

protected slots:
    virtual void languageChange();

protected:
    int columnBound() const override;
    bool isColumnSelected(int id) const override;
    void setColumnSelected(int id, bool bSelected) override;
    QString columnName(int id) const override;
    SRanges ranges() const override;
    QStringList predefinedNames() const override;
};
