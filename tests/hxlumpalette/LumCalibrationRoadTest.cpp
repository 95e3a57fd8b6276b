// The luminescence palette's calibration choice on a generated tomography sequence: the
// luminescent entries of a real well-plate archive offered in order, the "Calibration Result"
// window with the rows of a chosen calibration, the choice the sequence window keeps coming back
// after a refill, and a result whose calibration the library no longer has.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "LumRoadFixture.h"
#include "DataLibraryTestSupport.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace lumroad;

namespace {

QStringList items(const QComboBox* pBox)
{
    QStringList lst;
    for (int i = 0; i < pBox->count(); ++i)
        lst << pBox->itemText(i);
    return lst;
}

QList<QStringList> tableRows(const QTableWidget* pTable)
{
    QList<QStringList> lst;
    for (int r = 0; r < pTable->rowCount(); ++r) {
        QStringList lstRow;
        for (int c = 0; c < pTable->columnCount(); ++c)
            lstRow << (pTable->item(r, c) ? pTable->item(r, c)->text() : QString());
        lst << lstRow;
    }
    return lst;
}

} // namespace

TEST_F(LumTomographyRoad, Calibration_EntriesInOrderWindowShowsTheRowsChoiceKeptAfterARefill)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    QTemporaryDir oLibrary;
    const QString strArchive = oLibrary.path() + QStringLiteral("/WPQuant.hxz");
    const QByteArray oMouse = "#SEQ123\n$Cells\n\n560 2.5e3\n580 0\n600 x\n620  3.0e3   extra\n  Open    4.0e4  \n";
    ASSERT_NO_FATAL_FAILURE(datalibrarytest::packFiles(strArchive, oLibrary.path(),
                                                     {{QStringLiteral("BL-10.txt"), "#C1\n$Cells\nOpen 1e3\n"},
                                                      {QStringLiteral("BL-9.txt"), "#C2\n$Cells\nOpen 1e3\n"},
                                                      {QStringLiteral("BL-MouseA_2.txt"), oMouse},
                                                      {QStringLiteral("BL-MouseA_10.txt"), "#CLICK7\n$Photons\nOpen 2e3\n"},
                                                      {QStringLiteral("FL-3.txt"), "#F\n$Dye\n500 600 1 2\n"},
                                                      {QStringLiteral("BL-plate"), "#P\n$Cells\nOpen 5e3\n"},
                                                      {QStringLiteral("BL-one.txt"), "#O\n$Cells\nOpen 5e3\n"}}));
    palette.m_strWPQuantArchive = strArchive;
    palette.onDatabaseChanged();
    // Luminescent entries only, numbers by value, then by name and number; a name that "None"
    // holds is not offered.
    EXPECT_EQ(items(palette.m_pWPQuantResultCB),
              (QStringList{QStringLiteral("None"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("MouseA_2"),
                           QStringLiteral("MouseA_10"), QStringLiteral("plate")}));
    EXPECT_FALSE(palette.m_pWPQuantResultPB->isEnabled());
    EXPECT_FALSE(palette.m_pWPQuantResultPB->icon().isNull());

    // MouseA_2 chosen: its table in the "Calibration Result" window, one row per two-word line
    // with a flux that is a number other than 0.
    palette.m_pWPQuantResultCB->setCurrentIndex(palette.m_pWPQuantResultCB->findText(QStringLiteral("MouseA_2")));
    ASSERT_TRUE(palette.m_pWPQuantResultPB->isEnabled());
    EXPECT_EQ(pWindow->getCurrentQuantification(), QStringLiteral("MouseA_2"));
    palette.m_pWPQuantResultPB->click();
    CHXSWPQuantResultWindow* pTableWindow = palette.m_pWPQuantResultWnd;
    ASSERT_NE(pTableWindow, nullptr);
    EXPECT_TRUE(pTableWindow->isVisible());
    EXPECT_EQ(pTableWindow->windowTitle(), QStringLiteral("Calibration Result"));
    EXPECT_EQ(pTableWindow->objectName(), QStringLiteral("Calibration Result Window"));
    EXPECT_FALSE(pTableWindow->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(pTableWindow->m_pWPQuantSequenceNameLB->text(), QStringLiteral("<b>For Sequence : SEQ123</b>"));
    EXPECT_EQ(pTableWindow->m_pWPQuantFLTypeNameLB->text(), QStringLiteral("Measurement Type : Cells"));
    QTableWidget* pTable = pTableWindow->m_pWPQuantResultTW;
    ASSERT_EQ(pTable->columnCount(), 2);
    EXPECT_EQ(pTable->horizontalHeaderItem(0)->text(), QStringLiteral("Emission\n[nm]"));
    EXPECT_EQ(pTable->horizontalHeaderItem(1)->text(), QStringLiteral("Total Flux/cell\n[p/s/cell]"));
    EXPECT_EQ(pTable->horizontalHeaderItem(0)->toolTip(), QStringLiteral("Emission Wavelength"));
    EXPECT_EQ(pTable->horizontalHeaderItem(1)->toolTip(), QStringLiteral("Total Flux per cell"));
    EXPECT_EQ(tableRows(pTable), (QList<QStringList>{{QStringLiteral("560"), QStringLiteral("2.5e3")},
                                                     {QStringLiteral("Open"), QStringLiteral("4.0e4")}}));
    EXPECT_FALSE(pTable->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(pTableWindow->pos(), QPoint(0, 70));
    EXPECT_EQ(pTableWindow->getParentID(), palette.m_strSequenceId);

    // Closed and asked for again: the same window, at the same place; another calibration, a click
    // of its own.
    pTableWindow->close();
    EXPECT_FALSE(pTableWindow->isVisible());
    pTableWindow->move(200, 300);
    palette.m_pWPQuantResultCB->setCurrentIndex(palette.m_pWPQuantResultCB->findText(QStringLiteral("MouseA_10")));
    palette.m_pWPQuantResultPB->click();
    EXPECT_EQ(palette.m_pWPQuantResultWnd, pTableWindow);
    EXPECT_TRUE(pTableWindow->isVisible());
    EXPECT_EQ(pTableWindow->pos(), QPoint(0, 70));
    EXPECT_EQ(pTableWindow->m_pWPQuantSequenceNameLB->text(), QStringLiteral("<b>For Click : CLICK7</b>"));
    EXPECT_EQ(pTableWindow->m_pWPQuantFLTypeNameLB->text(), QStringLiteral("Measurement Type : Photons"));
    EXPECT_EQ(tableRows(pTable), (QList<QStringList>{{QStringLiteral("Open"), QStringLiteral("2e3")}}));

    // The library changes: the sequence window's calibration is chosen again, with its table.
    palette.onDatabaseChanged();
    EXPECT_EQ(palette.m_pWPQuantResultCB->currentText(), QStringLiteral("MouseA_10"));
    EXPECT_TRUE(palette.m_pWPQuantResultPB->isEnabled());
    EXPECT_EQ(pSequence->m_oWPQuantData.WellPlateName, QStringLiteral("MouseA_10"));

    // A calibration the library no longer has: the box says so and "None" stays chosen.
    pWindow->setCurrentQuantification(QStringLiteral("MouseB_1"));
    Shown oShown;
    answerNextBox(QMessageBox::Ok, oShown);
    palette.onDatabaseChanged();
    EXPECT_EQ(oShown.strText, QStringLiteral("Well Plate Quantification not found in database.  Set to 'None' "));
    EXPECT_EQ(palette.m_pWPQuantResultCB->currentText(), QStringLiteral("None"));

    // A shown result names a calibration that is gone: the activity log says so, the row keeps
    // its name, and the window's calibration becomes "None"; a known one becomes the window's.
    const QString strGone = QStringLiteral("Calibration value not found in Well Plate Quant database for conversion to "
                                           "calibrated units. Calibrated units can only be obtained by loading, for this "
                                           "saved result.");
    struct Case {
        QString value;
        int logged;
        QString current;
    };
    for (const Case& c : {Case{QStringLiteral("MouseB_1"), 1, QStringLiteral("None")},
                          Case{QStringLiteral("mousea_2"), 0, QStringLiteral("mousea_2")},
                          Case{QStringLiteral("Result not found"), 1, QStringLiteral("None")}}) {
        SCOPED_TRACE(c.value.toStdString());
        m_pLog->clear();
        pWindow->setCurrentQuantification(QStringLiteral("before"));
        QStringList lstKeys{QStringLiteral("Total flux"), QStringLiteral("Quantification Selection:")};
        QStringList lstValues{QStringLiteral("1.0e9"), c.value};
        palette.updateResultsView(lstKeys, lstValues);
        EXPECT_EQ(column(palette.m_pBTOMResultsLV, 1), lstValues);
        EXPECT_EQ(m_pLog->count(strGone, 2), c.logged);
        EXPECT_EQ(pWindow->getCurrentQuantification(), c.current);
    }

    // The sequence closes: its calibration table goes with it, once the closing has returned.
    ASSERT_TRUE(pTableWindow->isVisible());
    palette.onSequenceRemoved(pSequence);
    EXPECT_TRUE(pTableWindow->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(pTableWindow->isVisible());
}

#endif
