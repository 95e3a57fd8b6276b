// The fluorescence tomography palette's designer form as it builds the dialog, before the
// palette's own set-up changes any of it: the spacing and margins of its layouts, its spacers,
// the sizes, size and focus policies of its controls, the plot frame, the filled backgrounds and
// the tab widget's colours; and the same form in the palette after its set-up.

#include "palette/CHXSQTOMPalette.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLayout>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>

#include <optional>

namespace {

/// A layout's spacing as "h,v" (a grid's two spacings; a box layout's one spacing twice).
std::string spacingOf(const QLayout* pLayout)
{
    // A grid is asked for its two spacings apart, because QGridLayout::spacing() gives -1 when
    // they differ. The form's "gridLayout" with its "0,3" would otherwise come out as "-1,-1".
    if (const auto* pGrid = qobject_cast<const QGridLayout*>(pLayout))
        return QStringLiteral("%1,%2").arg(pGrid->horizontalSpacing()).arg(pGrid->verticalSpacing()).toStdString();
    // One arg() call fills both places of %1, so a box layout with spacing 6 reads "6,6" and fits
    // the same table column as a grid.
    return QStringLiteral("%1,%1").arg(pLayout->spacing()).toStdString();
}

// The names are compared literally with the sizePolicy rows of kProperties, such as "Ignored
// Preferred", so their spelling has to agree with the table.
std::string policyName(QSizePolicy::Policy e)
{
    switch (e) {
    case QSizePolicy::Fixed: return "Fixed";
    case QSizePolicy::Minimum: return "Minimum";
    case QSizePolicy::Maximum: return "Maximum";
    case QSizePolicy::Preferred: return "Preferred";
    case QSizePolicy::MinimumExpanding: return "MinimumExpanding";
    case QSizePolicy::Expanding: return "Expanding";
    case QSizePolicy::Ignored: return "Ignored";
    }
    // Reached only for a value that is none of the policies above; no row expects "?", so the
    // comparison then fails and shows it.
    return "?";
}

/// The value of a property as text: enumerations by their key, sizes as "w x h", size policies
/// as "horizontal vertical".
std::string shown(const QObject* pObject, const char* pszProperty)
{
    // metaObject() is virtual, so the properties of the control's real class are found even though
    // it comes in as a plain QObject.
    const QMetaObject* pMeta = pObject->metaObject();
    const int nIndex = pMeta->indexOfProperty(pszProperty);
    // A misspelt or vanished property becomes text that no row expects, so it appears as an
    // ordinary mismatch in the caller instead of reading an invalid property.
    if (nIndex < 0)
        return "no such property";
    const QMetaProperty oProperty = pMeta->property(nIndex);
    const QVariant v = oProperty.read(pObject);
    // Tested before the value's own type, so that an enumeration gives its key and not its number.
    // One key is looked up, so a row should name a property that holds a single enumerator, not a
    // combination of flags.
    if (oProperty.isEnumType())
        return oProperty.enumerator().valueToKey(v.toInt());
    // QVariant has no text conversion for QSizePolicy or QSize; toString() would give an empty
    // string for both, hence their own branches.
    if (v.userType() == QMetaType::QSizePolicy) {
        const auto oPolicy = v.value<QSizePolicy>();
        return policyName(oPolicy.horizontalPolicy()) + " " + policyName(oPolicy.verticalPolicy());
    }
    if (v.userType() == QMetaType::QSize)
        return QStringLiteral("%1 x %2").arg(v.toSize().width()).arg(v.toSize().height()).toStdString();
    if (v.userType() == QMetaType::Bool)
        return v.toBool() ? "true" : "false";
    // Numbers and strings end here: a minimumHeight of 25 becomes "25", and a button without text
    // gives "", which is what its row expects.
    return v.toString().toStdString();
}

/// The spacer at \a nIndex of a box layout, or at (row, column) of a grid layout.
QSpacerItem* spacerIn(const QLayout* pLayout, int nRow, int nColumn)
{
    QLayoutItem* pItem = nullptr;
    if (const auto* pGrid = qobject_cast<const QGridLayout*>(pLayout))
        pItem = pGrid->itemAtPosition(nRow, nColumn);
    else
        pItem = pLayout->itemAt(nRow);
    // Null means that nothing stands at the place or that a widget or a nested layout does. The
    // layout keeps ownership of the spacer.
    return pItem ? pItem->spacerItem() : nullptr;
}

/// The controls and properties the form gives, as text.
struct PropertyCase {
    // The object name as set by the form, not a class name; the dialog itself is also found by it.
    const char* object;
    const char* property;
    // Has to be written the way shown() writes it, for example "30 x 23" with blanks around the x.
    const char* value;
};

// Holds for the bare form only. The palette's set-up changes some of it: QTOMTabWidget's
// autoFillBackground is "true" here and false in the palette's test.
const PropertyCase kProperties[] = {
    {"CHXSQTOMPalette", "size", "280 x 514"},
    {"CHXSQTOMPalette", "windowTitle", "CHXSQTOMPalette"},
    {"QTOMTabWidget", "tabPosition", "North"},
    {"QTOMTabWidget", "usesScrollButtons", "false"},
    {"QTOMTabWidget", "autoFillBackground", "true"},
    {"QTOMTabWidget", "currentIndex", "0"},
    {"m_plblTissueType", "sizePolicy", "Ignored Preferred"},
    {"m_plblSourceType", "sizePolicy", "Ignored Preferred"},
    {"m_pSeqWavelengthsLV", "selectionMode", "ExtendedSelection"},
    {"m_pUseSaturationImagesCheckbox", "checked", "true"},
    {"m_QTOMmethod", "minimumHeight", "25"},
    {"m_QTOMmethod", "maximumHeight", "30"},
    {"m_pCheckAlignmentBtn", "minimumHeight", "25"},
    {"m_pCheckAlignmentBtn", "maximumHeight", "30"},
    {"m_pCheckAlignmentBtn", "autoDefault", "false"},
    {"m_pQTOMStartBtn", "minimumHeight", "25"},
    {"m_pQTOMStartBtn", "maximumHeight", "25"},
    {"m_pQTOMStartBtn", "popupMode", "MenuButtonPopup"},
    {"m_pTissuePropsCB", "focusPolicy", "TabFocus"},
    {"m_pRefractiveIndexTxt", "mouseTracking", "true"},
    {"m_pSourceModelCB", "focusPolicy", "TabFocus"},
    {"m_pPlotCB", "focusPolicy", "StrongFocus"},
    {"m_pPlotCB", "editable", "false"},
    {"m_pPlotCB", "currentIndex", "0"},
    {"m_pPlotCB", "currentText", "Tissue Properties"},
    {"m_pWPQuantResultCB", "currentText", "None"},
    {"m_pWPQuantResultPB", "enabled", "false"},
    {"m_pWPQuantResultPB", "maximumSize", "30 x 23"},
    {"m_pWPQuantResultPB", "text", ""},
    {"m_pPlotDisplayFrame", "frameShape", "NoFrame"},
    {"m_pPlotDisplayFrame", "frameShadow", "Plain"},
    {"m_pPlotDisplayFrame", "autoFillBackground", "true"},
    {"m_pPlotDisplayFrame", "minimumHeight", "160"},
    {"m_pPlotDisplayFrame", "sizePolicy", "Expanding Expanding"},
    {"m_pBTOMResultsLbl", "autoFillBackground", "true"},
    {"m_pBTOMResultsLbl", "maximumWidth", "220"},
    {"m_pQTOMResultsLV", "allColumnsShowFocus", "true"},
    {"groupBox2", "title", "Save Results"},
    {"groupBox2", "autoFillBackground", "true"},
    {"m_pSavedResultsCB", "editable", "true"},
    {"m_pSavedResultsCB", "insertPolicy", "NoInsert"},
    {"m_pSavedResultsCB", "duplicatesEnabled", "false"},
    {"m_pDeleteResultsBtn", "autoDefault", "false"},
    {"m_pLoadResultsBtn", "autoDefault", "false"},
    {"m_pSaveResultsBtn", "autoDefault", "false"},
};

/// Every layout of the form: its spacing ("h,v") and, where the form gives them, its margins.
struct LayoutCase {
    const char* name;
    const char* spacing;
    // One number for all four sides. Left empty, the margins are not checked at all, which differs
    // from 0, which demands that every side be zero.
    std::optional<int> margins;
};

// Both tests walk this table, so a spacing changed in the form has to be changed here once, while
// a spacing changed by the palette's set-up fails the second test only.
const LayoutCase kLayouts[] = {
    {"gridLayout_8", "6,6", 0},      {"verticalLayout_5", "6,6", {}}, {"verticalLayout", "6,6", {}},
    {"gridLayout_5", "6,6", 0},      {"m_setttingLayout", "2,2", {}}, {"gridLayout_2", "0,0", 0},
    {"verticalLayout_4", "0,0", {}}, {"hboxLayout", "6,6", {}},       {"horizontalLayout", "6,6", {}},
    {"hboxLayout1", "6,6", 2},       {"gridLayout_3", "2,2", 2},      {"gridLayout", "0,3", {}},
    {"hboxLayout2", "0,0", {}},      {"gridLayout1", "0,0", {}},      {"_9", "0,0", {}},
    {"gridLayout2", "6,6", {}},      {"verticalLayout_2", "1,1", {}}, {"horizontalLayout_2", "6,6", {}},
    {"horizontalLayout_3", "6,6", {}}, {"gridLayout3", "0,0", 0},     {"gridLayout4", "0,0", {}},
    {"gridLayout5", "0,0", {}},      {"hboxLayout3", "3,3", {}},      {"gridLayout6", "2,2", 3},
    {"hboxLayout4", "3,3", {}},      {"hboxLayout5", "2,2", {}},
};

/// The three spacers: where they stand (box index, or grid row and column), their size and the
/// direction they grow in.
struct SpacerCase {
    const char* layout;
    // For a box layout this is the item index and the column is ignored; such rows give 0 for it.
    int row;
    int column;
    QSize size;
    Qt::Orientation grows;
};

// Each layout named here is also in kLayouts, and the palette's test relies on that.
const SpacerCase kSpacers[] = {
    {"horizontalLayout_2", 1, 0, QSize(40, 20), Qt::Horizontal},
    {"gridLayout_3", 5, 1, QSize(20, 5), Qt::Vertical},
    {"hboxLayout3", 1, 0, QSize(1, 20), Qt::Horizontal},
};

void expectTabColours(const QTabWidget* pTabs)
{
    const QPalette& oPalette = pTabs->palette();
    const QColor white(255, 255, 255);
    const QColor grey(244, 244, 244);
    // The disabled group stays out of the loop because its Base is grey like its Window, not
    // white.
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(oPalette.color(eGroup, QPalette::Base), white) << eGroup;
        EXPECT_EQ(oPalette.color(eGroup, QPalette::Window), grey) << eGroup;
    }
    EXPECT_EQ(oPalette.color(QPalette::Disabled, QPalette::Base), grey);
    EXPECT_EQ(oPalette.color(QPalette::Disabled, QPalette::Window), grey);
}

} // namespace

TEST(QTOMPaletteForm, Form_LayoutsSpacersSizesPoliciesAndBackgrounds)
{
    // A plain dialog, so that nothing but setupUi() has touched the controls. It owns them; the
    // form object only points to them.
    QDialog oDialog;
    Ui_CHXSQTOMPalette oForm;
    oForm.setupUi(&oDialog);

    for (const PropertyCase& c : kProperties) {
        // All rows fail at the same source line, so the trace, such as "m_pPlotCB.editable", tells
        // which one it was.
        SCOPED_TRACE(std::string(c.object) + "." + c.property);
        // findChild() searches descendants only, so the rows about the dialog itself need this
        // comparison first.
        const QObject* pObject = oDialog.objectName() == QLatin1String(c.object)
                                     ? static_cast<QObject*>(&oDialog)
                                     : oDialog.findChild<QObject*>(QString::fromLatin1(c.object));
        // Ends the test at once, since shown() dereferences the object.
        ASSERT_NE(pObject, nullptr);
        EXPECT_EQ(shown(pObject, c.property), c.value);
    }
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const auto* pLayout = oDialog.findChild<QLayout*>(QString::fromLatin1(c.name));
        ASSERT_NE(pLayout, nullptr);
        EXPECT_EQ(spacingOf(pLayout), c.spacing);
        if (c.margins) {
            EXPECT_EQ(pLayout->contentsMargins(), QMargins(*c.margins, *c.margins, *c.margins, *c.margins));
        }
    }
    for (const SpacerCase& c : kSpacers) {
        SCOPED_TRACE(c.layout);
        const auto* pLayout = oDialog.findChild<QLayout*>(QString::fromLatin1(c.layout));
        ASSERT_NE(pLayout, nullptr);
        QSpacerItem* pSpacer = spacerIn(pLayout, c.row, c.column);
        ASSERT_NE(pSpacer, nullptr);
        EXPECT_EQ(pSpacer->sizeHint(), c.size);
        // The directions must match exactly: a spacer that grows both ways fails as well as one
        // that does not grow.
        EXPECT_EQ(pSpacer->expandingDirections(), Qt::Orientations(c.grows));
    }
    // The spacers stand between the controls the form puts around them.
    EXPECT_EQ(oForm.horizontalLayout_2->itemAt(0)->widget(), oForm.label);
    // Index 1 between these two is the spacer listed in kSpacers.
    EXPECT_EQ(oForm.hboxLayout3->itemAt(0)->widget(), oForm.m_pPhotonDensityMapsBtn);
    EXPECT_EQ(oForm.hboxLayout3->itemAt(2)->widget(), oForm.m_pExportResultsBtn);

    expectTabColours(oForm.QTOMTabWidget);
    // isHidden() and not isVisible(): the dialog is never shown, so every control is invisible,
    // but only one hidden explicitly counts as hidden.
    EXPECT_TRUE(oForm.m_pUseSaturationImagesCheckbox->isHidden());
    // Checked first because two empty images compare equal, and the comparison below would then
    // pass without any icon.
    ASSERT_FALSE(oForm.m_pWPQuantResultPB->icon().isNull());
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    EXPECT_EQ(oForm.m_pWPQuantResultPB->icon().pixmap(16, 16).toImage(),
              QIcon(QStringLiteral(":/images/Result_table.xpm")).pixmap(16, 16).toImage());
}

// The palette's set-up changes the form only where it says so (the tab widget's filled
// background goes); the layouts, spacers, sizes and colours of the form stay.
TEST(QTOMPaletteForm, Palette_KeepsTheFormsLayoutsSpacersAndColours)
{
    CHXSQTOMPalette oPalette(nullptr, nullptr, false, Qt::WindowFlags());
    EXPECT_FALSE(oPalette.QTOMTabWidget->autoFillBackground());
    EXPECT_FALSE(oPalette.QTOMTabWidget->usesScrollButtons());
    expectTabColours(oPalette.QTOMTabWidget);
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const auto* pLayout = oPalette.findChild<QLayout*>(QString::fromLatin1(c.name));
        ASSERT_NE(pLayout, nullptr);
        EXPECT_EQ(spacingOf(pLayout), c.spacing);
        if (c.margins) {
            EXPECT_EQ(pLayout->contentsMargins(), QMargins(*c.margins, *c.margins, *c.margins, *c.margins));
        }
    }
    for (const SpacerCase& c : kSpacers) {
        SCOPED_TRACE(c.layout);
        // The layout is passed on without a null check: its name is in kLayouts too, and the loop
        // above has ended the test if it was missing.
        EXPECT_NE(spacerIn(oPalette.findChild<QLayout*>(QString::fromLatin1(c.layout)), c.row, c.column), nullptr);
    }
    // kProperties is not walked here, so these expectations repeat some of its values; a change to
    // one of them in the form concerns both places.
    EXPECT_EQ(oPalette.m_pPlotDisplayFrame->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(oPalette.m_pPlotDisplayFrame->autoFillBackground());
    EXPECT_TRUE(oPalette.m_pBTOMResultsLbl->autoFillBackground());
    EXPECT_TRUE(oPalette.groupBox2->autoFillBackground());
    EXPECT_EQ(oPalette.m_pQTOMStartBtn->minimumHeight(), 25);
    EXPECT_EQ(oPalette.m_pQTOMStartBtn->maximumHeight(), 25);
    EXPECT_EQ(oPalette.m_QTOMmethod->maximumHeight(), 30);
    EXPECT_EQ(oPalette.m_pTissuePropsCB->focusPolicy(), Qt::TabFocus);
}
