// The "Auto Unmix" wizard: the component count and its warnings, the drawn and the photograph
// masks, the imaging modes, the radionuclide controls, and the engine's Automatic method set up
// through the wizard's own controls on a generated sequence (Finish, Cancel and PCA).

#include "UnmixingFixture.h"

#include "windows/SpUnmixWizardPage.h"
#include "windows/SpUnmixWizardWnd.h"

#include "hxcore/dialogs/HXSPhotoMask.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace hxunmixtest;

namespace {

// Counts the non-zero pixels, so a mask that stores 1 and one that stores 255 give the same
// number. The conversion to bytes happens on a local copy; the caller's image keeps its type.
long onesIn(const CILImage& oMask)
{
    CILImage oBytes(oMask);
    oBytes.ChangeType(HXS_DT_UINT8);
    const auto* p = static_cast<const unsigned char*>(oBytes.get_data());
    long n = 0;
    for (long i = 0; i < static_cast<long>(oBytes.getWidth()) * oBytes.getHeight(); ++i)
        n += p[i] ? 1 : 0;
    return n;
}

/// A byte mask of \a nSide² with \a nOnes pixels set.
CILImage maskWith(long nSide, long nOnes)
{
    CILImage oMask;
    oMask.InitWithType(HXS_DT_UINT8, nSide, nSide);
    auto* p = static_cast<unsigned char*>(oMask.get_data());
    for (long i = 0; i < nSide * nSide; ++i)
        p[i] = i < nOnes ? 1 : 0;
    return oMask;
}

// The corners are stored as given, without sorting, so a test can pass them in either order or
// pass a 0 for a box that was not drawn.
tag_hxscord corners(double x1, double y1, double x2, double y2)
{
    tag_hxscord r;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    return r;
}

/// The wizard with its data points and the given boxes and probe rows.
struct WizardSetup {
    int nPoints;
    bool bTissue;
    bool bFood;
    int nRows;
};

// Brings a fresh wizard to a known state. The data point count goes in before the imaging mode is
// set, because setting the mode writes the count into the texts. Rows the wizard already has are
// removed first, so nRows is the exact number of probe rows afterwards.
void prepare(SpUnmixWizardWnd& oWizard, const WizardSetup& s)
{
    oWizard.m_nDataPointCount = s.nPoints;
    oWizard.setImagingMode(1);
    oWizard.m_pTissueAFCB->setChecked(s.bTissue);
    oWizard.m_pFoodAFCB->setChecked(s.bFood);
    // The removal slot works on the selected row, hence the selection on each pass. The loop ends
    // only because each call takes one row away.
    while (oWizard.m_pProbeTable->rowCount() > 0) {
        oWizard.m_pProbeTable->selectRow(0);
        QMetaObject::invokeMethod(&oWizard, "onRemoveProbe");
    }
    // Each row is added with an empty name; for the count a row matters, not what it is called.
    for (int i = 0; i < s.nRows; ++i)
        QMetaObject::invokeMethod(&oWizard, "onAddProbe", Q_ARG(QString, QString()));
}

// Everything but the name stays at the generator's defaults, so the tests that open a sequence
// share one setup. The engine tests below rely on it giving 20 wavelength pairs and a mouse as the
// subject.
hxacqgen::SpectralSpec spec3()
{
    hxacqgen::SpectralSpec oSpec;
    oSpec.strName = QStringLiteral("Spec3");
    return oSpec;
}

} // namespace

TEST(UnmixingWizard, ComponentCount_WarningsAddButtonAndCompleteness)
{
    struct Case {
        WizardSetup oSetup;
        const char* pszCount;
        const char* pszWarning;
        bool bAddEnabled;
        bool bComplete;
    };
    // The count is the number of probe rows plus the ticked boxes: 4 rows and both boxes give 6.
    // The upper limit is the smaller of 6 and the number of data points, so 2 points with 2 rows
    // and one box give 3 against a limit of 2. The add button is enabled while the count is below
    // that limit, and the page is complete when the count lies from 2 up to it.
    const Case lstCases[] = {
        {{8, true, true, 4}, "6", "", false, true},
        {{8, true, true, 5}, "7", "Please select 2-6 components to unmix!", false, false},
        {{8, true, false, 1}, "2", "", true, true},
        {{8, false, false, 1}, "1", "Please select 2-6 components to unmix!", true, false},
        {{2, true, false, 2}, "3", "Please select 2 components to unmix!", false, false},
        {{2, true, false, 1}, "2", "", false, true},
        {{1, true, false, 1}, "2", "Please select 2-1 components to unmix!", false, false},
        {{1, false, false, 1}, "1", "Please select 2-1 components to unmix!", false, false},
    };
    for (const Case& c : lstCases) {
        SCOPED_TRACE(testing::Message() << c.oSetup.nPoints << " points, " << c.oSetup.nRows << " rows, tissue "
                                        << c.oSetup.bTissue << ", food " << c.oSetup.bFood);
        SpUnmixWizardWnd oWizard(nullptr, nullptr);
        // Twelve set pixels are enough for a valid mask, so completeness in this table depends on
        // the component count alone.
        oWizard.setMask(maskWith(16, 12));
        prepare(oWizard, c.oSetup);
        EXPECT_EQ(oWizard.m_pNCompLabel->text(), QLatin1String(c.pszCount));
        EXPECT_EQ(oWizard.m_pWarningLabel->text(), QLatin1String(c.pszWarning));
        EXPECT_EQ(oWizard.m_pAddProbeTB->isEnabled(), c.bAddEnabled);
        EXPECT_EQ(oWizard.m_pMaskProbePage->isComplete(), c.bComplete);
        EXPECT_TRUE(oWizard.validateCurrentPage()) << "finishing is never refused by the page";
        // The expected count is a single digit in every case, which is what lets its first
        // character stand for the number of entries. The ticked background boxes are entries of
        // the probe info too, not just the table rows.
        EXPECT_EQ(oWizard.getProbeInfo().size(), c.pszCount[0] - '0');
    }
    // The free rule alone, at the edges.
    EXPECT_EQ(hxunmix::componentCountWarning(6, 8), QString());
    EXPECT_EQ(hxunmix::componentCountWarning(7, 8), QStringLiteral("Please select 2-6 components to unmix!"));
    EXPECT_EQ(hxunmix::componentCountWarning(3, 3), QString());
    EXPECT_EQ(hxunmix::componentCountWarning(1, 3), QStringLiteral("Please select 2-3 components to unmix!"));
}

TEST(UnmixingWizard, Completeness_NeedsTenMaskPixels_StoredWithoutAnnouncing)
{
    SpUnmixWizardWnd oWizard(nullptr, nullptr);
    prepare(oWizard, {8, true, false, 1});
    // The spy is attached after the setup, so it counts only what the setMask calls below cause.
    // Two components from 8 points are a valid choice, which leaves the mask as the one thing that
    // decides completeness.
    QSignalSpy oChanged(oWizard.m_pMaskProbePage, &QWizardPage::completeChanged);
    EXPECT_EQ(oWizard.getMask(), nullptr) << "no mask before the first update";
    EXPECT_FALSE(oWizard.m_pMaskProbePage->isComplete());
    // View and image have the same size, so nothing is scaled. Both bounds are left out: 10 to 14
    // covers 11, 12 and 13, which makes 3 x 3 = 9 pixels, just under the minimum. One more row in
    // the next box makes 3 x 4 = 12, which is enough.
    oWizard.setMask(hxunmix::drawnMask(corners(10, 10, 14, 14), 32, 32, 32, 32, false));
    ASSERT_NE(oWizard.getMask(), nullptr) << "an invalid mask is still handed out";
    EXPECT_EQ(onesIn(*oWizard.getMask()), 9);
    EXPECT_FALSE(oWizard.isMaskValid());
    EXPECT_FALSE(oWizard.m_pMaskProbePage->isComplete());
    oWizard.setMask(hxunmix::drawnMask(corners(10, 10, 14, 15), 32, 32, 32, 32, false));
    EXPECT_EQ(onesIn(*oWizard.getMask()), 12);
    EXPECT_TRUE(oWizard.m_pMaskProbePage->isComplete());
    // An empty image takes the mask away again: the getter goes back to null, whereas a mask that
    // is merely too small is still returned.
    oWizard.setMask(CILImage());
    EXPECT_EQ(oWizard.getMask(), nullptr);
    EXPECT_FALSE(oWizard.m_pMaskProbePage->isComplete());
    EXPECT_EQ(oChanged.count(), 0) << "the flag is stored, no change is announced";
}

TEST(UnmixingWizard, DrawnMask_BoxBoundsExclusiveScaledAndFromTheBottom)
{
    struct Case {
        tag_hxscord oCrop;
        long nView;
        long nSide;
        bool bEllipse;
        long nOnes;
    };
    // The fourth case scales a 64-pixel view down to a 32-pixel image: 20 to 28 becomes 10 to 14
    // and 20 to 30 becomes 10 to 15, so with the bounds left out 3 x 4 pixels remain. A corner
    // coordinate of 0 means that no box exists, even when the other coordinates would span one.
    const Case lstCases[] = {
        {corners(10, 10, 14, 14), 32, 32, false, 9},
        {corners(10, 10, 14, 15), 32, 32, false, 12},
        {corners(14, 15, 10, 10), 32, 32, false, 12}, // corners in either order
        {corners(20, 20, 28, 30), 64, 32, false, 3 * 4}, // half-size photograph: 4 x 5 box
        {corners(0, 10, 0, 14), 32, 32, false, 0},    // x2 of 0: no box
        {corners(10, 0, 14, 14), 32, 32, false, 0},   // y1 of 0: no box
        {corners(10, 10, 10, 20), 32, 32, false, 0},  // equal x: no width
        {corners(1, 1, 31, 31), 32, 32, true, 0},     // counted below
    };
    for (const Case& c : lstCases) {
        SCOPED_TRACE(testing::Message() << c.oCrop.x1 << "," << c.oCrop.y1 << " " << c.oCrop.x2 << "," << c.oCrop.y2);
        const CILImage oMask = hxunmix::drawnMask(c.oCrop, c.nView, c.nView, c.nSide, c.nSide, c.bEllipse);
        // The size is checked for the cases without a box as well: they give a mask of the full
        // image size with no pixel set, not an empty image.
        ASSERT_EQ(oMask.getWidth(), c.nSide);
        ASSERT_EQ(oMask.getHeight(), c.nSide);
        if (!c.bEllipse) {
            EXPECT_EQ(onesIn(oMask), c.nOnes);
        }
    }
    // The box counts from the bottom edge: a box low in the view is set in the image's last rows.
    const CILImage oLow = hxunmix::drawnMask(corners(2, 1, 10, 5), 32, 32, 32, 32, false);
    const auto* p = static_cast<const unsigned char*>(oLow.get_data());
    // The index is row * width + column. The box spans 1 to 5 counted from the bottom, so row 29
    // of 32 lies inside it, while row 2, its mirror image, must stay clear. A missing vertical
    // flip would swap the two results.
    EXPECT_EQ(p[29 * 32 + 5], 1);
    EXPECT_EQ(p[2 * 32 + 5], 0);
    // The ellipse inscribed in a 30 × 30 box: about π/4 of the box (a little more, as the box's
    // own bounds are left out), and not its corners.
    const CILImage oEllipse = hxunmix::drawnMask(corners(1, 1, 31, 31), 32, 32, 32, 32, true);
    const CILImage oBox = hxunmix::drawnMask(corners(1, 1, 31, 31), 32, 32, 32, 32, false);
    // The box keeps 29 x 29 = 841 pixels, while a circle of radius 15 has an area of about 707.
    // That gives roughly 0.84 against 0.785 for π/4, a difference the tolerance of 0.08 allows
    // for.
    const double dRatio = static_cast<double>(onesIn(oEllipse)) / onesIn(oBox);
    EXPECT_NEAR(dRatio, M_PI / 4.0, 0.08);
    const auto* e = static_cast<const unsigned char*>(oEllipse.get_data());
    EXPECT_EQ(e[2 * 32 + 2], 0);
    EXPECT_EQ(e[16 * 32 + 16], 1);
}

TEST(UnmixingWizard, ImagingModes_BackgroundBoxesProbeListsAndTexts)
{
    OpenedSpectral oData(spec3());
    SpUnmixWizardWnd oWizard(nullptr, nullptr);
    oWizard.m_nDataPointCount = 6;
    struct Case {
        int nMode;
        const char* pszFirstBox;
        bool bFoodShown;
        bool bBackgroundShown;
        const char* pszGroup;
        const char* pszCount;
        bool bSpumTip;
    };
    const Case lstCases[] = {
        {0, "Tissue Autobioluminescence", false, true, "Probe Information", "6 wavelength pairs selected", true},
        {1, "Tissue Autofluorescence", true, true, "Probe Information", "6 wavelength pairs selected", true},
        {2, "Tissue Autofluorescence", true, true, "Probe Information", "6 wavelength pairs selected", true},
        {3, "Background", false, false, "Kinectics Information", "6 time points selected", false},
    };
    // A widget reports itself visible only when its window is shown, so without this the
    // visibility checks in the loop would fail for every control that is expected to be there.
    oWizard.show();
    for (const Case& c : lstCases) {
        SCOPED_TRACE(c.nMode);
        oWizard.setImagingMode(c.nMode);
        EXPECT_EQ(oWizard.getImagingMode(), c.nMode);
        EXPECT_EQ(oWizard.m_pTissueAFCB->text(), QLatin1String(c.pszFirstBox));
        EXPECT_EQ(oWizard.m_pFoodAFCB->isVisible(), c.bFoodShown);
        EXPECT_EQ(oWizard.m_pBKGGB->isVisible(), c.bBackgroundShown);
        EXPECT_EQ(oWizard.m_pProbeInfoGB->title(), QLatin1String(c.pszGroup));
        EXPECT_EQ(oWizard.m_pDataPointInfo->text(), QLatin1String(c.pszCount));
        EXPECT_EQ(oWizard.m_pSPUMTip->isVisible(), c.bSpumTip);
        EXPECT_EQ(oWizard.m_pVYRETip->isVisible(), !c.bSpumTip);
        const QStringList lstProbes = oWizard.probeList();
        ASSERT_FALSE(lstProbes.isEmpty());
        EXPECT_EQ(lstProbes.first(), QStringLiteral("Unknown"));
        EXPECT_EQ(lstProbes.count(QStringLiteral("Unknown")), 1);
        // "Unknown" stays at the top, outside the alphabetical order. Starting at 2 makes the
        // first comparison the one between entries 1 and 2, so the sorting is checked for the real
        // probe names alone.
        for (int i = 2; i < lstProbes.size(); ++i)
            EXPECT_LE(lstProbes.at(i - 1).compare(lstProbes.at(i), Qt::CaseInsensitive), 0);
    }
    // Fluorescent probes are the library's names without their "Em"/"Ex" ending, once each.
    oWizard.setImagingMode(1);
    EXPECT_TRUE(oWizard.probeList().contains(QStringLiteral("ICG")));
    EXPECT_EQ(oWizard.probeList().count(QStringLiteral("Cy5")), 1);
    // The first box reads "TissueAF" in every mode; a mode outside the table only is stored.
    oWizard.setImagingMode(0);
    oWizard.m_pTissueAFCB->setChecked(true);
    EXPECT_EQ(oWizard.getProbeInfo().first().strName, QStringLiteral("TissueAF"));
    // The getter returns the 7, but the controls keep the texts of mode 0, the last mode that has
    // a row in the table.
    oWizard.setImagingMode(7);
    EXPECT_EQ(oWizard.getImagingMode(), 7);
    EXPECT_EQ(oWizard.m_pTissueAFCB->text(), QStringLiteral("Tissue Autobioluminescence"));
    // The subject: a known later entry is chosen, an unknown name changes nothing.
    oWizard.setSubjectType(QStringLiteral("Well Plate"));
    EXPECT_EQ(oWizard.getSubjectType(), QStringLiteral("Well Plate"));
    oWizard.setSubjectType(QStringLiteral("Rat"));
    EXPECT_EQ(oWizard.getSubjectType(), QStringLiteral("Well Plate"));
}

TEST(UnmixingWizard, Radionuclide_IsotopeHalfLifeAndDecayCorrection)
{
    OpenedSpectral oData(spec3());
    SpUnmixWizardWnd oWizard(nullptr, nullptr);
    QComboBox* pIsotopes = oWizard.m_pCherenkovIsotopeCombobox;
    ASSERT_GT(pIsotopes->count(), 1);
    EXPECT_EQ(pIsotopes->itemText(0), QStringLiteral("Undefined"));
    const int nF18 = pIsotopes->findText(QStringLiteral("F-18"));
    ASSERT_GT(nF18, 0);
    // A library isotope fills the half-life field (minutes, six digits), locks it and switches the
    // decay correction off.
    oWizard.m_pCherenkovHalfLifeEditBox->setText(QStringLiteral("20"));
    oWizard.m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
    ASSERT_TRUE(oWizard.m_bDecayCorrectionApplied);
    pIsotopes->setCurrentIndex(nF18);
    EXPECT_EQ(oWizard.m_pCherenkovHalfLifeEditBox->text(), QStringLiteral("109.77"));
    EXPECT_FALSE(oWizard.m_pCherenkovHalfLifeEditBox->isEnabled());
    EXPECT_FALSE(oWizard.m_pApplyCherenkovDecayCorrectionCkb->isChecked());
    EXPECT_FALSE(oWizard.m_bDecayCorrectionApplied);
    EXPECT_EQ(oWizard.getUserSelectedIsotope(), QStringLiteral("F-18"));
    // Ticking the box is what turns the field into the stored half-life: 109.77 minutes x 60 =
    // 6586.2 seconds.
    oWizard.m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
    EXPECT_TRUE(oWizard.m_bDecayCorrectionApplied);
    EXPECT_NEAR(oWizard.m_dHalfLifeSeconds, 6586.2, 1e-9);
    // "Undefined" opens the field; an empty or zero half-life leaves the box unchecked and the
    // stored values as they were.
    pIsotopes->setCurrentIndex(0);
    EXPECT_TRUE(oWizard.m_pCherenkovHalfLifeEditBox->isEnabled());
    oWizard.m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
    // The last accepted half-life. A refused text must not touch it, so the same value is expected
    // after both passes of the loop.
    const double dBefore = oWizard.m_dHalfLifeSeconds;
    for (const char* pszText : {"", "0"}) {
        SCOPED_TRACE(pszText);
        oWizard.m_pCherenkovHalfLifeEditBox->setText(QLatin1String(pszText));
        EXPECT_FALSE(oWizard.m_bDecayCorrectionApplied) << "a typed half-life switches the correction off";
        oWizard.m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
        EXPECT_FALSE(oWizard.m_pApplyCherenkovDecayCorrectionCkb->isChecked());
        EXPECT_FALSE(oWizard.m_bDecayCorrectionApplied);
        EXPECT_DOUBLE_EQ(oWizard.m_dHalfLifeSeconds, dBefore);
    }
    oWizard.m_pCherenkovHalfLifeEditBox->setText(QStringLiteral("2.5"));
    oWizard.m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
    EXPECT_TRUE(oWizard.m_bDecayCorrectionApplied);
    EXPECT_DOUBLE_EQ(oWizard.m_dHalfLifeSeconds, 150.0);
    // This wizard is never shown, so isVisible would be false for any control. isVisibleTo asks
    // whether the group would appear if the wizard were shown, which is the real question here.
    EXPECT_FALSE(oWizard.m_pCherenkovGroupBox->isVisibleTo(&oWizard)) << "no radionuclide data: the group is hidden";
}

TEST(UnmixingWizard, Radionuclide_HalfLifeTypedUnderACommaLocaleTakesThePointAndIsUsed)
{
    // A user whose locale writes decimals with a comma: the box must not accept "109,7", which the
    // correction would then refuse as no number, and "109.7" typed there is the half-life used.
    const QLocale oBefore;
    // The default locale has to change before the wizard is built, since widgets take it over when
    // they are constructed. The guard puts the former one back on every way out, including a
    // failed ASSERT, so that later tests don't run under the comma locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto oRestore = qScopeGuard([&] { QLocale::setDefault(oBefore); });
    OpenedSpectral oData(spec3());
    SpUnmixWizardWnd oWizard(nullptr, nullptr);
    oWizard.m_pCherenkovIsotopeCombobox->setCurrentIndex(0);
    QLineEdit* pBox = oWizard.m_pCherenkovHalfLifeEditBox;
    ASSERT_TRUE(pBox->isEnabled());
    pBox->clear();
    // The text is typed key by key because setText bypasses a line edit's input validation; only
    // key events show what a user can really enter.
    QTest::keyClicks(pBox, QStringLiteral("109,7"));
    EXPECT_NE(pBox->text(), QStringLiteral("109,7"));
    pBox->clear();
    QTest::keyClicks(pBox, QStringLiteral("109.7"));
    EXPECT_EQ(pBox->text(), QStringLiteral("109.7"));
    oWizard.m_pApplyCherenkovDecayCorrectionCkb->setChecked(true);
    EXPECT_TRUE(oWizard.m_bDecayCorrectionApplied);
    EXPECT_NEAR(oWizard.m_dHalfLifeSeconds, 109.7 * 60.0, 1e-9);
}

TEST(UnmixingWizard, SequenceProbes_RowsOfKnownNamesAndTheRadionuclideList)
{
    OpenedSpectral oData(spec3());
    CILImage oPhoto = maskWith(32, 200);
    oPhoto.ChangeType(HXS_DT_FLOAT);
    struct Case {
        QStringList lstNames;
        QStringList lstRows;
    };
    // The first name picks the list. If it starts with "RAD-", the radionuclides are used, the
    // prefix is dropped and "Cy5" finds no match; if "Cy5" comes first, "RAD-F-18" is the one left
    // out. Names not found in the chosen list give no row, and when none is found a single
    // "Unknown" row stands in.
    const QList<Case> lstCases = {
        {{"Cy5", "ICG", "Dye560"}, {"Cy5", "ICG"}},
        {{"Dye560"}, {"Unknown"}},
        {{"RAD-F-18", "Cy5"}, {"F-18"}},
        {{"Cy5", "RAD-F-18"}, {"Cy5"}},
    };
    for (const Case& c : lstCases) {
        SCOPED_TRACE(c.lstNames.join(',').toStdString());
        SpUnmixWizardWnd oWizard(nullptr, nullptr);
        // Twenty data points put the limit at 6 components, well above the three that the longest
        // case produces, so no row is missing for want of room.
        oWizard.m_nDataPointCount = 20;
        oWizard.setImagingMode(1);
        oWizard.setProbeInfo(c.lstNames);
        oWizard.setPhotograph(&oPhoto);
        QStringList lstRows;
        for (const SProbeInfo& o : oWizard.getProbeInfo())
            lstRows.append(o.strName);
        // The tissue box is ticked in a new wizard, so its entry comes ahead of the probe rows in
        // each case.
        EXPECT_EQ(lstRows, QStringList{"TissueAF"} + c.lstRows);
    }
}

TEST(UnmixingWizard, DrawnInTheView_MaskFollowsTheBoxAndTheShape)
{
    CILImage oPhoto = maskWith(64, 64 * 32);
    oPhoto.ChangeType(HXS_DT_FLOAT);
    SpUnmixWizardWnd oWizard(nullptr, nullptr);
    oWizard.m_nDataPointCount = 20;
    oWizard.setImagingMode(1);
    oWizard.resize(889, 735);
    oWizard.show();
    oWizard.setPhotograph(&oPhoto);
    // The view's rectangle is read further down and depends on the finished layout, so the window
    // must be exposed and its pending events handled before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oWizard));
    QApplication::processEvents();
    oWizard.m_pDrawMaskRB->setChecked(true);
    EXPECT_FALSE(oWizard.m_pThresholdSlider->isEnabled());
    EXPECT_TRUE(oWizard.m_pRectRB->isEnabled());
    EXPECT_EQ(onesIn(*oWizard.getMask()), 0) << "no box drawn yet";
    EXPECT_FALSE(oWizard.m_pMaskProbePage->isComplete());
    // QWizard refreshes its buttons when a page announces a change of completeness. The mask is
    // stored without such a signal, so the button stays enabled although the page now reports
    // itself incomplete.
    EXPECT_TRUE(oWizard.button(QWizard::FinishButton)->isEnabled()) << "Finish keeps the state the page began with";
    const tag_hxscord oViewport = oWizard.imageView()->getImageRect();
    const double w = oViewport.x2, h = oViewport.y2;
    ASSERT_GT(w, 20.0);
    ASSERT_GT(h, 20.0);
    // A box over the middle half of the view covers about a quarter of the photograph.
    oWizard.imageView()->takeCropRect(corners(w / 4, h / 4, 3 * w / 4, 3 * h / 4));
    const long nBox = onesIn(*oWizard.getMask());
    EXPECT_NEAR(static_cast<double>(nBox) / (64 * 64), 0.25, 0.05);
    EXPECT_TRUE(oWizard.m_pMaskProbePage->isComplete());
    EXPECT_TRUE(oWizard.button(QWizard::FinishButton)->isEnabled());
    // No new box is drawn here: the change of shape alone rebuilds the mask from the box taken
    // before.
    oWizard.m_pEllipseRB->setChecked(true);
    EXPECT_NEAR(static_cast<double>(onesIn(*oWizard.getMask())) / nBox, M_PI / 4.0, 0.05);
    // Back to the photograph: its brightness (the upper half is set) gives the mask again.
    oWizard.m_pPhotoRB->setChecked(true);
    EXPECT_TRUE(oWizard.m_pThresholdSlider->isEnabled());
    EXPECT_NEAR(static_cast<double>(onesIn(*oWizard.getMask())) / (64 * 64), 0.5, 0.05);
    // A rebuilt mask ends with the application's cursor restored: a wait cursor left over is gone.
    const auto clearCursors = qScopeGuard([] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A slider signals a change only when its value differs. If the automatic threshold already is
    // 40, setting 40 would rebuild nothing, hence the switch to 41.
    oWizard.m_pThresholdSlider->setValue(oWizard.m_pThresholdSlider->value() == 40 ? 41 : 40);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UnmixingWizardOnGeneratedSequence, PhotographMask_OtsuCoversTheSubject_SliderAndSpinAgree)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    // Choosing the automatic method is what brings up the wizard's tab, and the wizard is then
    // already filled with the photograph and its mask. The dataset info has to be built before it.
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    auto* pWizard = static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd());
    ASSERT_TRUE(oData.window()->isTabPresent(QStringLiteral("Auto Unmix")));
    ASSERT_NE(pWizard->getPhotograph(), nullptr);
    ASSERT_NE(pWizard->getMask(), nullptr) << "a photograph brings the automatic mask";
    EXPECT_EQ(pWizard->m_pThresholdSlider->value(), pWizard->m_pThresholdSpinBox->value());
    EXPECT_GT(pWizard->m_pThresholdSlider->value(), 0);
    // The automatic mask is the generator's subject, up to its rim.
    const CILImage oTruth = oData.subjectMask();
    const CILImage& oMask = *pWizard->getMask();
    ASSERT_EQ(oMask.getWidth(), oTruth.getWidth());
    ASSERT_EQ(oMask.getHeight(), oTruth.getHeight());
    const auto* m = static_cast<const unsigned char*>(oMask.get_data());
    const auto* t = static_cast<const unsigned char*>(oTruth.get_data());
    long nDiffer = 0;
    // Counts the pixels that are set in exactly one of the two masks. Each side is compared with 0
    // first, so different non-zero values for "inside" do not count as a difference. The sum is
    // then set against the size of the subject, not of the whole image.
    for (long i = 0; i < static_cast<long>(oMask.getWidth()) * oMask.getHeight(); ++i)
        nDiffer += (m[i] != 0) != (t[i] != 0) ? 1 : 0;
    EXPECT_LT(static_cast<double>(nDiffer) / onesIn(oTruth), 0.05);
    // The slider moves the spin box with it and rebuilds the mask: at 0 everything is inside
    // (but the rim the erosion takes), at 99 only the brightest end of the subject.
    const long nAutomatic = onesIn(oMask);
    const long nAll = static_cast<long>(oMask.getWidth()) * oMask.getHeight();
    pWizard->m_pThresholdSlider->setValue(0);
    EXPECT_EQ(pWizard->m_pThresholdSpinBox->value(), 0);
    EXPECT_GT(onesIn(*pWizard->getMask()), nAll * 95 / 100);
    pWizard->m_pThresholdSpinBox->setValue(99);
    EXPECT_EQ(pWizard->m_pThresholdSlider->value(), 99);
    EXPECT_LT(onesIn(*pWizard->getMask()), nAutomatic / 4);
}

TEST(UnmixingWizardOnGeneratedSequence, FinishCancelAndPca_ReachTheEngineWithTheWizardsChoices)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    auto* pWizard = static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd());
    EXPECT_EQ(pWizard->m_nDataPointCount, 20);
    EXPECT_EQ(pWizard->m_pDataPointInfo->text(), QStringLiteral("20 wavelength pairs selected"));
    EXPECT_EQ(pWizard->getSubjectType(), QStringLiteral("Mouse"));
    // The generator's probes are not in the library: one unknown row beside the background.
    ASSERT_EQ(pWizard->getProbeInfo().size(), 2);
    // The background and the unknown row make 2 components; the click adds a third, and that
    // number must reappear as the number of constraints in the engine after Finish.
    pWizard->m_pAddProbeTB->click();
    ASSERT_EQ(pWizard->m_pNCompLabel->text(), QStringLiteral("3"));
    ASSERT_TRUE(pWizard->m_pMaskProbePage->isComplete());

    QSignalSpy oPca(pEngine, &CHXSSpumVyre::pcaRun);
    pWizard->m_pPCABtn->click();
    EXPECT_EQ(oPca.count(), 1);
    EXPECT_TRUE(pEngine->m_bRunPCA);
    // The PCA request is cleared by hand, so the Finish below starts as a plain unmixing run.
    pEngine->m_bRunPCA = false;

    // This spy lives until the end of the test and its count adds up: it must reach 1 with this
    // Finish and stay at 1 through the Cancel and the blocked Finish further down.
    QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
    ASSERT_TRUE(pWizard->button(QWizard::FinishButton)->isEnabled());
    pWizard->button(QWizard::FinishButton)->click();
    ASSERT_EQ(oReady.count(), 1);
    EXPECT_EQ(pEngine->m_sMCRParams.m_lstConstraints.size(), 3);
    EXPECT_TRUE(pEngine->m_bUseMask);
    EXPECT_GT(pEngine->m_vMaskPixels.size(), 1000u);
    EXPECT_FALSE(oData.window()->isTabPresent(QStringLiteral("Auto Unmix")));
    EXPECT_TRUE(oData.window()->isTabPresent(QStringLiteral("Unmixing")));

    // Again, and Cancel: nothing runs.
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    ASSERT_TRUE(oData.window()->isTabPresent(QStringLiteral("Auto Unmix")));
    QSignalSpy oCancel(pEngine, &CHXSSpumVyre::cancelRun);
    pWizard->button(QWizard::CancelButton)->click();
    EXPECT_EQ(oCancel.count(), 1);
    EXPECT_EQ(oReady.count(), 1);
    EXPECT_FALSE(oData.window()->isTabPresent(QStringLiteral("Auto Unmix")));

    // While an acquisition runs, Finish builds nothing and asks for no run.
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    // The first Finish set this flag. It has to be false again at this point, or the check after
    // the blocked Finish could not tell a leftover from a newly built mask.
    ASSERT_FALSE(pEngine->m_bUseMask);
    // Declared before the guard on purpose. Locals are destroyed in reverse order, so the guard
    // first detaches the bar from CHXProcess and only then does the parent delete it; the other
    // way round, a pointer to a deleted bar would remain set for a moment.
    QWidget oBarParent;
    CHXProcess::setProgressBar(new CHXSStatusProgressBar(&oBarParent));
    const auto unsetBar = qScopeGuard([] {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_BATCH, false, QString()));
    pWizard->button(QWizard::FinishButton)->click();
    CHXProcess::endLongProcess(HXS_LONGPROCESS_BATCH);
    EXPECT_EQ(oReady.count(), 1);
    EXPECT_FALSE(pEngine->m_bUseMask);
    EXPECT_TRUE(pEngine->m_vClickList.isEmpty());
    // The tab is still there, unlike after an accepted Finish or a Cancel, so the user's choices
    // remain at hand once the acquisition is over.
    EXPECT_TRUE(oData.window()->isTabPresent(QStringLiteral("Auto Unmix")));
}

TEST(UnmixingWizardOnGeneratedSequence, IncompletePage_FinishTaken_TheRunEndsWithTheEnginesError)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    auto* pWizard = static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd());
    ASSERT_TRUE(pWizard->isMaskValid());
    // Without the background box one probe row is one component: too few to unmix.
    pWizard->m_pTissueAFCB->setChecked(false);
    ASSERT_EQ(pWizard->m_pNCompLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(pWizard->m_pWarningLabel->text(), QStringLiteral("Please select 2-6 components to unmix!"));
    EXPECT_FALSE(pWizard->m_pMaskProbePage->isComplete());
    QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
    ASSERT_TRUE(pWizard->button(QWizard::FinishButton)->isEnabled());
    pWizard->button(QWizard::FinishButton)->click();
    ASSERT_EQ(oReady.count(), 1) << "the wizard finishes; the engine takes the choice";
    EXPECT_EQ(pWizard->result(), QDialog::Accepted);
    // The test starts the worker itself after the signal, then waits for it to end before reading
    // the error code and message that the worker leaves behind.
    pEngine->start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(*pEngine, QStringLiteral("Test: the worker"), 120000));
    EXPECT_EQ(pEngine->m_nError, 6);
    EXPECT_EQ(pEngine->getErrorMsg(), QStringLiteral("No solution! Please adjust the setup!"));
}

TEST(UnmixingWizardOnGeneratedSequence, FinishWithoutTheFirstImage_BinningWarningBlocksClosingAndNothingRuns)
{
    OpenedSpectral oData(spec3());
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->setMethod(SD_METHOD_AUTOMATIC, false);
    auto* pWizard = static_cast<SpUnmixWizardWnd*>(pEngine->getUnmixWizardWnd());
    // Fills the click list, whose first entry is needed below to find the dataset to take out.
    ASSERT_TRUE(pEngine->createImageList());
    // The first image of the selection leaves the sequence: the cube's size cannot be taken.
    CHXSDataset* pFirst = oData.sequence()->getDataset(pEngine->m_vClickList.at(0));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(oData.sequence()->removeDataset(pFirst));
    // The removed dataset is still needed, so it is put back whichever way the test ends. The
    // guard is declared after oData and therefore runs while the sequence still exists.
    const auto putBack = qScopeGuard([&] { oData.sequence()->addDataset(pFirst); });
    QStringList lstTexts;
    bool bClosingBlocked = false;
    QTimer oAnswer;
    // The warning is modal and holds up the click on Finish until it is answered, so the answer
    // has to come from a timer that runs inside the box's own event loop. Ticks without a message
    // box on screen do nothing.
    QObject::connect(&oAnswer, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || pBox->buttons().isEmpty())
            return;
        lstTexts << pBox->text();
        // This must be read before the button is clicked, while the box is still open; after the
        // test's Finish returns, closing is expected to be allowed again.
        bClosingBlocked = !CHXUtilityFns::canClose();
        pBox->buttons().first()->click();
    });
    oAnswer.start(0);
    QSignalSpy oReady(pEngine, &CHXSSpumVyre::readyToRun);
    pWizard->button(QWizard::FinishButton)->click();
    oAnswer.stop();
    // Comparing the whole list also checks that the warning came up exactly once: a second box
    // would have added its text, and no box would have left the list empty.
    EXPECT_EQ(lstTexts, QStringList{QStringLiteral("Unable to set the binning factor and size for the image cube.")});
    EXPECT_TRUE(bClosingBlocked) << "the program may not close while the warning is up";
    EXPECT_TRUE(CHXUtilityFns::canClose());
    EXPECT_EQ(oReady.count(), 0);
}
