// The pure-spectrum window: the subtraction and its equation, the save target and colour proposed
// for lists of spectra, Apply, and the console's Compute button that runs the window and takes
// its result as a new row.

#include "UnmixingFixture.h"

#include "records/SpumVyreSpectrumCtrl.h"
#include "windows/SpumVyreCPSWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

using namespace hxunmixtest;

namespace {

QList<SSD_KeyPair> keys(int n)
{
    QList<SSD_KeyPair> lst;
    for (int i = 0; i < n; ++i)
        lst.append(SSD_KeyPair(QStringLiteral("465"), QString::number(500 + 20 * i)));
    return lst;
}

SpectrumPlotParams spectrum(const QString& strName, const QString& strColor, const QVector<double>& vValues)
{
    SpectrumPlotParams o;
    o.Ctrl.strName = strName;
    o.Ctrl.strColor = strColor;
    const QList<SSD_KeyPair> lstKeys = keys(vValues.size());
    for (int i = 0; i < vValues.size(); ++i)
        o.Points.append(qMakePair(lstKeys.at(i), vValues.at(i)));
    return o;
}

VTNT::Vector<double> vec(const QVector<double>& v)
{
    VTNT::Vector<double> o(v.size());
    for (int i = 0; i < v.size(); ++i)
        o[i] = v.at(i);
    return o;
}

/// n spectra with data, coloured by the given names (the first ones of the colour list by default).
QList<SpectrumPlotParams> spectra(int n, QStringList lstColors = QStringList())
{
    QList<SpectrumPlotParams> lst;
    for (int i = 0; i < n; ++i)
        lst.append(spectrum(QStringLiteral("S%1").arg(i + 1), lstColors.value(i, CSD_strColors.at(i)),
                            {1.0 + i, 2.0, 3.0 + i, 1.0}));
    return lst;
}

QStringList itemsOf(const QComboBox* pBox)
{
    QStringList lst;
    for (int i = 0; i < pBox->count(); ++i)
        lst.append(pBox->itemText(i));
    return lst;
}

QPushButton* applyOf(SpumVyreCPSWnd& oWnd)
{
    return oWnd.m_pButtonBox->button(QDialogButtonBox::Apply);
}

} // namespace

TEST(PureSpectrum, Subtraction_CoefficientsResultAndEquation)
{
    VTNT::Matrix<double> AF(1, 4);
    for (int j = 0; j < 4; ++j)
        AF[0][j] = 1.0;
    VTNT::Vector<double> c, C;
    // Autofluorescence plus a label: auto scaling takes the whole autofluorescence away.
    ASSERT_TRUE(hxunmix::pureSpectrum(vec({1, 1, 3, 4}), AF, true, 0.0, c, C));
    EXPECT_NEAR(c[0], 1.0, 1e-9);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(C[j], (QVector<double>{0, 0, 2, 3}).at(j), 1e-9);
    // A known spectrum equal to A: coefficient 1, nothing left.
    ASSERT_TRUE(hxunmix::pureSpectrum(vec({1, 1, 1, 1}), AF, true, 0.0, c, C));
    EXPECT_NEAR(c[0], 1.0, 1e-9);
    EXPECT_NEAR(C[0] + C[1] + C[2] + C[3], 0.0, 1e-9);
    // The tolerance lets the combination rise above A by that share of A's peak.
    ASSERT_TRUE(hxunmix::pureSpectrum(vec({1, 1, 3, 4}), AF, true, 0.1, c, C));
    EXPECT_NEAR(c[0], 1.4, 1e-9);
    // Without auto scaling every coefficient is 1 and negatives are cut.
    ASSERT_TRUE(hxunmix::pureSpectrum(vec({0.5, 1, 3, 4}), AF, false, 0.0, c, C));
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(C[0], 0.0);
    // Two known spectra: the combination never exceeds A.
    VTNT::Matrix<double> B(2, 4);
    const double b[2][4] = {{1, 0.5, 0, 0}, {0, 0.5, 1, 0.2}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            B[i][j] = b[i][j];
    const VTNT::Vector<double> A = vec({2, 2, 2, 2});
    ASSERT_TRUE(hxunmix::pureSpectrum(A, B, true, 0.0, c, C));
    for (int j = 0; j < 4; ++j)
        EXPECT_LE(c[0] * B[0][j] + c[1] * B[1][j], A[j] + 1e-9) << j;
    EXPECT_GT(c[0] + c[1], 2.0);
    // Lengths that differ: nothing subtracted.
    EXPECT_FALSE(hxunmix::pureSpectrum(vec({1, 2, 3}), B, true, 0.0, c, C));
    EXPECT_EQ(c[0], 0.0);

    struct Equation {
        QVector<double> vCoefficients;
        const char* pszText;
    };
    for (const Equation& e : {Equation{{1.0}, "A-1*B"}, Equation{{0.52, 0.31}, "A-0.52*B1-0.31*B2"},
                              Equation{{0.123456}, "A-0.12*B"}, Equation{{0.00012}, "A-0.00012*B"}})
        EXPECT_EQ(hxunmix::pureSpectrumEquation(vec(e.vCoefficients)), QLatin1String(e.pszText));
}

TEST(PureSpectrum, TwoSpectra_ListsNewTargetPlotsAndApply)
{
    SpumVyreCPSWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
    QList<SpectrumPlotParams> lstOne = spectra(1);
    EXPECT_FALSE(oWnd.setSpectrumList(lstOne));
    QList<SpectrumPlotParams> lst = {spectrum(QStringLiteral("AF"), QStringLiteral("lime"), {1, 1, 1, 1}),
                                     spectrum(QStringLiteral("Mix"), QStringLiteral("red"), {1, 1, 3, 4})};
    oWnd.show();
    ASSERT_TRUE(oWnd.setSpectrumList(lst));
    EXPECT_EQ(itemsOf(oWnd.m_pIndexCB), (QStringList{"1", "2", "New"}));
    EXPECT_EQ(oWnd.m_pIndexCB->currentText(), QStringLiteral("New"));
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("UMX3"));
    EXPECT_EQ(oWnd.m_pColorCB->currentText(), QStringLiteral("blue"));
    ASSERT_EQ(oWnd.m_pListBoxA->count(), 2);
    EXPECT_EQ(oWnd.m_pListBoxA->currentItem()->text(), QStringLiteral("2:Mix"));
    ASSERT_EQ(oWnd.m_pListBoxB->selectedItems().size(), 1);
    EXPECT_EQ(oWnd.m_pListBoxB->selectedItems().first()->text(), QStringLiteral("1:AF"));
    EXPECT_EQ(oWnd.m_pResultEqLE->text(), QStringLiteral("A-1*B"));
    EXPECT_TRUE(applyOf(oWnd)->isEnabled());
    EXPECT_EQ(oWnd.plotA()->getNamesOfPlots(), QStringList{"Mix"});
    EXPECT_EQ(oWnd.plotB()->getNamesOfPlots(), QStringList{"AF"});
    EXPECT_EQ(oWnd.plotC()->getNamesOfPlots().size(), 3);
    EXPECT_EQ(oWnd.plotC()->xAxisTitle(), QStringLiteral("Emission Wavelength [nm]"));

    // The result handed out carries the save controls and A − B.
    SpectrumPlotParams* pResult = oWnd.getComputedSpectrum();
    EXPECT_EQ(pResult->Ctrl.nIndex, 3);
    EXPECT_EQ(pResult->Ctrl.strName, QStringLiteral("UMX3"));
    EXPECT_EQ(pResult->Ctrl.strColor, QStringLiteral("blue"));
    const VTNT::Vector<double> vC = pResult->getSpectrumData();
    ASSERT_EQ(vC.size(), 4);
    EXPECT_NEAR(vC[2], 2.0, 1e-9);
    EXPECT_NEAR(vC[3], 3.0, 1e-9);
    // Fit Offset changes only the plot.
    oWnd.m_pOffset->setChecked(true);
    EXPECT_NEAR(oWnd.getComputedSpectrum()->getSpectrumData()[3], 3.0, 1e-9);

    // Apply names the mixed spectrum's position, once; it never closes the window.
    QSignalSpy oUpdate(&oWnd, &SpumVyreCPSWnd::updateSpectrum);
    QSignalSpy oFinished(&oWnd, &QDialog::finished);
    applyOf(oWnd)->click();
    ASSERT_EQ(oUpdate.count(), 1);
    EXPECT_EQ(oUpdate.first().first().toInt(), 1);
    EXPECT_EQ(oFinished.count(), 0);
    EXPECT_TRUE(oWnd.isVisible());

    // The mixed spectrum subtracted from itself leaves nothing: Apply is disabled.
    oWnd.m_pListBoxB->item(1)->setSelected(true);
    oWnd.m_pListBoxB->item(0)->setSelected(false);
    EXPECT_FALSE(applyOf(oWnd)->isEnabled());
    // No known spectrum: disabled too.
    oWnd.m_pListBoxB->clearSelection();
    EXPECT_FALSE(applyOf(oWnd)->isEnabled());
}

// "Normalized" divides a shown spectrum by its largest value when that is above 0; a spectrum
// whose largest value is 0 or below is shown as it is (a division by a negative largest value
// would draw it upside down).
TEST(PureSpectrum, Normalized_DividesByAPositiveLargestValueOnly)
{
    // The y values of the plot's only line, as its export writes them.
    const auto plotValues = [](CHXSGLXYPlot1* pPlot) {
        QVector<double> values;
        QTemporaryFile oFile;
        if (!oFile.open())
            return values;
        FILE* pFile = std::fopen(QFile::encodeName(oFile.fileName()).constData(), "w");
        if (!pFile)
            return values;
        pPlot->writeDataToFile(pFile, ',');
        std::fclose(pFile);
        const QStringList lstLines = QString::fromUtf8(oFile.readAll()).split(QLatin1Char('\n'));
        for (int i = 2; i < lstLines.size() && !lstLines.at(i).isEmpty(); ++i)
            values << lstLines.at(i).section(QLatin1Char(','), 1, 1).toDouble();
        return values;
    };
    const struct {
        const char* what;
        QVector<double> values;
        QVector<double> shown;
    } cases[] = {{"largest value 4", {1, 2, 4, 2}, {0.25, 0.5, 1, 0.5}},
                 {"largest value -1", {-1, -2, -8, -2}, {-1, -2, -8, -2}},
                 {"largest value 0", {0, -2, -8, -2}, {0, -2, -8, -2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpumVyreCPSWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
        QList<SpectrumPlotParams> lst = {spectrum(QStringLiteral("AF"), QStringLiteral("lime"), {1, 1, 1, 1}),
                                         spectrum(QStringLiteral("Neg"), QStringLiteral("red"), c.values)};
        oWnd.show();
        ASSERT_TRUE(oWnd.setSpectrumList(lst));
        ASSERT_EQ(oWnd.m_pListBoxA->currentItem()->text(), QStringLiteral("2:Neg"));
        ASSERT_TRUE(oWnd.m_pNormalizedA->isChecked());
        EXPECT_EQ(plotValues(oWnd.plotA()), c.shown);
    }
}

TEST(PureSpectrum, SaveTarget_NineSpectraAndTheFirstFreeColour)
{
    SpumVyreCPSWnd oWnd(nullptr, nullptr, false, Qt::WindowFlags());
    // Nine spectra: no "New"; the last entry proposes UMX9 in the ninth colour.
    QList<SpectrumPlotParams> lstNine = spectra(9);
    ASSERT_TRUE(oWnd.setSpectrumList(lstNine));
    EXPECT_EQ(itemsOf(oWnd.m_pIndexCB), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    oWnd.m_pIndexCB->setCurrentIndex(2);
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("S3"));
    EXPECT_EQ(oWnd.m_pColorCB->currentText(), QStringLiteral("blue"));
    oWnd.m_pIndexCB->setCurrentIndex(8);
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("UMX9"));
    EXPECT_EQ(oWnd.m_pColorCB->currentText(), QStringLiteral("green"));

    // Eight spectra in the first eight colours: "New", UMX9, green.
    QList<SpectrumPlotParams> lstEight = spectra(8);
    ASSERT_TRUE(oWnd.setSpectrumList(lstEight));
    EXPECT_EQ(oWnd.m_pIndexCB->currentText(), QStringLiteral("New"));
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("UMX9"));
    EXPECT_EQ(oWnd.m_pColorCB->currentText(), QStringLiteral("green"));
    // One of them green: the first free colour from the ninth on is brown; the target stays.
    QStringList lstColors = CSD_strColors.mid(0, 8);
    lstColors[3] = QStringLiteral("green");
    QList<SpectrumPlotParams> lstGreen = spectra(8, lstColors);
    ASSERT_TRUE(oWnd.setSpectrumList(lstGreen));
    EXPECT_EQ(oWnd.m_pColorCB->currentText(), QStringLiteral("brown"));
    EXPECT_EQ(oWnd.m_pIndexCB->currentText(), QStringLiteral("New"));
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("UMX9"));

    // A spectrum without data is no list item; with the ninth colour in use it is the target.
    QList<SpectrumPlotParams> lstEmpty = spectra(8, lstColors);
    lstEmpty[5].setSpectrumData(vec({0, 0, 0, 0}));
    ASSERT_TRUE(oWnd.setSpectrumList(lstEmpty));
    EXPECT_EQ(oWnd.m_pListBoxA->count(), 7);
    EXPECT_EQ(oWnd.m_pIndexCB->currentText(), QStringLiteral("6"));
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("S6"));
    // With the ninth colour free, "New" is proposed after all.
    QList<SpectrumPlotParams> lstFree = spectra(8);
    lstFree[5].setSpectrumData(vec({0, 0, 0, 0}));
    ASSERT_TRUE(oWnd.setSpectrumList(lstFree));
    EXPECT_EQ(oWnd.m_pIndexCB->currentText(), QStringLiteral("New"));
    EXPECT_EQ(oWnd.m_pNameLE->text(), QStringLiteral("UMX9"));
}

TEST(PureSpectrum, ConsoleCompute_WindowResultBecomesANewRowAndTheCloseBlockIsReleased)
{
    // A cube of four emission slices whose keys the spectra share.
    CImageCube oCube;
    oCube.setCube(8, 8, 1, 4, {});
    for (int s = 0; s < 4; ++s) {
        VTNT::Vector<float> v(64);
        for (int p = 0; p < 64; ++p)
            v[p] = static_cast<float>(s + p);
        oCube.fillData(0, s, v);
    }
    oCube.m_oColorImage = QImage(8, 8, QImage::Format_RGB32);
    oCube.m_oColorImage.fill(Qt::darkGray);
    SpumVyreConsoleWnd oConsole(nullptr, nullptr, false, Qt::WindowFlags());
    oConsole.resize(900, 600);
    oConsole.show();
    QList<SSD_KeyPair> lstKeys = keys(4);
    oConsole.setImageCube(lstKeys, SD_AXIS_EMISSION, &oCube);
    QList<SpectrumPlotParams> lst = {spectrum(QStringLiteral("AF"), QStringLiteral("lime"), {1, 1, 1, 1}),
                                     spectrum(QStringLiteral("Mix"), QStringLiteral("red"), {1, 1, 3, 4})};
    oConsole.setSpectrumList(lst);
    QAbstractButton* pCompute = oConsole.form().m_pComputeSpectrum;
    ASSERT_TRUE(pCompute->isVisibleTo(&oConsole));
    ASSERT_TRUE(pCompute->isEnabled());
    const bool bCanClose = CHXUtilityFns::canClose();

    bool bSeen = false;
    bool bClosable = true;
    QString strEquation;
    QTimer::singleShot(0, [&] {
        auto* pWnd = qobject_cast<SpumVyreCPSWnd*>(QApplication::activeModalWidget());
        if (!pWnd)
            return;
        bSeen = true;
        bClosable = CHXUtilityFns::canClose();
        strEquation = pWnd->m_pResultEqLE->text();
        applyOf(*pWnd)->click();
        pWnd->m_pButtonBox->button(QDialogButtonBox::Close)->click();
    });
    pCompute->click();
    ASSERT_TRUE(bSeen) << "Compute did not run the window";
    EXPECT_FALSE(bClosable) << "the program may not close while the window runs";
    EXPECT_EQ(CHXUtilityFns::canClose(), bCanClose);
    EXPECT_EQ(strEquation, QStringLiteral("A-1*B"));

    QList<SpectrumPlotParams> lstAll = oConsole.getAllSpectra();
    ASSERT_EQ(lstAll.size(), 3);
    EXPECT_FALSE(lstAll[1].getCurCtrl().bSelected) << "the mixed spectrum is unticked";
    EXPECT_EQ(lstAll[2].getCurCtrl().strName, QStringLiteral("UMX3"));
    EXPECT_EQ(lstAll[2].getCurCtrl().strColor, QStringLiteral("blue"));
    const VTNT::Vector<double> v = lstAll[2].getSpectrumData();
    ASSERT_EQ(v.size(), 4);
    EXPECT_NEAR(v[0], 0.0, 1e-9);
    EXPECT_NEAR(v[2], 2.0, 1e-9);
    EXPECT_NEAR(v[3], 3.0, 1e-9);

    // A close block that another part of the program holds while the window runs stays after it,
    // and is released by its holder.
    CHXUtilityFns::setCanClose(false);
    bSeen = false;
    QTimer::singleShot(0, [&] {
        auto* pWnd = qobject_cast<SpumVyreCPSWnd*>(QApplication::activeModalWidget());
        if (!pWnd)
            return;
        bSeen = true;
        pWnd->m_pButtonBox->button(QDialogButtonBox::Close)->click();
    });
    pCompute->click();
    ASSERT_TRUE(bSeen);
    EXPECT_FALSE(CHXUtilityFns::canClose()) << "the window released a block it did not take";
    CHXUtilityFns::setCanClose(true);
    EXPECT_EQ(CHXUtilityFns::canClose(), bCanClose) << "the window left a block of its own";

    // A spectrum without a name: a warning and no window.
    oConsole.getRows().at(0)->m_pNameEdit->setText(QString());
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
    bSeen = false;
    QTimer::singleShot(0, [&] { bSeen = qobject_cast<SpumVyreCPSWnd*>(QApplication::activeModalWidget()) != nullptr; });
    pCompute->click();
    QApplication::processEvents();
    EXPECT_FALSE(bSeen);
    ASSERT_EQ(oBoxes.texts().size(), 1);
    EXPECT_EQ(oBoxes.texts().first(), QStringLiteral("Please enter a name for each unmixing component"));
}

TEST(PureSpectrum, ConsoleTakesAResult_TargetKeepsItsChannelAndAStaleTargetIsIgnored)
{
    CImageCube oCube;
    oCube.setCube(8, 8, 1, 4, {});
    for (int s = 0; s < 4; ++s) {
        VTNT::Vector<float> v(64);
        for (int p = 0; p < 64; ++p)
            v[p] = static_cast<float>(s + p);
        oCube.fillData(0, s, v);
    }
    oCube.m_oColorImage = QImage(8, 8, QImage::Format_RGB32);
    SpumVyreConsoleWnd oConsole(nullptr, nullptr, false, Qt::WindowFlags());
    oConsole.show();
    QList<SSD_KeyPair> lstKeys = keys(4);
    oConsole.setImageCube(lstKeys, SD_AXIS_EMISSION, &oCube);
    QList<SpectrumPlotParams> lst = {spectrum(QStringLiteral("AF"), QStringLiteral("lime"), {1, 1, 1, 1}),
                                     spectrum(QStringLiteral("Mix"), QStringLiteral("red"), {1, 1, 3, 4}),
                                     spectrum(QStringLiteral("Old"), QStringLiteral("gold"), {5, 5, 5, 5})};
    oConsole.setSpectrumList(lst);
    auto* pWnd = oConsole.findChild<SpumVyreCPSWnd*>();
    ASSERT_NE(pWnd, nullptr);
    // Spectrum 3 unticked, the first one (which the result is copied from) ticked.
    oConsole.getRows().at(2)->m_pSelectButton->setChecked(false);
    ASSERT_TRUE(oConsole.getAllSpectra()[0].getCurCtrl().bSelected);
    QList<SpectrumPlotParams> lstRows = oConsole.getAllSpectra();
    ASSERT_TRUE(pWnd->setSpectrumList(lstRows));
    const SSD_SpectrumCtrl sBefore = oConsole.getAllSpectra()[2].getCurCtrl();
    ASSERT_FALSE(sBefore.bSelected);

    // The result replaces spectrum 3 with its control settings (a new name and colour, the
    // selection it carries); the row keeps its place and paint channel (not those of the first
    // spectrum, which the result was copied from: two rows would paint one channel).
    pWnd->m_pIndexCB->setCurrentIndex(2);
    pWnd->m_pNameLE->setText(QStringLiteral("Label"));
    pWnd->m_pColorCB->setCurrentIndex(CSD_strColors.indexOf(QStringLiteral("cyan")));
    applyOf(*pWnd)->click();
    QList<SpectrumPlotParams> lstAfter = oConsole.getAllSpectra();
    ASSERT_EQ(lstAfter.size(), 3);
    const SSD_SpectrumCtrl sAfter = lstAfter[2].getCurCtrl();
    EXPECT_EQ(sAfter.strName, QStringLiteral("Label"));
    EXPECT_EQ(sAfter.strColor, QStringLiteral("cyan"));
    EXPECT_TRUE(sAfter.bSelected);
    EXPECT_EQ(sAfter.nChannel, sBefore.nChannel);
    EXPECT_EQ(sAfter.nIndex, sBefore.nIndex);
    EXPECT_NEAR(lstAfter[2].getSpectrumData()[3], 3.0, 1e-9);
    EXPECT_FALSE(lstAfter[1].getCurCtrl().bSelected);

    // A target the list no longer reaches (rows removed since the window was filled) changes
    // nothing.
    QList<SpectrumPlotParams> lstFour = {lst[0], lst[1], lst[2], spectrum(QStringLiteral("X"), QStringLiteral("pink"), {1, 2, 3, 4})};
    ASSERT_TRUE(pWnd->setSpectrumList(lstFour));
    ASSERT_EQ(pWnd->m_pIndexCB->currentText(), QStringLiteral("New"));
    const QList<SpectrumPlotParams> lstKept = oConsole.getAllSpectra();
    QMetaObject::invokeMethod(&oConsole, "onUpdateSpectrum", Q_ARG(int, 1));
    QList<SpectrumPlotParams> lstNow = oConsole.getAllSpectra();
    ASSERT_EQ(lstNow.size(), lstKept.size()) << "target 5 of a list of 3 made no row";
    EXPECT_EQ(lstNow[1].getCurCtrl().bSelected, QList<SpectrumPlotParams>(lstKept)[1].getCurCtrl().bSelected);
}
