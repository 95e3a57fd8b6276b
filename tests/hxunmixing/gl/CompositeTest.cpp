// The composite window: the blend of the components from tables of small results, the range and
// brightness controls, the background chooser with its own copies, and the exported picture.

#include "windows/SpUnmixCompositeWnd.h"

#include "hxtest/PostedLogEntries.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <memory>
#include <new>

namespace {

/// A 4 × 4 result of two components: component 0 fills the left half, component 1 the right half.
VTNT::Matrix<double> twoHalves(double dPeak)
{
    // Rows are components and columns are pixels, counted row by row in a picture 4 wide, so p % 4
    // is the pixel's column: p = 5 is column 1 and belongs to component 0. The halves do not
    // overlap, so each pixel's colour comes from a single component, and both rows have the
    // maximum dPeak.
    VTNT::Matrix<double> C(2, 16);
    for (int p = 0; p < 16; ++p) {
        C[0][p] = (p % 4) < 2 ? dPeak : 0.0;
        C[1][p] = (p % 4) < 2 ? 0.0 : dPeak;
    }
    return C;
}

SCompositeImageControl control(const char* pszName, const QColor& oColor, double dLower = 0.0, double dUpper = 1.0)
{
    // The two limits are fractions of the component's data range, not data values: 0.1 on a range
    // of 0 to 200 stands for 20. The brightness, dThird, is not set here; a caller that needs
    // another one sets it afterwards.
    SCompositeImageControl c;
    c.strName = QLatin1String(pszName);
    c.oColor = oColor;
    c.MinRatio = dLower;
    c.MaxRatio = dUpper;
    return c;
}

CILImage grey(int nSide, double dValue)
{
    // A ramp from left to right, the same in each row. With nSide 4 and dValue 100 a row holds 0,
    // 25, 50 and 75, so the largest value is dValue * 3 / 4 and not dValue.
    CILImage o;
    o.InitWithType(HXS_DT_DOUBLE, nSide, nSide);
    auto* p = static_cast<double*>(o.get_data());
    for (int i = 0; i < nSide * nSide; ++i)
        p[i] = dValue * (i % nSide) / nSide;
    // The pixels were written straight through the data pointer, so the statistics have to be
    // computed after the loop to describe them.
    o.RefreshImageStats();
    return o;
}

hxunmix::CompositeInput input(const VTNT::Matrix<double>& C, QList<SCompositeImageControl> lstControls)
{
    // The result keeps a pointer to C, not a copy, so the matrix must outlive the input and
    // everything rendered from it. Ranges and check marks are appended once per matrix row,
    // whatever the number of controls.
    hxunmix::CompositeInput o;
    o.pConcentrations = &C;
    o.nWidth = 4;
    o.nHeight = 4;
    o.lstControls = lstControls;
    for (int u = 0; u < C.num_rows(); ++u) {
        // The search starts at 0, so the range runs from 0 to the row's maximum. A row of zeros
        // gives the empty range (0, 0), which the case of the all-zero component needs.
        double dMax = 0.0;
        for (int j = 0; j < C.num_cols(); ++j)
            dMax = std::max(dMax, C[u][j]);
        o.lstRanges.append(qMakePair(0.0, dMax));
        o.lstChecked.append(true);
    }
    return o;
}

} // namespace

TEST(CompositeRendering, LevelsSizesAndConversions)
{
    struct Level {
        double t, dLower, dUpper;
        bool bLog;
        double dExpected;
    };
    // Each level maps a value t, already scaled to its range, onto 0 to 1 between the two
    // fractions. The log rows expect 0.001 to be added before the logarithm, so t = 0 gives
    // log10(0.001) + 3 = 0 and t = 1 still ends at exactly 1. The tolerance of 1e-5 covers the
    // expected 0.89982, which is rounded to five decimals.
    const Level aLevels[] = {
        {0.9, 0.1, 0.9, false, 1.0},          // at the upper fraction, by the ratio rule
        {0.95, 0.1, 0.9, false, 1.0},         // above it
        {0.1, 0.1, 0.9, false, 0.0},          // at the lower fraction
        {0.5, 0.0, 1.0, false, 0.5},
        {0.5, 0.0, 1.0, true, 0.89982},       // (log10(0.501) + 3) / 3.000434...
        {0.0, 0.0, 1.0, true, 0.0},
        {1.0, 0.0, 1.0, true, 1.0},
        {0.45, 0.6, 0.4, false, 1.0},         // crossed fractions step at the upper one
        {0.35, 0.6, 0.4, false, 0.0},
    };
    for (const Level& o : aLevels)
        EXPECT_NEAR(hxunmix::compositeLevel(o.t, o.dLower, o.dUpper, o.bLog), o.dExpected, 1e-5)
            << o.t << " in " << o.dLower << ".." << o.dUpper << (o.bLog ? " log" : "");

    // A view of 1024 is filled, while a view of 256 or none at all still gives at least 480 on
    // each side. The sides are raised separately: 600 × 300 becomes 600 × 480, so the proportions
    // of the image are not kept.
    EXPECT_EQ(hxunmix::compositeDisplaySize(128, 128, 1024, 1024), QSize(1024, 1024));
    EXPECT_EQ(hxunmix::compositeDisplaySize(128, 128, 256, 256), QSize(480, 480));
    EXPECT_EQ(hxunmix::compositeDisplaySize(600, 300, 0, 0), QSize(600, 480));

    // The slider has positions 0 to 100 for fractions 0 to 1, and the spin boxes show data values.
    // On the range 0 to 200, position 10 is 20 and position 90 is 180; the way back takes 50 to 50
    // / 200 = 0.25.
    EXPECT_EQ(hxunmix::spanPositionOfFraction(0.1), 10);
    EXPECT_EQ(hxunmix::spanPositionOfFraction(0.9), 90);
    EXPECT_DOUBLE_EQ(hxunmix::spinValueOfPosition(10, 0, 200), 20.0);
    EXPECT_DOUBLE_EQ(hxunmix::spinValueOfPosition(90, 0, 200), 180.0);
    EXPECT_DOUBLE_EQ(hxunmix::fractionOfSpinValue(50, 0, 200), 0.25);
}

TEST(CompositeRendering, ComponentsColouredAndScaledToTheBrightestChannel)
{
    const VTNT::Matrix<double> C = twoHalves(7.0);
    struct Case {
        const char* pszWhat;
        double dRedBrightness;
        bool bGreenOn;
        QRgb left, right;
    };
    // The finished picture is scaled so that its brightest channel reaches 255. Red at 0.5 alone
    // peaks at half and is scaled back up to 255. With green at full brightness beside it the peak
    // is already 255, so red stays at 127.5, cut to 127.
    const Case aCases[] = {
        {"both at full brightness", 1.0, true, qRgb(255, 0, 0), qRgb(0, 255, 0)},
        {"red at half brightness alone is scaled back to 255", 0.5, false, qRgb(255, 0, 0), qRgb(0, 0, 0)},
        {"red at half brightness beside green", 0.5, true, qRgb(127, 0, 0), qRgb(0, 255, 0)},
    };
    for (const Case& o : aCases) {
        hxunmix::CompositeInput oInput = input(C, {control("R", Qt::red), control("G", Qt::green)});
        oInput.lstControls[0].dThird = o.dRedBrightness;
        oInput.lstChecked[1] = o.bGreenOn;
        const QImage oImage = hxunmix::renderComposite(oInput);
        ASSERT_EQ(oImage.size(), QSize(480, 480)) << o.pszWhat;
        // The 4 × 4 result is shown at 480 × 480, so one source pixel covers 120 screen pixels. x
        // = 40 lies in column 0 and x = 440 in column 3, both far from the border of the halves at
        // 240. The mask removes the alpha byte, which qRgb sets.
        EXPECT_EQ(oImage.pixel(40, 240) & 0xffffff, o.left & 0xffffff) << o.pszWhat;
        EXPECT_EQ(oImage.pixel(440, 240) & 0xffffff, o.right & 0xffffff) << o.pszWhat;
    }
    // Everything off: black.
    hxunmix::CompositeInput oOff = input(C, {control("R", Qt::red), control("G", Qt::green)});
    // With nothing checked the brightest channel is 0, so the scaling to 255 has no peak to work
    // from and the picture has to stay black.
    oOff.lstChecked = {false, false};
    EXPECT_EQ(hxunmix::renderComposite(oOff).pixel(40, 240) & 0xffffff, 0u);
    // A component that is zero everywhere adds nothing instead of dividing by its empty range.
    VTNT::Matrix<double> oZero = twoHalves(7.0);
    // The zeros are written before input() is called, because input() derives the range from the
    // row and only then gives component 1 the range (0, 0).
    for (int p = 0; p < 16; ++p)
        oZero[1][p] = 0.0;
    const QImage oImage = hxunmix::renderComposite(input(oZero, {control("R", Qt::red), control("G", Qt::green)}));
    EXPECT_EQ(oImage.pixel(440, 240) & 0xffffff, 0u);
    EXPECT_EQ(oImage.pixel(40, 240) & 0xffffff, qRgb(255, 0, 0) & 0xffffff);
}

TEST(CompositeWindow, SetupImageList_LayersRangesAndBadSizes)
{
    SpUnmixCompositeWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
    oWnd.resize(700, 600);
    // The window is shown before it receives a result, since a hidden window puts off its
    // rendering.
    oWnd.show();
    VTNT::Matrix<double> C = twoHalves(200.0);
    CILImage oPhoto = grey(4, 100.0);
    oWnd.SetupImageList(&oPhoto, C, 1, {}, 4, 4,
                        {control("TissueAF", QColor(QStringLiteral("lime")), 0.1, 0.9), control("Dye", Qt::red)}, 1);
    // Two controls give three rows: the background is appended after the components, so its row
    // index equals the number of components.
    ASSERT_EQ(oWnd.m_pImageList->count(), 3);
    EXPECT_EQ(oWnd.m_pImageList->item(2)->text(), QStringLiteral("Photograph"));
    // The starting brightness depends on the layer: 0.3 for the lime TissueAF, 1.0 for an ordinary
    // component and 0.35 for the background.
    EXPECT_DOUBLE_EQ(oWnd.getControls().at(0).dThird, 0.3) << "lime TissueAF";
    EXPECT_DOUBLE_EQ(oWnd.getControls().at(1).dThird, 1.0);
    EXPECT_DOUBLE_EQ(oWnd.getControls().at(2).dThird, 0.35);
    EXPECT_FALSE(oWnd.m_pUnitCB->isEnabled());
    EXPECT_EQ(oWnd.getDataRanges().at(0), qMakePair(0.0, 200.0));
    EXPECT_EQ(oWnd.getRGBImage().size(), QSize(480, 480));

    // Row 0: range (0, 200) with 0.1 and 0.9 shows handles 10 and 90, spins 20 and 180, step 10.
    EXPECT_EQ(oWnd.m_pDataSpanSlider->lowerValue(), 10);
    EXPECT_EQ(oWnd.m_pDataSpanSlider->upperValue(), 90);
    EXPECT_DOUBLE_EQ(oWnd.m_pMinSpinBox->value(), 20.0);
    EXPECT_DOUBLE_EQ(oWnd.m_pMaxSpinBox->value(), 180.0);
    EXPECT_DOUBLE_EQ(oWnd.m_pMinSpinBox->singleStep(), 10.0);
    // Editing the spin box has to move the slider and the stored fraction together: 50 on the
    // range 0 to 200 is 0.25, which is position 25.
    oWnd.m_pMinSpinBox->setValue(50.0);
    EXPECT_EQ(oWnd.m_pDataSpanSlider->lowerValue(), 25);
    EXPECT_DOUBLE_EQ(oWnd.getControls().at(0).MinRatio, 0.25);
    oWnd.m_pBrightnessSpinBox->setValue(35.0);
    EXPECT_EQ(oWnd.m_pBrightnessSlider->value(), 35);
    EXPECT_DOUBLE_EQ(oWnd.getControls().at(0).dThird, 0.35);
    // The label renames the row; the background's label cannot be edited.
    oWnd.m_pLabelEdit->setText(QStringLiteral("AF"));
    // QLineEdit sends editingFinished on Return or loss of focus, not on setText, so the signal is
    // emitted by hand to make the rename take effect.
    emit oWnd.m_pLabelEdit->editingFinished();
    EXPECT_EQ(oWnd.m_pImageList->item(0)->text(), QStringLiteral("AF"));
    oWnd.m_pImageList->setCurrentRow(2);
    EXPECT_FALSE(oWnd.m_pLabelEdit->isEnabled());

    // Three controls for two rows: logged and refused, the list stays.
    oWnd.SetupImageList(&oPhoto, C, 0, {}, 4, 4, {control("a", Qt::red), control("b", Qt::red), control("c", Qt::red)}, 1);
    EXPECT_EQ(oWnd.m_pImageList->count(), 3);
    // The row still has the name typed above, which shows that the refused call did not rebuild
    // the list.
    EXPECT_EQ(oWnd.m_pImageList->item(0)->text(), QStringLiteral("AF"));
    // Columns that do not fit the image size are refused too.
    VTNT::Matrix<double> oShort(2, 10);
    oWnd.SetupImageList(&oPhoto, oShort, 0, {}, 4, 4, {control("a", Qt::red), control("b", Qt::red)}, 1);
    EXPECT_EQ(oWnd.getDataRanges().at(0), qMakePair(0.0, 200.0));
}

// A picture too large to allocate (a masked result of few pixels, 2^30 pixels wide): the
// rendering refuses it as lack of memory instead of writing into a null picture, and the window
// logs it and keeps the picture it shows.
TEST(CompositeWindow, PictureThatCannotBeAllocated_LoggedAsLowMemoryOldPictureKept)
{
    VTNT::Matrix<double> C = twoHalves(200.0);
    // The mask gives the pixel index of each matrix column. With it 16 columns are enough for a
    // picture of any size, so the huge width gets past the check of columns against width × height
    // and reaches the allocation.
    std::vector<int> vMask(16);
    for (int i = 0; i < 16; ++i)
        vMask[static_cast<std::size_t>(i)] = i;
    hxunmix::CompositeInput oHuge = input(C, {control("R", Qt::red), control("G", Qt::green)});
    oHuge.pMask = &vMask;
    // 1 << 30 still fits an int, but one row of a picture with four bytes per pixel would take 4
    // GiB, more than an int can count.
    oHuge.nWidth = 1 << 30;
    oHuge.nHeight = 1;
    EXPECT_THROW(hxunmix::renderComposite(oHuge), std::bad_alloc);

    SpUnmixCompositeWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
    oWnd.resize(700, 600);
    oWnd.show();
    CILImage oPhoto = grey(4, 100.0);
    oWnd.SetupImageList(&oPhoto, C, 0, {}, 4, 4, {control("R", Qt::red), control("G", Qt::green)}, 1);
    const QImage oShown = oWnd.getRGBImage();
    ASSERT_EQ(oShown.size(), QSize(480, 480));
    // The log is collected from here on, so entries of the first, successful setup do not count
    // towards the single entry expected.
    hxtest::PostedLogEntries oLog;
    oWnd.SetupImageList(&oPhoto, C, 0, vMask, 1 << 30, 1, {control("R", Qt::red), control("G", Qt::green)}, 1);
    EXPECT_EQ(oLog.count(QStringLiteral("SpUnmixCompositeWnd: low memory"), 2), 1);
    EXPECT_EQ(oWnd.getRGBImage(), oShown);
}

TEST(CompositeWindow, XrayBackground_DrawnFromItsOwnCopy_WithdrawnByANewResult)
{
    SpUnmixCompositeWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
    oWnd.resize(700, 600);
    oWnd.show();
    VTNT::Matrix<double> C = twoHalves(5.0);
    {
        // Both pictures live on the heap inside this block and are destroyed at its end. The
        // switching below would read freed memory if the window kept the pointers it was given.
        auto pPhoto = std::make_unique<CILImage>(grey(4, 100.0));
        oWnd.SetupImageList(pPhoto.get(), C, 0, {}, 4, 4, {control("A", Qt::red), control("B", Qt::blue)}, 1);
        // With a single background there is nothing to choose, so the button is hidden until
        // AddXray brings a second one. isVisibleTo asks about the button within its toolbar,
        // whether or not the toolbar itself is on screen.
        EXPECT_FALSE(oWnd.getBackgroundButton()->isVisibleTo(oWnd.getCompositeToolbar()));
        auto pXray = std::make_unique<CILImage>(grey(4, 900.0));
        oWnd.AddXray(pXray.get());
        // The datasets close: the window keeps its own pictures.
    }
    ASSERT_EQ(oWnd.getBackgroundMenu()->actions().size(), 2);
    EXPECT_TRUE(oWnd.getBackgroundButton()->isVisibleTo(oWnd.getCompositeToolbar()));
    // Each click goes on to the other of the two backgrounds, so the second click returns to the
    // photograph.
    oWnd.getBackgroundButton()->click();
    EXPECT_EQ(oWnd.m_pImageList->item(2)->text(), QStringLiteral("X-Ray"));
    // The last range belongs to the background and follows the switch: the ramp of 900 ends at
    // 675.
    EXPECT_EQ(oWnd.getDataRanges().last().second, 900.0 * 3 / 4);
    EXPECT_FALSE(oWnd.getRGBImage().isNull());
    oWnd.getBackgroundButton()->click();
    EXPECT_EQ(oWnd.m_pImageList->item(2)->text(), QStringLiteral("Photograph"));

    // Unchecking the background shows the components undimmed.
    oWnd.m_pImageList->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(oWnd.getRGBImage().pixel(40, 240) & 0xffffff, qRgb(255, 0, 0) & 0xffffff);

    CILImage oPhoto = grey(4, 100.0);
    oWnd.SetupImageList(&oPhoto, C, 0, {}, 4, 4, {control("A", Qt::red), control("B", Qt::blue)}, 1);
    EXPECT_EQ(oWnd.getBackgroundMenu()->actions().size(), 1) << "the X-ray of the earlier result is withdrawn";
    EXPECT_EQ(oWnd.m_pImageList->item(2)->text(), QStringLiteral("Photograph"));
}

TEST(CompositeWindow, Export_PngAndDicomWrittenAndReadBack)
{
    SpUnmixCompositeWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
    oWnd.show();
    VTNT::Matrix<double> C = twoHalves(5.0);
    CILImage oPhoto = grey(4, 100.0);
    oWnd.SetupImageList(&oPhoto, C, 0, {}, 4, 4, {control("A", Qt::red), control("B", Qt::blue)}, 1);
    QTemporaryDir oDir;
    QString strAnswer;
    // The lambda stands in for the file dialog and returns strAnswer by reference capture, so a
    // new value assigned to strAnswer is the answer to the next export.
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strAnswer; });
    strAnswer = oDir.filePath(QStringLiteral("composite.png"));
    oWnd.onClickExportGraphics();
    QImageReader oReader(strAnswer);
    const QImage oRead = oReader.read();
    ASSERT_FALSE(oRead.isNull()) << oReader.errorString().toStdString();
    EXPECT_EQ(oRead.size(), QSize(480, 480));
    EXPECT_EQ(oRead.pixel(40, 240) & 0xffffff, oWnd.getRGBImage().pixel(40, 240) & 0xffffff);

    QDir().mkpath(oDir.filePath(QStringLiteral("a.b")));
    // The folder name contains a dot and the extension is in capitals: the format has to be taken
    // from the end of the file name and compared without regard to case.
    strAnswer = oDir.filePath(QStringLiteral("a.b/composite.DCM"));
    oWnd.onClickExportGraphics();
    QFile oDicom(strAnswer);
    ASSERT_TRUE(oDicom.open(QIODevice::ReadOnly));
    // A DICOM file starts with a preamble of 128 bytes followed by the four letters DICM.
    EXPECT_EQ(oDicom.read(132).mid(128), QByteArray("DICM"));
    // The stored lambda refers to local variables, so it must not stay in place after they are
    // gone.
    CHXSFileDialog::setSaveFileAnswer(nullptr);
}

// A result that comes while the window is hidden is rendered once the window is shown or its
// picture is asked for: what it shows, prints, hands on and exports is the rendering a window
// shown all along made of the same result, and a later result replaces it.
TEST(CompositeWindow, HiddenWindow_RendersTheResultWhenShownOrAsked)
{
    VTNT::Matrix<double> C = twoHalves(5.0);
    CILImage oPhoto = grey(4, 100.0);
    const QList<SCompositeImageControl> lstLayers{control("A", Qt::red, 0.1, 0.9), control("B", Qt::blue)};
    SpUnmixCompositeWnd oShown(nullptr, nullptr, false, Qt::WindowFlags());
    // The reference window and the hidden ones below get the same size, so their pictures can be
    // compared pixel by pixel.
    oShown.resize(700, 600);
    oShown.show();
    oShown.SetupImageList(&oPhoto, C, 0, {}, 4, 4, lstLayers, 1);
    ASSERT_FALSE(oShown.getRGBImage().isNull());

    const QImage* pShownView = oShown.getCompositeView()->getImage();
    ASSERT_NE(pShownView, nullptr);
    struct Case {
        const char* what;
        std::function<void(SpUnmixCompositeWnd&)> ask;
    };
    // Each entry is one way to make a hidden window catch up with its pending result, and each is
    // tried on a new window.
    const Case aCases[] = {
        {"shown", [](SpUnmixCompositeWnd& w) { w.show(); }},
        {"its picture asked for", [](SpUnmixCompositeWnd& w) { w.getRGBImage(); }},
        {"printed", [](SpUnmixCompositeWnd& w) { w.getPrintImage(); }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        SpUnmixCompositeWnd oHidden(nullptr, nullptr, false, Qt::WindowFlags());
        oHidden.resize(700, 600);
        // A first result shown, then the window hidden and a second one given.
        oHidden.show();
        VTNT::Matrix<double> oOther = twoHalves(9.0);
        // Green and yellow differ from the red and blue of the later result, so a picture left
        // over from this first result cannot pass for the second one.
        oHidden.SetupImageList(&oPhoto, oOther, 0, {}, 4, 4, {control("X", Qt::green), control("Y", Qt::yellow)}, 1);
        ASSERT_NE(oHidden.getCompositeView()->getImage(), nullptr);
        EXPECT_NE(*oHidden.getCompositeView()->getImage(), *pShownView) << "the first result shows another composite";
        oHidden.hide();
        oHidden.SetupImageList(&oPhoto, C, 0, {}, 4, 4, lstLayers, 1);
        c.ask(oHidden);
        ASSERT_NE(oHidden.getCompositeView()->getImage(), nullptr);
        // The view is compared before getRGBImage is called on the hidden window, because that
        // call itself triggers the rendering and would hide a view that had not been updated.
        EXPECT_EQ(*oHidden.getCompositeView()->getImage(), *pShownView);
        EXPECT_EQ(oHidden.getRGBImage(), oShown.getRGBImage());
    }

    // Exported from a window that was never shown: the rendering of the result.
    SpUnmixCompositeWnd oNever(nullptr, nullptr, false, Qt::WindowFlags());
    oNever.SetupImageList(&oPhoto, C, 0, {}, 4, 4, lstLayers, 1);
    QTemporaryDir oDir;
    const QString strPath = oDir.filePath(QStringLiteral("hidden.png"));
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return strPath; });
    oNever.onClickExportGraphics();
    CHXSFileDialog::setSaveFileAnswer(nullptr);
    QImageReader oReader(strPath);
    const QImage oRead = oReader.read();
    ASSERT_FALSE(oRead.isNull()) << oReader.errorString().toStdString();
    // QImage counts pictures of different formats as unequal, and the PNG reader chooses its own
    // format, so both are brought to RGB32 first.
    EXPECT_EQ(oRead.convertToFormat(QImage::Format_RGB32), oShown.getRGBImage().convertToFormat(QImage::Format_RGB32));
}
