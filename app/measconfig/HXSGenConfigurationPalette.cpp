/*
 * Connects the 2D form to the shared column-dialog work and answers its catalogue questions
 * straight from the global gsRoiMeasurements table, keeping no copy. A flag changed through the
 * overrides is therefore at once the table's state. Opening runs through setConfigDilg(), which
 * sets up the list names, fills both list boxes by display position and then finishes the view.
 */
#include "measconfig/HXSGenConfigurationPalette.h"

#include "measconfig/HXSMeasConfigCatalogue.h"

#include <algorithm>

CHXSGenConfigurationPalette::CHXSGenConfigurationPalette(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSColumnConfigDialogBase(pParent, flags)
{
    // setupUi() creates the widgets, so it must run before their pointers are copied into the
    // record that init() binds.
    setupUi(this);
    SForm form = formButtons(static_cast<const Ui::CHXSGenConfigurationPalette&>(*this));
    form.pLists = m_pMeasurementTypesCB;
    form.pName = m_pUserDefListNameTextEdit;
    form.pSelected = m_pSelectListBox;
    form.pAvailable = m_pAvailableListBox;
    init(form);
}

CHXSGenConfigurationPalette::~CHXSGenConfigurationPalette() = default;

void CHXSGenConfigurationPalette::languageChange()
{
    retranslateUi(this);
}

void CHXSGenConfigurationPalette::setRetiredLabelFunction(QString strText)
{
    m_pRetiredLabel->setText(strText);
}

void CHXSGenConfigurationPalette::setSelectedLabelFunction(QString strText)
{
    m_pSelectedLabel->setText(strText);
}

void CHXSGenConfigurationPalette::setSelectionLabelFunction(QString)
{
    // The list of available columns carries no caption, so there is no text to set.
}

void CHXSGenConfigurationPalette::setConfForMeasurments()
{
    // The casts give the braced list one element type, which the loop could not deduce from
    // different widget classes.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pRetireListBox), static_cast<QWidget*>(m_pRetiredLabel),
                             static_cast<QWidget*>(m_pRetireButton), static_cast<QWidget*>(m_pReactivateButton)})
        pWidget->hide();
}

int CHXSGenConfigurationPalette::columnBound() const
{
    // The count in use is 0 after a reset, which leaves the loops over ids empty; the cap keeps
    // ids inside the array.
    return std::min(giMaxMeasurementColums, kMeasCatalogueRows);
}

bool CHXSGenConfigurationPalette::isColumnSelected(int id) const
{
    return gsRoiMeasurements[id].nSelected != 0;
}

void CHXSGenConfigurationPalette::setColumnSelected(int id, bool bSelected)
{
    gsRoiMeasurements[id].nSelected = bSelected ? 1 : 0;
}

QString CHXSGenConfigurationPalette::columnName(int id) const
{
    // A heading such as "Total Flux", line break, "[p/s]" becomes "Total Flux [p/s]", the form in
    // which row texts are matched back to catalogue positions.
    return gsRoiMeasurements[id].strColumnName.simplified();
}

CHXSColumnConfigDialogBase::SRanges CHXSGenConfigurationPalette::ranges() const
{
    // Clearing and the unsaved list start at 2, which leaves out rows 0 and 1, "Image Number" and
    // "ROI" after a reset.
    return {2, 2, kMeasSelectedAtStart};
}

QStringList CHXSGenConfigurationPalette::predefinedNames() const
{
    return {QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)"), QStringLiteral("Efficiency"),
            QStringLiteral("Radiant Efficiency")};
}

void CHXSGenConfigurationPalette::setConfigDilg(QString UserListsfilePath, QString currentUserList, int colCount)
{
    // Must come first: loadSelectedList() picks its branch from the list name then current in the
    // combo box.
    setUpLists(UserListsfilePath, currentUserList);
    loadSelectedList(colCount);
    scrollAndSort();
}

void CHXSGenConfigurationPalette::loadSelectedList(int colCount)
{
    m_pSelectListBox->clear();
    m_pAvailableListBox->clear();
    const int n = columnBound();
    if (kindOf(m_pMeasurementTypesCB->currentText()) == EKind::Predefined) {
        // After the leading positions of the ROI columns shown (2 to 6), by display position.
        int p0 = 2;
        // With columns 3 and 5 selected, p0 ends at 4, so the walk below starts at display
        // position 4.
        for (int id = 2; id <= 6; ++id) {
            if (isColumnSelected(id))
                ++p0;
        }
        for (int p = p0; p <= colCount; ++p) {
            for (int id = kMeasSelectedAtStart; id < n; ++id) {
                if (gsRoiMeasurements[id].nColumnNumber == p)
                    m_pSelectListBox->addItem(columnName(id));
            }
        }
        // Selected columns numbered 0 have no display position yet, so they follow the positioned
        // ones in table order.
        for (int id = kMeasSelectedAtStart; id < n; ++id) {
            if (isColumnSelected(id) && gsRoiMeasurements[id].nColumnNumber == 0)
                m_pSelectListBox->addItem(columnName(id));
        }
        addColumns(m_pAvailableListBox, kMeasSelectedAtStart, false);
        return;
    }
    // Starts at 1 because number 0 means no position; the last loop appends those columns.
    for (int p = 1; p <= colCount; ++p) {
        for (int id = 2; id < n; ++id) {
            if (isColumnSelected(id) && gsRoiMeasurements[id].nColumnNumber == p) {
                m_pSelectListBox->addItem(columnName(id));
                break;
            }
        }
    }
    for (int id = 2; id < n; ++id) {
        if (isColumnSelected(id) && gsRoiMeasurements[id].nColumnNumber == 0)
            m_pSelectListBox->addItem(columnName(id));
        else if (!isColumnSelected(id))
            m_pAvailableListBox->addItem(columnName(id));
    }
}
