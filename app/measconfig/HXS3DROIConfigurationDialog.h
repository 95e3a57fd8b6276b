#pragma once
/// \brief The "Configure 3D ROI Measurements" dialog: choosing, ordering, naming, saving and
/// deleting the user's column lists of the 3D ROI measurements table, for one kind of 3D data.
///
/// Modal; the ROI Measurements window creates it with delete-on-close from its 3D tab, hands it
/// the list file of the data type shown and follows every change through the signals. The list
/// work is the shared column-dialog work over the 3D column table of the data type (24 columns for
/// volumetric data, 30 for source voxels); until a data type arrives with a list file the dialog
/// has no table and its list operations change nothing. Adds and removes are announced by
/// columnSelectionChanged, moves by columnPositionChanged.
///
/// GUI thread only.

#include "measconfig/HXSColumnConfigDialogBase.h"
#include "measconfig/HXSMeasConfigCatalogue.h"

#include "ui_HXS3DROIConfigurationDialog.h"

#include <QString>

class CHXS3DROIConfigurationDialog : public CHXSColumnConfigDialogBase, public Ui_CHXS3DROIConfigurationDialog {
    Q_OBJECT

public:
    CHXS3DROIConfigurationDialog(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXS3DROIConfigurationDialog() override;

    DATA_TYPE dataType() const { return m_eDataType; }

signals:
    void columnPositionChanged(QString strColumnList);
    void columnSelectionChanged(QString strColumnList);

public slots:
    virtual void setConfigDilg(QString UserListsfilePath, QString currentUserList, int colCount, DATA_TYPE eDataType);
    void closeEvent(QCloseEvent* e) override;
    void loadSelectedList(int colCount) override;

protected slots:
    virtual void languageChange();

protected:
    bool hasCatalogue() const override;
    int columnBound() const override;
    bool isColumnSelected(int id) const override;
    void setColumnSelected(int id, bool bSelected) override;
    QString columnName(int id) const override;
    SRanges ranges() const override;
    QStringList predefinedNames() const override;
    QStringList reservedNames() const override;
    QString storedNameForLookup(const QString& strStored, EKind eKind) const override;
    bool isShownAsAnother(const QString& strName) const override;
    QString shownListName(const QString& strStored) const override;
    void announceColumns(bool bMoved) override;
    bool rebuildsAfterDoubleClickRemove() const override { return false; }

private:
    sColumnInfo* table() const;

    DATA_TYPE m_eDataType = DATA_TYPE_NONE;
};
