// The unmixing palette on generated sequences: the image table and methods of a spectral
// sequence, the header handlers, one engine per sequence, a Library run through the library
// window with its result saved beside the sequence, loaded back and deleted, and the rules that
// keep result files inside the result folder.

#include "UnmixingFixture.h"

#include "files/SpumVyreDatabase.h"
#include "records/SpumVyreSpectrumCtrl.h"
#include "palette/CHXSSpumVyrePalette.h"
#include "windows/SpUnmixSpectrumLibraryWnd.h"
#include "windows/SpumVyrePCAWnd.h"
#include "windows/CHXSDistributionView.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HostileResultEntries.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtest/RefusedMenuNames.h"
#include "hxtest/ShownBoxes.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFileInfo>
#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace hxunmixtest;

namespace {

int tickedBoxes(QTableWidget* pTable)
{
    int n = 0;
    for (int r = 0; r < pTable->rowCount(); ++r)
        for (int c = 0; c < pTable->columnCount(); ++c)
            if (auto* pBox = qobject_cast<QCheckBox*>(pTable->cellWidget(r, c)))
                n += pBox->isChecked() ? 1 : 0;
    return n;
}

/// Answers the next library window: picks \a strLibrary, ticks all its spectra and applies.
void answerLibraryWindow(const QString& strLibrary)
{
    auto* pTimer = new QTimer;
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, strLibrary] {
        auto* pWindow = qobject_cast<SpUnmixSpectrumLibraryWnd*>(QApplication::activeModalWidget());
        if (!pWindow)
            return;
        pTimer->stop();
        pTimer->deleteLater();
        const QList<QListWidgetItem*> lstItems = pWindow->m_pSpumLibraryList->findItems(strLibrary, Qt::MatchExactly);
        if (lstItems.isEmpty()) {
            pWindow->onClickCancel();
            return;
        }
        pWindow->m_pSpumLibraryList->setCurrentItem(lstItems.first());
        pWindow->onUpdateCurrentLibrary();
        QStringList lstNames;
        for (SpumVyreSpectrumCtrl* pRow : pWindow->rows())
            lstNames << pRow->getCurCtrl().strName;
        pWindow->setChosenSpectra(lstNames);
        pWindow->m_pNextBtn->click();
    });
    pTimer->start(0);
}

/// The palette made the sequence's, with the Library method over a library of the sequence's
/// true spectra.
testing::AssertionResult libraryMethodOnTheTruth(OpenedSpectral& oData, CHXSSpumVyrePalette& oPalette)
{
    if (!oData.ok())
        return testing::AssertionFailure() << "the sequence did not open";
    oPalette.onSequenceChanged(oData.sequence());
    if (!oPalette.getSpumVyre() || !oData.engine()->buildDatasetInfo())
        return testing::AssertionFailure() << "the palette has no engine for the sequence";
    if (!QDir().mkpath(SpumVyreDatabase::libraryFolder()))
        return testing::AssertionFailure() << "no library folder";
    QList<SpectrumPlotParams> lstTruth = oData.trueSpectra();
    if (!SpumVyreDatabase().addDatabase(SpumVyreDatabase::libraryFolder() + QStringLiteral("Truth.csv"), lstTruth,
                                        QStringLiteral("truth")))
        return testing::AssertionFailure() << "the library was not written";
    oPalette.m_pUnmixingMethodsCMB->setCurrentText(QStringLiteral("Library"));
    return testing::AssertionSuccess();
}

/// The small sequence of the result tests: 32 pixels square, 8 emission filters.
hxacqgen::SpectralSpec smallSpec()
{
    hxacqgen::SpectralSpec oSpec;
    oSpec.nSize = 32;
    oSpec.nChannels = 8;
    return oSpec;
}

/// Start Unmixing on the palette made by libraryMethodOnTheTruth, the library window answered
/// with the library of the true spectra: the run gives a result, not yet saved.
testing::AssertionResult unmixOnTheTruth(CHXSSpumVyrePalette& oPalette)
{
    answerLibraryWindow(QStringLiteral("Truth"));
    oPalette.onClickUnmixSpectra();
    if (!oPalette.getSpumVyre())
        return testing::AssertionFailure() << "the palette has no engine";
    if (oPalette.getSpumVyre()->m_nError != 0)
        return testing::AssertionFailure() << "the run failed with error " << oPalette.getSpumVyre()->m_nError;
    if (!oPalette.isResultModified())
        return testing::AssertionFailure() << "the result is not marked unsaved";
    return testing::AssertionSuccess();
}

} // namespace

TEST(UnmixingPalette, SpectralSequence_EmissionTableMethodsAndHeaderToggles)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyrePalette oPalette;
    EXPECT_EQ(oPalette.tabWidget1->currentIndex(), 0);
    EXPECT_FALSE(oPalette.m_pSpectrumAxisCMB->isEnabled());
    EXPECT_EQ(oPalette.m_pSpectrumAxisCMB->count(), 3);
    EXPECT_EQ(oPalette.m_pWaveLengthTable->rowCount(), 0);
    EXPECT_EQ(oPalette.m_pUnmixingMethodsCMB->count(), 0);
    EXPECT_FALSE(oPalette.getSequenceValidity());

    oPalette.onSequenceChanged(oData.sequence());
    EXPECT_TRUE(oPalette.getSequenceValidity());
    ASSERT_EQ(oPalette.engineCount(), 1);
    EXPECT_EQ(oPalette.m_pSpectrumAxisCMB->count(), 1);
    EXPECT_EQ(oPalette.m_pSpectrumAxisCMB->itemText(0), QStringLiteral("Emission"));
    EXPECT_FALSE(oPalette.m_pSpectrumAxisCMB->isEnabled());
    ASSERT_EQ(oPalette.m_pWaveLengthTable->columnCount(), 1);
    EXPECT_EQ(oPalette.m_pWaveLengthTable->horizontalHeaderItem(0)->text(), QStringLiteral("465"));
    ASSERT_EQ(oPalette.m_pWaveLengthTable->rowCount(), 20);
    EXPECT_EQ(oPalette.m_pWaveLengthTable->verticalHeaderItem(0)->text(), QStringLiteral("500"));
    EXPECT_EQ(oPalette.m_pWaveLengthTable->verticalHeaderItem(19)->text(), QStringLiteral("880"));
    EXPECT_EQ(tickedBoxes(oPalette.m_pWaveLengthTable), 20);
    QStringList lstMethods;
    for (int i = 0; i < oPalette.m_pUnmixingMethodsCMB->count(); ++i)
        lstMethods << oPalette.m_pUnmixingMethodsCMB->itemText(i);
    EXPECT_TRUE(lstMethods.contains(QStringLiteral("Library"))) << lstMethods.join(',').toStdString();
    EXPECT_EQ(oPalette.m_pUnmixingMethodsCMB->currentIndex(), 0);

    // A row header unticks its one box, a second click ticks it again; the selection follows.
    oPalette.onClickVHeader(3);
    EXPECT_EQ(tickedBoxes(oPalette.m_pWaveLengthTable), 19);
    EXPECT_EQ(oPalette.getSelectedKeys().size(), 19);
    EXPECT_FALSE(oPalette.getSelectedKeys().contains(SSD_KeyPair(QStringLiteral("465"), QStringLiteral("560"))));
    oPalette.onClickVHeader(3);
    EXPECT_EQ(oPalette.getSelectedKeys().size(), 20);
    oPalette.onClickVHeader(-1);
    EXPECT_EQ(oPalette.getSelectedKeys().size(), 20);
    EXPECT_TRUE(oPalette.checkWaveLengthSelected());

    // Unticking the only column leaves too few images: the box says so and the last selection
    // comes back.
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
    oPalette.onClickHHeader(0);
    EXPECT_EQ(tickedBoxes(oPalette.m_pWaveLengthTable), 20);
    EXPECT_TRUE(oBoxes.texts().contains(QStringLiteral("Invalid image selection. Will restore to the last used selection.")))
        << oBoxes.texts().join('|').toStdString();
}

TEST(UnmixingPalette, TwoSequences_OneEngineEachAndReusedOnReturn)
{
    hxacqgen::SpectralSpec oSpecA;
    oSpecA.nSize = 16;
    oSpecA.nChannels = 4;
    OpenedSpectral oA{oSpecA};
    ASSERT_TRUE(oA.ok());
    hxacqgen::SpectralSpec oSpecB = oSpecA;
    oSpecB.strName = QStringLiteral("SpecB");
    OpenedSpectral oB{oSpecB};
    ASSERT_TRUE(oB.ok());
    CHXSSpumVyrePalette oPalette;
    oPalette.onSequenceChanged(oA.sequence());
    CHXSSpumVyre* pEngineA = oPalette.getSpumVyre();
    oPalette.onSequenceChanged(oB.sequence());
    CHXSSpumVyre* pEngineB = oPalette.getSpumVyre();
    oPalette.onSequenceChanged(oA.sequence());
    EXPECT_EQ(oPalette.engineCount(), 2);
    EXPECT_NE(pEngineA, pEngineB);
    EXPECT_EQ(oPalette.getSpumVyre(), pEngineA);
    EXPECT_EQ(oPalette.m_pWaveLengthTable->rowCount(), 4);

    // The closing sequence's engine goes; the current one is forgotten with it.
    oPalette.onCloseSequenceDataset(oA.sequence());
    EXPECT_EQ(oPalette.engineCount(), 1);
    EXPECT_EQ(oPalette.getSpumVyre(), nullptr);
    EXPECT_EQ(oPalette.engineFor(oB.sequence()->getSequenceID()), pEngineB);
}

TEST(UnmixingPalette, LibraryRun_SavedTwiceLoadedAndDeleted)
{
    OpenedSpectral oData{smallSpec()};
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyrePalette oPalette;
    oPalette.onSequenceChanged(oData.sequence());
    ASSERT_NE(oPalette.getSpumVyre(), nullptr);
    // The true spectra (over the keys of an engine of the fixture) as a library of the support root.
    ASSERT_TRUE(oData.engine()->buildDatasetInfo());
    QList<SpectrumPlotParams> lstTruth = oData.trueSpectra();
    ASSERT_TRUE(QDir().mkpath(SpumVyreDatabase::libraryFolder()));
    ASSERT_TRUE(SpumVyreDatabase().addDatabase(SpumVyreDatabase::libraryFolder() + QStringLiteral("Truth.csv"), lstTruth,
                                               QStringLiteral("truth")));

    answerLibraryWindow(QStringLiteral("Truth"));
    oPalette.m_pUnmixingMethodsCMB->setCurrentText(QStringLiteral("Library"));
    oPalette.onClickUnmixSpectra();
    CHXSSpumVyre* pEngine = oPalette.getSpumVyre();
    ASSERT_EQ(pEngine->m_nError, 0) << pEngine->getErrorMsg().toStdString();
    EXPECT_EQ(pEngine->getComponentCount(), 3);
    EXPECT_EQ(oPalette.tabWidget1->currentIndex(), 1) << "a finished run shows the Results tab";
    EXPECT_TRUE(oPalette.isResultModified());
    EXPECT_TRUE(oPalette.isEnabled());
    EXPECT_TRUE(CHXUtilityFns::canClose()) << "the run released the closing guard";
    EXPECT_GT(oPalette.m_pSPUnResultsLV->topLevelItemCount(), 0);
    EXPECT_TRUE(oPalette.m_pSavedResultsCB->currentText().startsWith(QLatin1String("SPUM_1")))
        << oPalette.m_pSavedResultsCB->currentText().toStdString();
    EXPECT_EQ(pEngine->m_pProgress, nullptr);

    // A first save refused for its name makes no "XML" folder.
    const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
    {
        const QString strNew = oPalette.m_pSavedResultsCB->currentText();
        const hxtest::RefusedMenuName refused = hxtest::refusedMenuNames().first();
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        oPalette.m_pSavedResultsCB->setEditText(refused.name);
        EXPECT_FALSE(oPalette.onClickSaveResults());
        EXPECT_EQ(oBoxes.texts(), QStringList{refused.message});
        EXPECT_FALSE(QFileInfo::exists(strXML));
        oPalette.m_pSavedResultsCB->setEditText(strNew);
    }

    // Saved under SPUM_1 (the "(new)" dropped), then again under another name within the same
    // second: two index entries, two files.
    ASSERT_TRUE(oPalette.onClickSaveResults());
    EXPECT_FALSE(oPalette.isResultModified());
    // Spectra edited in the console after the first save stay an edit of the console: saving the
    // result again leaves them to be unmixed, and the result keeps the spectra it was made from.
    SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
    ASSERT_EQ(pConsole->getRows().size(), 3);
    pConsole->getRows().at(2)->m_pSelectButton->click();
    ASSERT_TRUE(pConsole->isModified());
    ASSERT_TRUE(pConsole->form().m_pUnmixBtn->isEnabled());
    oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Second"));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    EXPECT_TRUE(pConsole->isModified());
    EXPECT_TRUE(pConsole->form().m_pUnmixBtn->isEnabled());
    EXPECT_EQ(pConsole->getSpectrumList().size(), 2);
    {
        QDomDocument oNext;
        ASSERT_TRUE(oNext.setContent(pEngine->getXMLForUnmixingResults()));
        const QDomNodeList lstSpectra = oNext.documentElement().firstChildElement(QStringLiteral("SpectrumList")).childNodes();
        ASSERT_EQ(lstSpectra.size(), 3);
        for (int i = 0; i < lstSpectra.size(); ++i)
            EXPECT_EQ(lstSpectra.at(i).toElement().attribute(QStringLiteral("Selected")), QStringLiteral("1")) << i;
    }
    const QStringList lstFiles = QDir(strXML + QStringLiteral("/SpecUnmix")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    EXPECT_EQ(lstFiles.size(), 2) << lstFiles.join(',').toStdString();
    // A copy in the result folder itself, for an entry of an older index below.
    ASSERT_TRUE(QFile::copy(strXML + QStringLiteral("/SpecUnmix/") + lstFiles.value(0), strXML + QStringLiteral("/Legacy-1.xml")));
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("Second")}));
    QFile oFirst(strXML + QStringLiteral("/SpecUnmix/") + lstFiles.value(0));
    ASSERT_TRUE(oFirst.open(QIODevice::ReadOnly));
    QDomDocument oDoc;
    ASSERT_TRUE(oDoc.setContent(oFirst.readAll()));

    // A name the index would read back as another one is refused at saving and at renaming, with
    // the character named; nothing is written.
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        oPalette.m_pSavedResultsCB->setEditText(c.name);
        EXPECT_FALSE(oPalette.onClickSaveResults());
        EXPECT_FALSE(oPalette.renameSelectedResult());
        EXPECT_EQ(oBoxes.texts(), (QStringList{c.message, c.message}));
        EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("Second")}));
        EXPECT_EQ(QDir(strXML + QStringLiteral("/SpecUnmix")).entryList({QStringLiteral("*.xml")}, QDir::Files), lstFiles);
    }

    // Loading ignores the name's case.
    oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("spum_1"));
    oPalette.onClickLoadResults();
    EXPECT_GT(oPalette.m_pSPUnResultsLV->topLevelItemCount(), 0);
    EXPECT_EQ(pEngine->getComponentCount(), 3);

    // Renamed as the user does it: the name typed into the box, then Return; Escape puts the
    // chosen name back and renames nothing.
    QLineEdit* pNameEdit = oPalette.m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pNameEdit, nullptr);
    const auto typeName = [&](const QString& strName, Qt::Key eKey) {
        oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("Second")));
        pNameEdit->selectAll();
        QTest::keyClicks(pNameEdit, strName);
        QTest::keyClick(pNameEdit, eKey);
    };
    typeName(QStringLiteral("Other"), Qt::Key_Escape);
    EXPECT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("Second"));
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("Second")}));
    typeName(QStringLiteral("Renamed"), Qt::Key_Return);
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("Renamed")}));

    // A result whose file was removed by hand still leaves the index when deleted.
    QFile::remove(strXML + QStringLiteral("/SpecUnmix/") + lstFiles.value(1));
    {
        hxtest::ModalBoxCloser oYes(QMessageBox::Yes, true);
        oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Renamed"));
        oPalette.onClickDeleteResults();
    }
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), QStringList{QStringLiteral("SPUM_1")});

    // An entry of an older index names its file in the result folder itself: it is loaded from
    // there, renamed with its file name kept, and deleted from the index.
    const QString strIndex = strXML + QStringLiteral("/SPUM.txt");
    hxtest::HostileResultEntries::write(strIndex, hxtest::HostileResultEntries::indexText(
                                                      QStringLiteral("SPUM"), QStringLiteral("Legacy"), QStringLiteral("Legacy-1.xml")));
    oPalette.resultsTabControl()->updateSavedResultsForSelSeqId(oData.sequence()->getSequenceID());
    oPalette.m_pSPUnResultsLV->clear();
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Legacy"));
        oPalette.onClickLoadResults();
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
    }
    EXPECT_GT(oPalette.m_pSPUnResultsLV->topLevelItemCount(), 0);
    EXPECT_EQ(pEngine->getComponentCount(), 3);
    oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("Legacy")));
    pNameEdit->selectAll();
    QTest::keyClicks(pNameEdit, QStringLiteral("Older"));
    QTest::keyClick(pNameEdit, Qt::Key_Return);
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), QStringList{QStringLiteral("Older")});
    EXPECT_TRUE(hxtest::HostileResultEntries::read(strIndex).contains("FileName:\tLegacy-1.xml"));
    {
        hxtest::ModalBoxCloser oYes(QMessageBox::Yes, true);
        oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Older"));
        oPalette.onClickDeleteResults();
    }
    EXPECT_TRUE(oPalette.resultsTabControl()->getMenuNames().isEmpty());
}

// The save question of File > Close All (Yes, No, No to All): Escape stops the closing as Cancel
// would, with the result kept unsaved; No and No to All let it go on.
// A listed result whose file is gone does not load; the result shown before stays whole: its rows
// are listed again and the engine would write the same document as the one saved.
TEST(UnmixingPalette, LoadOfAResultWhoseFileIsGone_ShownResultKeptWithItsRows)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("First"));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    const int nRows = oPalette.m_pSPUnResultsLV->topLevelItemCount();
    ASSERT_GT(nRows, 0);
    const QRegularExpression oStamp(QStringLiteral("Date.Time=\"[^\"]*\""));
    const QString strShown = oPalette.getSpumVyre()->getXMLForUnmixingResults().replace(oStamp, QString());
    const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
    const QStringList lstFiles = QDir(strXML + QStringLiteral("/SpecUnmix")).entryList(QDir::Files);
    ASSERT_EQ(lstFiles.size(), 1);
    ASSERT_TRUE(QFile::remove(strXML + QStringLiteral("/SpecUnmix/") + lstFiles.first()));
    hxtest::PostedLogEntries oLog;
    hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
    oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("First")));
    oPalette.onClickLoadResults();
    EXPECT_TRUE(oLog.contains(QStringLiteral("SpumVyre: failed to load the result!"), 3));
    EXPECT_EQ(oPalette.m_pSPUnResultsLV->topLevelItemCount(), nRows);
    EXPECT_EQ(oPalette.getSpumVyre()->getXMLForUnmixingResults().replace(oStamp, QString()), strShown);
}

TEST(UnmixingPalette, CloseAllQuestion_EscapeStopsTheClosingNoAndNoToAllGoOn)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    const QString strIndex = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML/SPUM.txt");
    struct Case {
        const char* what;
        QMessageBox::StandardButton answer; ///< NoButton: Escape pressed
        bool goesOn;
    };
    // Escape comes last: the result it leaves unsaved would make the next run ask first.
    const Case cases[] = {{"No", QMessageBox::No, true}, {"No to All", QMessageBox::NoToAll, true}, {"Escape", QMessageBox::NoButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(unmixOnTheTruth(oPalette));
        const int nRows = oPalette.m_pSPUnResultsLV->topLevelItemCount();
        ASSERT_GT(nRows, 0);
        CHXUtilityFns::setCloseAllClicked(true);
        CHXUtilityFns::setNoToAllClicked(false);
        CHXSMessageBox::setCancelClicked(false);
        // The box is answered; a box that Escape left open is noted and answered No.
        QStringList lstButtons;
        bool bStayed = false;
        QPointer<QMessageBox> pEscaped;
        QTimer oAnswer;
        QObject::connect(&oAnswer, &QTimer::timeout, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            if (lstButtons.isEmpty())
                for (QAbstractButton* pButton : pBox->buttons())
                    lstButtons << pButton->text();
            if (c.answer != QMessageBox::NoButton) {
                pBox->button(c.answer)->click();
            } else if (pEscaped == pBox) {
                bStayed = true;
                pBox->button(QMessageBox::No)->click();
            } else {
                pEscaped = pBox;
                QTest::keyClick(pBox, Qt::Key_Escape);
            }
        });
        oAnswer.start(0);
        const bool bGoesOn = oPalette.askToSaveResults(false);
        oAnswer.stop();
        EXPECT_EQ(lstButtons.size(), 3) << lstButtons.join('|').toStdString();
        EXPECT_FALSE(bStayed) << "Escape left the question open";
        EXPECT_EQ(bGoesOn, c.goesOn);
        EXPECT_EQ(CHXSMessageBox::isCancelClicked(), !c.goesOn);
        EXPECT_EQ(CHXUtilityFns::getNoToAllClicked(), c.answer == QMessageBox::NoToAll);
        EXPECT_EQ(oPalette.isResultModified(), !c.goesOn);
        // The answer alone leaves the result shown and its rows listed; when the closing goes
        // on, the sequence's close takes both away, asking nothing more.
        EXPECT_EQ(oPalette.m_pSPUnResultsLV->topLevelItemCount(), nRows);
        if (c.goesOn) {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::Yes, true);
            oPalette.onCloseSequenceDataset(oData.sequence());
            EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
            EXPECT_EQ(oPalette.m_pSPUnResultsLV->topLevelItemCount(), 0);
            EXPECT_EQ(oPalette.getSpumVyre(), nullptr);
            ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
        }
        EXPECT_FALSE(QFileInfo::exists(strIndex)) << "nothing is saved";
    }
    CHXUtilityFns::setCloseAllClicked(false);
    CHXUtilityFns::setNoToAllClicked(false);
    CHXSMessageBox::setCancelClicked(false);
}

// The Name box is refilled by the palette after every run and save: only what the user types
// there is a name edit. Return with nothing typed renames nothing and shows no box; a name taken
// from the list after a Yes to the save question leaves the save to the default name; a typed
// name and Return rename the result.
TEST(UnmixingPalette, NameBoxRefilled_ReturnRenamesNothingAYesSavesUnderTheDefaultNameTypingRenames)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    const QString strID = oData.sequence()->getSequenceID();
    const QString strType = oPalette.getSpumVyre()->getUnmixingTypeStr();
    const QString strFailedRename = QStringLiteral("Unable to rename %1 analysis results for sequence [%2]...").arg(strType, strID);
    const QString strIndex = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML/SPUM.txt");
    QLineEdit* pNameEdit = oPalette.m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pNameEdit, nullptr);
    ASSERT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_1"));

    // Return in the Name box with nothing typed, under an activity log of its own (the runs keep
    // the fixture's support root): the boxes it brings up and whether a failed rename was hinted.
    const auto returnWithNothingTyped = [&](QStringList& lstBoxes) {
        hxtest::PostedLogEntries oLog;
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        QTest::keyClick(pNameEdit, Qt::Key_Return);
        lstBoxes = oBoxes.texts();
        return oLog.contains(strFailedRename, 16);
    };
    // Nothing saved yet: no rename is asked of a result that is not there.
    QStringList lstBoxes;
    EXPECT_FALSE(returnWithNothingTyped(lstBoxes));
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(strIndex));
    EXPECT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_1"));

    // Yes to the save question saves under the default name; the box is refilled with it.
    {
        hxtest::ModalBoxCloser oYes(QMessageBox::Yes, true);
        ASSERT_TRUE(oPalette.askToSaveResults(true));
        EXPECT_EQ(oYes.texts(), QStringList{QStringLiteral("Save %1 results for sequence [%2]?").arg(strType, oData.sequence()->getSequenceName())});
    }
    ASSERT_EQ(oPalette.resultsTabControl()->getMenuNames(), QStringList{QStringLiteral("SPUM_1")});

    // The next run: Return with nothing typed renames nothing now that an index is there.
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    ASSERT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_2"));
    EXPECT_FALSE(returnWithNothingTyped(lstBoxes));
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), QStringList{QStringLiteral("SPUM_1")});

    // Only the user's own choice of a name ends the default name of the Yes: with a text the
    // palette did not get from the user (written into the box, nothing typed) the run is saved
    // under its default name.
    oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Written"));
    ASSERT_TRUE(oPalette.m_pSaveButton->isEnabled());
    oPalette.m_pSaveButton->click();
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2")}));
    EXPECT_FALSE(oPalette.isResultModified());

    // A saved name taken from the list with the up key (the Save button then offers to
    // overwrite it) is the user's choice: the save asks before overwriting it.
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    ASSERT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_3"));
    QTest::keyClick(oPalette.m_pSavedResultsCB, Qt::Key_Up);
    ASSERT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_2"));
    EXPECT_EQ(oPalette.m_pSaveButton->text(), QStringLiteral("Overwrite"));
    {
        hxtest::ModalBoxCloser oNo(QMessageBox::No, true);
        oPalette.m_pSaveButton->click();
        EXPECT_EQ(oNo.texts(), QStringList{strType + QStringLiteral(" results are present under \"SPUM_2\".\n Do you want to overwrite?")});
    }
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2")}));

    // So is a typed name: the run is saved under it.
    pNameEdit->selectAll();
    QTest::keyClicks(pNameEdit, QStringLiteral("Liver"));
    oPalette.m_pSaveButton->click();
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(),
              (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2"), QStringLiteral("Liver")}));

    // The save ended that name edit: after the next run, and after choosing a saved result,
    // Return with nothing typed renames nothing and asks nothing.
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    EXPECT_FALSE(returnWithNothingTyped(lstBoxes));
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
    oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("SPUM_1")));
    EXPECT_FALSE(returnWithNothingTyped(lstBoxes));
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(),
              (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2"), QStringLiteral("Liver")}));

    // A name typed over SPUM_2 without Return, then something else before the Return: a saved
    // result chosen from the list, one chosen and loaded, a run (whose refill lists the same
    // names again). The typed name is no longer in the box: a click in the box and Return rename
    // nothing and show no box, and SPUM_2 keeps its name (so no later save takes it).
    {
        // The result of that run is let go (No to the save question), so nothing below asks.
        hxtest::ModalBoxCloser oNo(QMessageBox::No, true);
        ASSERT_TRUE(oPalette.askToSaveResults(true));
        ASSERT_EQ(oNo.texts().size(), 1);
    }
    const struct {
        const char* what;
        std::function<void()> between;
        const char* shown; ///< the box's text before the Return
    } betweens[] = {
        {"a saved result chosen", [&] { QTest::keyClick(oPalette.m_pSavedResultsCB, Qt::Key_Up); }, "SPUM_1"},
        {"a saved result chosen and loaded",
         [&] {
             QTest::keyClick(oPalette.m_pSavedResultsCB, Qt::Key_Up);
             oPalette.m_pLoadButton->click();
         },
         "SPUM_1"},
        {"a run", [&] { ASSERT_TRUE(unmixOnTheTruth(oPalette)); }, "SPUM_3"},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("SPUM_2")));
        pNameEdit->selectAll();
        QTest::keyClicks(pNameEdit, QStringLiteral("Typed1"));
        {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
            b.between();
            EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        }
        ASSERT_EQ(oPalette.m_pSavedResultsCB->currentText(), QString::fromLatin1(b.shown));
        QTest::mouseClick(pNameEdit, Qt::LeftButton);
        EXPECT_FALSE(returnWithNothingTyped(lstBoxes));
        EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
        EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(),
                  (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2"), QStringLiteral("Liver")}));
    }

    // A saved name typed over another one, in another case, and Return: the box selects that
    // entry, and the rename is refused with the message.
    oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("SPUM_1")));
    pNameEdit->selectAll();
    QTest::keyClicks(pNameEdit, QStringLiteral("spum_2"));
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        QTest::keyClick(pNameEdit, Qt::Key_Return);
        EXPECT_EQ(oBoxes.texts(), QStringList{QStringLiteral("Result \"SPUM_2\" already exist. Please choose a different name.")});
    }
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(),
              (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2"), QStringLiteral("Liver")}));

    // A name typed over a saved one and Return rename it.
    oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("SPUM_1")));
    pNameEdit->selectAll();
    QTest::keyClicks(pNameEdit, QStringLiteral("Kidneys"));
    QTest::keyClick(pNameEdit, Qt::Key_Return);
    EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(),
              (QStringList{QStringLiteral("Kidneys"), QStringLiteral("SPUM_2"), QStringLiteral("Liver")}));
}

namespace {

/// The rows of the palette's results table, "item=value" each, joined by '|'.
std::string resultRows(const CHXSSpumVyrePalette& oPalette)
{
    QStringList lstRows;
    for (int i = 0; i < oPalette.m_pSPUnResultsLV->topLevelItemCount(); ++i)
        lstRows << oPalette.m_pSPUnResultsLV->topLevelItem(i)->text(0) + QLatin1Char('=')
                       + oPalette.m_pSPUnResultsLV->topLevelItem(i)->text(1);
    return lstRows.join(QLatin1Char('|')).toStdString();
}

/// A point of \a pView on the picture \a nIndex; (-1, -1) when there is none.
QPoint pointOnPicture(CHXSDistributionView* pView, int nIndex)
{
    for (int y = 4; y < pView->height(); y += 4)
        for (int x = 4; x < pView->width(); x += 4)
            if (pView->imageIndexAtPosition(x, y) == nIndex)
                return QPoint(x + 8, y + 8);
    return QPoint(-1, -1);
}

/// Plays the program's side of a component picture opened from the console: as the main menu
/// loads any acquisition, it lets the open palettes ask to save their results first (the plug-in
/// relays that to the palette's question with Cancel), then loads the picture's dataset into an
/// image window of its own, which becomes the active data window; the window's close reaches the
/// palette as the application and the plug-in relay it. The window deletes itself when it closes.
class ComponentWindows {
public:
    explicit ComponentWindows(CHXSSpumVyrePalette& oPalette)
    {
        QObject::connect(&oPalette, &CHXSSpumVyrePalette::loadSpumResult, &oPalette,
                         [this, &oPalette](QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data*) {
                             oPalette.askToSaveResults(true);
                             if (CHXSMessageBox::isCancelClicked()) {
                                 CHXSMessageBox::setCancelClicked(false);
                                 return;
                             }
                             auto* pDataset = new CHXSDataset;
                             *pStatus = pDataset->loadDataset(strPath, nullptr, false, false);
                             if (*pStatus != HXS_NO_PROBLEM) {
                                 delete pDataset;
                                 return;
                             }
                             pDataset->setDatasetType(HXS_DATASET_CLICKINFO);
                             pDataset->setBelongsToSequence(nullptr);
                             auto* pWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
                             pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
                             pWindow->initInstance();
                             CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pWindow);
                             CHXSDataset::addDataset(pDataset);
                             QObject::connect(pWindow, &CHXSImageWindow::signalImgWndDatasetRemoved, &oPalette,
                                              &CHXSSpumVyrePalette::saveROIsFromClosingResultDataset);
                             if (bShow)
                                 pWindow->show();
                             m_pWindow = pWindow;
                             oPalette.onDatasetChanged(pDataset);
                         });
    }
    ~ComponentWindows()
    {
        if (m_pWindow)
            m_pWindow->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CHXSImageWindow* window() const { return m_pWindow.data(); }

private:
    QPointer<CHXSImageWindow> m_pWindow;
};

} // namespace

// The results table lists the result the console shows. Opening the Dye560 picture from the
// Unmixing tab (the program asks the palettes to save before it loads the picture's dataset) and
// closing its window with File > Close leave the table as it was, whether the result was saved
// first or is answered at that question; the rows go with the result: a new run, another
// sequence, the sequence's close. A sequence taken again while its console still shows its
// result (after another sequence's window was active) lists that result's rows again.
TEST(UnmixingPalette, ResultsTable_KeptWhileItsResultIsShown_GoneWithTheResult)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    oData.window()->resize(900, 700);
    oData.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(oData.window()));
    ComponentWindows oComponents(oPalette);
    const QString strQuestion = QStringLiteral("Save %1 results for sequence [%2]?")
                                    .arg(oPalette.getSpumVyre()->getUnmixingTypeStr(), oData.sequence()->getSequenceName());
    const struct {
        const char* what;
        bool saved;                          ///< Save before the picture is opened
        QMessageBox::StandardButton answer;  ///< the answer to the save question, if one comes
    } cases[] = {
        {"saved", true, QMessageBox::NoButton},
        {"unsaved, No", false, QMessageBox::No},
        {"unsaved, Yes", false, QMessageBox::Yes},
    };
    // The table lists the result the console shows: its rows as the run or the load gave them,
    // the console's first picture Dye560, nothing left unsaved.
    const auto expectShown = [&](const std::string& strRows, const char* pszWhen) {
        ASSERT_NE(oPalette.getSpumVyre(), nullptr) << pszWhen;
        EXPECT_EQ(resultRows(oPalette), strRows) << pszWhen;
        EXPECT_EQ(oPalette.getSpumVyre()->getConsoleWnd()->getMultiImageNames().value(0), QStringLiteral("Dye560"))
            << pszWhen;
        EXPECT_FALSE(oPalette.isResultModified()) << pszWhen;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(unmixOnTheTruth(oPalette));
        if (c.saved) {
            ASSERT_TRUE(oPalette.onClickSaveResults());
        }
        const std::string strRows = resultRows(oPalette);
        ASSERT_FALSE(strRows.empty());
        SpumVyreConsoleWnd* pConsole = oPalette.getSpumVyre()->getConsoleWnd();
        ASSERT_EQ(pConsole->getMultiImageNames().value(0), QStringLiteral("Dye560"));
        CHXSDistributionView* pView = pConsole->getMultiImageView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isVisible() && pointOnPicture(pView, 0).x() >= 0; }))
            << "no Dye560 picture on the Unmixing tab";
        const QPoint oAt = pointOnPicture(pView, 0);
        {
            hxtest::ModalBoxCloser oBoxes(c.answer, true);
            QTest::mouseDClick(pView, Qt::LeftButton, Qt::NoModifier, oAt);
            ASSERT_TRUE(QTest::qWaitFor([&] { return oComponents.window() != nullptr; }));
            EXPECT_EQ(oBoxes.texts(), c.saved ? QStringList() : QStringList{strQuestion});
        }
        EXPECT_EQ(resultRows(oPalette), strRows) << "opening the component picture";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(oComponents.window()));
        // File > Close (Ctrl+W) closes the active data window.
        oComponents.window()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return oComponents.window() == nullptr;
        }));
        // The sequence window is the active data window again: the application tells the palette.
        oPalette.onSequenceChanged(oData.sequence());
        expectShown(strRows, "after the component window closed");
    }

    // A new run: the console drops the result as the run starts; with the library window
    // cancelled there is no result and no row.
    answerLibraryWindow(QStringLiteral("No such library"));
    oPalette.onClickUnmixSpectra();
    EXPECT_TRUE(oPalette.getSpumVyre()->getConsoleWnd()->getMultiImageNames().isEmpty());
    EXPECT_EQ(resultRows(oPalette), "");

    // Another sequence (its window activated), and the sequence's close: the rows go. The
    // sequence's window activated again, its console still showing the result: the rows are
    // back, whether the result was saved or answered No as the palette left it.
    hxacqgen::SpectralSpec oOtherSpec = smallSpec();
    oOtherSpec.strName = QStringLiteral("SpecB");
    oOtherSpec.nSize = 16;
    OpenedSpectral oOther{oOtherSpec};
    ASSERT_TRUE(oOther.ok());
    // The library of the true spectra lies under the first sequence's support root.
    hxformats::setApplicationSupportRoot(oData.root() + QStringLiteral("/support"));
    const auto another = [&] { oPalette.onSequenceChanged(oOther.sequence()); };
    const struct {
        const char* what;
        bool saved;                  ///< Save before the result goes out of the palette's sight
        std::function<void()> away;  ///< what takes it out of sight
        bool back;                   ///< the sequence's window activated again afterwards
    } ends[] = {
        {"another sequence", true, another, false},
        {"another sequence and back", true, another, true},
        {"another sequence and back, unsaved, No", false, another, true},
        {"the sequence closed", true, [&] { oPalette.onCloseSequenceDataset(oData.sequence()); }, false},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.what);
        oPalette.onSequenceChanged(oData.sequence());
        ASSERT_TRUE(unmixOnTheTruth(oPalette));
        if (e.saved) {
            ASSERT_TRUE(oPalette.onClickSaveResults());
        }
        const std::string strRows = resultRows(oPalette);
        ASSERT_NE(strRows, "");
        {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
            e.away();
            EXPECT_EQ(oBoxes.texts(), e.saved ? QStringList() : QStringList{strQuestion});
        }
        EXPECT_EQ(resultRows(oPalette), "");
        if (!e.back)
            continue;
        {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
            oPalette.onSequenceChanged(oData.sequence());
            EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        }
        expectShown(strRows, "back at the sequence");
    }

    // Both sequences unmixed: each one taken again lists its own result; after the other one's
    // close, which leaves the palette without a sequence, this one taken again lists its rows.
    oPalette.onSequenceChanged(oData.sequence());
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    const std::string strRows = resultRows(oPalette);
    another();
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    const std::string strOtherRows = resultRows(oPalette);
    ASSERT_NE(strOtherRows, strRows) << "the two results list the same rows";
    oPalette.onSequenceChanged(oData.sequence());
    expectShown(strRows, "this sequence again");
    another();
    expectShown(strOtherRows, "the other sequence again");
    oPalette.onCloseSequenceDataset(oOther.sequence());
    EXPECT_EQ(resultRows(oPalette), "");
    oPalette.onSequenceChanged(oData.sequence());
    expectShown(strRows, "this sequence after the other one closed");
}

// Another unmixing sequence made current while a step works (the notification comes in a turn
// that the step serves, and the step holds closing, as a volume run does) with the palette's
// result unsaved: following it would ask whether to save the result, a box the step did not ask.
// No box comes up while the step works and the palette keeps its result; once the step has ended
// the question comes once and the palette follows the sequence made current. When the palette's
// own sequence is made current again before the step's end, nothing is asked and the result stays
// unsaved.
TEST(UnmixingPalette, AnotherSequenceMadeCurrentWhileAStepWorks_TheQuestionAndTheFollowWaitForTheStepsEnd)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    hxacqgen::SpectralSpec oOtherSpec = smallSpec();
    oOtherSpec.strName = QStringLiteral("SpecStep");
    oOtherSpec.nSize = 16;
    OpenedSpectral oOther{oOtherSpec};
    ASSERT_TRUE(oOther.ok());
    // The library of the true spectra lies under the first sequence's support root.
    hxformats::setApplicationSupportRoot(oData.root() + QStringLiteral("/support"));
    const struct {
        const char* pszWhat;
        std::vector<CHXSSequenceDataset*> lstMadeCurrent; // one a turn of the step
        bool bFollows;
    } rows[] = {{"the other sequence made current", {oOther.sequence()}, true},
                {"the other sequence, then the palette's own again", {oOther.sequence(), oData.sequence()}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        oPalette.onSequenceChanged(oData.sequence());
        ASSERT_TRUE(unmixOnTheTruth(oPalette));
        const QString strQuestion = QStringLiteral("Save %1 results for sequence [%2]?")
                                        .arg(oPalette.getSpumVyre()->getUnmixingTypeStr(), oData.sequence()->getSequenceName());
        const std::string strRows = resultRows(oPalette);
        ASSERT_NE(strRows, "");
        bool bStepWorks = false;
        const hxtest::ShownBoxes oShown([&bStepWorks] { return bStepWorks; });
        hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
        {
            const hxtoolkit::CloseBlock oStep;
            bStepWorks = true;
            for (CHXSSequenceDataset* pCurrent : row.lstMadeCurrent) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [&oPalette, pCurrent] { oPalette.onSequenceChanged(pCurrent); },
                    Qt::QueuedConnection);
                hxtoolkit::processEvents();
            }
            EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
            EXPECT_EQ(resultRows(oPalette), strRows);
            EXPECT_TRUE(oPalette.isResultModified());
            bStepWorks = false;
        }
        // The step has ended: what waited for it runs from the event loop.
        if (row.bFollows) {
            EXPECT_TRUE(QTest::qWaitFor([&oBoxes] { return !oBoxes.texts().isEmpty(); }, 10000)) << "the question never came";
            EXPECT_EQ(oBoxes.texts(), QStringList{strQuestion});
            EXPECT_EQ(resultRows(oPalette), "");
            EXPECT_EQ(oPalette.getSpumVyre()->getSequenceID(), oOther.sequence()->getSequenceID());
        } else {
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
            EXPECT_EQ(resultRows(oPalette), strRows);
            EXPECT_TRUE(oPalette.isResultModified());
            EXPECT_EQ(oPalette.getSpumVyre()->getSequenceID(), oData.sequence()->getSequenceID());
        }
        for (const hxtest::ShownBoxes::Box& box : oShown.boxes())
            EXPECT_FALSE(box.condition) << "a box came up while the step worked: " << box.text.toStdString();
    }
}

namespace {

/// The display pixels of every picture the console's Unmixing tab shows, in their order.
QList<QByteArray> shownPictures(SpumVyreConsoleWnd* pConsole)
{
    QList<QByteArray> lst;
    CHXSMultiImageView* pView = pConsole->getMultiImageView();
    for (int i = 0; i < pView->getImageCount(); ++i) {
        CILImage* pImage = pView->getThumbnailImage(i)->pImage;
        const unsigned char* p = pImage ? pImage->getPixelsForGL(0) : nullptr;
        const int nChannels = pImage && pImage->getGLFormat() == HX_GL_RGBA ? 4 : 3;
        lst << (p ? QByteArray(reinterpret_cast<const char*>(p), int(pImage->getWidth() * pImage->getHeight() * nChannels))
                  : QByteArray());
    }
    return lst;
}

/// The values of the engine's image cube, row by row.
std::vector<double> cubeValues(const CHXSSpumVyre* pEngine)
{
    const VTNT::Matrix<double>& oData = pEngine->m_oImageCube.m_oData;
    std::vector<double> v;
    for (VTNT::Subscript i = 0; i < oData.num_rows(); ++i)
        v.insert(v.end(), oData[i], oData[i] + oData.num_cols());
    return v;
}

} // namespace

// SPUM_1 unmixed over all eight images and SPUM_2 over seven, both saved; SPUM_1's document is
// then damaged so that it still reads but its result cannot be shown: its cube cannot be built (a
// mask beyond the images, a pixel listed twice), or its unmixing or its pictures cannot be made (a
// spectrum below zero, no spectra). Load of SPUM_1 says "Loading Failed!" and shows no box, and
// SPUM_2 stays shown as it was: the table lists its rows, the console its cube and pictures,
// nothing is marked unsaved, the result folder's other files stay as they were, and the next save
// writes SPUM_2's document. With its document whole again, SPUM_1 loads.
TEST(UnmixingPalette, LoadOfAResultThatReadsButCannotBeShown_TheResultShownStaysWithItsRowsCubeAndPictures)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    const std::string strFirstRows = resultRows(oPalette);
    oPalette.onClickVHeader(3);
    ASSERT_EQ(oPalette.getSelectedKeys().size(), 7);
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    ASSERT_EQ(oPalette.resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2")}));
    CHXSSpumVyre* pEngine = oPalette.getSpumVyre();
    SpumVyreConsoleWnd* pConsole = pEngine->getConsoleWnd();
    const std::string strRows = resultRows(oPalette);
    ASSERT_NE(strRows, strFirstRows);
    const QStringList lstNames = pConsole->getMultiImageNames();
    ASSERT_EQ(lstNames.size(), 4);
    const QList<QByteArray> lstPictures = shownPictures(pConsole);
    const std::vector<double> vCube = cubeValues(pEngine);
    ASSERT_EQ(pEngine->m_oImageCube.m_nSlices, 7);
    const QImage oCubePicture = pConsole->getImageCubeImage();
    const int nConsoleTab = pConsole->currentTab();
    const QRegularExpression oStamp(QStringLiteral("Date.Time=\"[^\"]*\""));
    const QString strShown = pEngine->getXMLForUnmixingResults().replace(oStamp, QString());

    // SPUM_1's file: the first entry of the index.
    const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
    const QString strIndex = QString::fromUtf8(hxtest::HostileResultEntries::read(strXML + QStringLiteral("/SPUM.txt")));
    QFile oFile(strXML + QLatin1Char('/') + QRegularExpression(QStringLiteral("FileName:\\t(\\S+)")).match(strIndex).captured(1));
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    const QByteArray baFirst = oFile.readAll();
    oFile.close();
    // Every other file of the result folder (the index and SPUM_2's file among them), which no
    // failed load may change.
    const auto otherFiles = [&] {
        QMap<QString, QByteArray> map;
        for (QDirIterator it(strXML, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString strPath = QFileInfo(it.next()).absoluteFilePath();
            if (strPath != QFileInfo(oFile).absoluteFilePath())
                map.insert(strPath, hxtest::HostileResultEntries::read(strPath));
        }
        return map;
    };
    const QMap<QString, QByteArray> mapOtherFiles = otherFiles();
    ASSERT_GE(mapOtherFiles.size(), 2);
    const auto maskOf = [](QDomElement& oRoot, const QString& strPixels) {
        QDomElement oMask = oRoot.firstChildElement(QStringLiteral("DataMask"));
        oMask.setAttribute(QStringLiteral("UseMask"), 1);
        oMask.setAttribute(QStringLiteral("Pixels"), 2);
        QDomElement oIndex = oRoot.ownerDocument().createElement(QStringLiteral("Index"));
        oIndex.setAttribute(QStringLiteral("Text.Data"), strPixels);
        oMask.appendChild(oIndex);
        return oMask;
    };
    const struct {
        const char* what;
        std::function<void(QDomElement&)> damage;
    } cases[] = {
        {"a mask beyond the images (pixels 5 and 4000 of an image said to be 64 square)",
         [&](QDomElement& oRoot) {
             QDomElement oMask = maskOf(oRoot, QStringLiteral("05000000A00F0000"));
             oMask.setAttribute(QStringLiteral("ImageWidth"), 64);
             oMask.setAttribute(QStringLiteral("ImageHeight"), 64);
         }},
        {"a pixel listed twice", [&](QDomElement& oRoot) { maskOf(oRoot, QStringLiteral("0500000005000000")); }},
        {"a spectrum below zero",
         [](QDomElement& oRoot) {
             QDomElement oSpectrum = oRoot.firstChildElement(QStringLiteral("SpectrumList")).firstChildElement();
             for (QDomElement e = oSpectrum.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                 e.setAttribute(QStringLiteral("Data"), QStringLiteral("-0.5"));
         }},
        {"no spectra",
         [](QDomElement& oRoot) {
             QDomElement oList = oRoot.firstChildElement(QStringLiteral("SpectrumList"));
             while (!oList.firstChild().isNull())
                 oList.removeChild(oList.firstChild());
         }},
    };
    // The activity log of the loads (in a support root of its own, given the program's data).
    hxtest::PostedLogEntries oLog;
    ASSERT_TRUE(hxtest::installProgramData());
    const auto loadFirst = [&](QStringList& lstBoxes) {
        oLog.clear();
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QStringLiteral("SPUM_1")));
        oPalette.m_pLoadButton->click();
        lstBoxes = oBoxes.texts();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument oDoc;
        ASSERT_TRUE(oDoc.setContent(baFirst));
        QDomElement oRoot = oDoc.documentElement();
        c.damage(oRoot);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(oDoc.toByteArray(1));
        oFile.close();
        QStringList lstBoxes;
        loadFirst(lstBoxes);
        EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
        EXPECT_TRUE(oLog.contains(QStringLiteral("Loading Failed!"), 16));
        EXPECT_EQ(resultRows(oPalette), strRows);
        EXPECT_EQ(oPalette.m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_2"));
        EXPECT_EQ(oPalette.getSelectedKeys().size(), 7);
        EXPECT_EQ(pConsole->getMultiImageNames(), lstNames);
        EXPECT_TRUE(shownPictures(pConsole) == lstPictures) << "the console shows other pictures";
        EXPECT_EQ(pEngine->getSelectedList().size(), 7);
        EXPECT_EQ(pConsole->getCubeKeys(), pEngine->getSelectedList());
        EXPECT_TRUE(cubeValues(pEngine) == vCube) << "the cube is not the one shown";
        EXPECT_TRUE(pConsole->getImageCubeImage() == oCubePicture);
        EXPECT_EQ(pConsole->currentTab(), nConsoleTab);
        EXPECT_FALSE(oPalette.isResultModified());
        EXPECT_FALSE(pConsole->isModified());
        EXPECT_EQ(pEngine->getXMLForUnmixingResults().replace(oStamp, QString()), strShown);
        EXPECT_TRUE(otherFiles() == mapOtherFiles) << "a failed load changed the result folder";
    }

    // SPUM_1's document whole again: it loads, with its rows and its cube of eight images.
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write(baFirst);
    oFile.close();
    QStringList lstBoxes;
    loadFirst(lstBoxes);
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join('|').toStdString();
    EXPECT_FALSE(oLog.contains(QStringLiteral("Loading Failed!"), 16));
    EXPECT_EQ(resultRows(oPalette), strFirstRows);
    EXPECT_EQ(pEngine->m_oImageCube.m_nSlices, 8);
    EXPECT_EQ(pConsole->getCubeKeys().size(), 8);
    EXPECT_EQ(pConsole->getMultiImageNames(), lstNames);
    EXPECT_FALSE(oPalette.isResultModified());
}

// SPUM_1 and SPUM_3 saved, SPUM_1's file then cut to half its length, so that it no longer reads
// as XML. Choosing SPUM_1 and Load shows the box of a failed load, and the Name box names the
// result the table still lists: the loaded SPUM_3, or the proposed name of a run that was not
// saved; with no result shown the chosen entry stays. A name typed there with Return renames
// that result (a run that was not saved has no entry to rename), never the failed one behind it.
TEST(UnmixingPalette, LoadOfAResultCutToHalf_TheNameBoxNamesTheResultStillShown)
{
    enum class Shown { Loaded, UnsavedRun, Nothing };
    const struct {
        const char* what;
        Shown eShown;
        const char* named;       ///< the Name box after the failed load
        QStringList lstRenamed;  ///< the saved names after "Kidneys" typed there and Return
    } cases[] = {
        {"SPUM_3 loaded", Shown::Loaded, "SPUM_3", {QStringLiteral("SPUM_1"), QStringLiteral("Kidneys")}},
        {"a run not saved (No to the question)", Shown::UnsavedRun, "SPUM_2",
         {QStringLiteral("SPUM_1"), QStringLiteral("SPUM_3")}},
        {"no result", Shown::Nothing, "SPUM_1", {QStringLiteral("Kidneys"), QStringLiteral("SPUM_3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedSpectral oData{smallSpec()};
        auto pPalette = std::make_unique<CHXSSpumVyrePalette>();
        ASSERT_TRUE(libraryMethodOnTheTruth(oData, *pPalette));
        ASSERT_TRUE(unmixOnTheTruth(*pPalette));
        const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("SPUM_1"));
        ASSERT_TRUE(pPalette->onClickSaveResults());
        const QStringList lstFirst = QDir(strXML + QStringLiteral("/SpecUnmix")).entryList(QDir::Files);
        ASSERT_EQ(lstFirst.size(), 1);
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("SPUM_3"));
        ASSERT_TRUE(pPalette->onClickSaveResults());
        ASSERT_EQ(pPalette->resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_3")}));
        QFile oFirst(strXML + QStringLiteral("/SpecUnmix/") + lstFirst.first());
        ASSERT_TRUE(oFirst.open(QIODevice::ReadWrite));
        ASSERT_TRUE(oFirst.resize(oFirst.size() / 2));
        oFirst.close();

        if (c.eShown == Shown::Loaded) {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
            pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("SPUM_3")));
            pPalette->m_pLoadButton->click();
            ASSERT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        } else if (c.eShown == Shown::UnsavedRun) {
            ASSERT_TRUE(unmixOnTheTruth(*pPalette));
            ASSERT_EQ(pPalette->m_pSavedResultsCB->currentText(), QString::fromLatin1(c.named)) << "the proposed name";
        } else {
            // A palette of its own: its engine for the sequence shows no result yet.
            pPalette = std::make_unique<CHXSSpumVyrePalette>();
            pPalette->onSequenceChanged(oData.sequence());
            ASSERT_NE(pPalette->getSpumVyre(), nullptr);
        }
        const std::string strRows = resultRows(*pPalette);
        ASSERT_EQ(strRows.empty(), c.eShown == Shown::Nothing) << strRows;

        const QString strFailed = QStringLiteral("Unable to load %1 data for sequence [%2]")
                                      .arg(pPalette->getSpumVyre()->getUnmixingTypeStr(), oData.sequence()->getSequenceID());
        QStringList lstBoxes;
        const auto loadFirst = [&] {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
            pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("SPUM_1")));
            ASSERT_EQ(pPalette->m_pSavedResultsCB->currentText(), QStringLiteral("SPUM_1"));
            pPalette->m_pLoadButton->click();
            lstBoxes = oBoxes.texts();
        };
        loadFirst();
        ASSERT_FALSE(lstBoxes.isEmpty());
        EXPECT_EQ(lstBoxes.last(), strFailed) << lstBoxes.join('|').toStdString();
        EXPECT_EQ(resultRows(*pPalette), strRows);
        EXPECT_EQ(pPalette->m_pSavedResultsCB->currentText(), QString::fromLatin1(c.named));
        EXPECT_EQ(pPalette->resultsTabControl()->getMenuNames(), (QStringList{QStringLiteral("SPUM_1"), QStringLiteral("SPUM_3")}));

        // A rename typed into the Name box acts on the result it names.
        QLineEdit* pNameEdit = pPalette->m_pSavedResultsCB->lineEdit();
        ASSERT_NE(pNameEdit, nullptr);
        {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
            pNameEdit->selectAll();
            QTest::keyClicks(pNameEdit, QStringLiteral("Kidneys"));
            QTest::keyClick(pNameEdit, Qt::Key_Return);
            EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        }
        EXPECT_EQ(pPalette->resultsTabControl()->getMenuNames(), c.lstRenamed);

        // The loaded result, renamed, is named by its new name after the next failed load.
        if (c.eShown == Shown::Loaded) {
            loadFirst();
            EXPECT_EQ(lstBoxes, QStringList{strFailed});
            EXPECT_EQ(pPalette->m_pSavedResultsCB->currentText(), QStringLiteral("Kidneys"));
            EXPECT_EQ(pPalette->m_pSaveButton->text(), QStringLiteral("Overwrite"));
            EXPECT_FALSE(pPalette->m_pSaveButton->isEnabled()) << "a loaded result is saved";
            EXPECT_EQ(resultRows(*pPalette), strRows);
        }
    }
}

namespace {

/// A result document of the older kind (version 1.5) for the small sequence \a strSequenceID:
/// the eight emission images of excitation 465, two components, four pixels of a data mask with
/// their concentrations, and the two pure spectra. Such documents carry no decay correction.
QString olderResultDocument(const QString& strSequenceID)
{
    // Doubles as the block codec writes them: 1.0, 0.5, 0.25 and 2.0.
    const QString one = QStringLiteral("000000000000F03F"), half = QStringLiteral("000000000000E03F"),
                  quarter = QStringLiteral("000000000000D03F"), two = QStringLiteral("0000000000000040");
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE HXS.SpectralUnmixingResults.Data>
<SpectralUnmixingResults Version="1.5" Date.Time="3/2/26, 9:05 AM">
 <SeqDataset id="%1"/>
 <SelectedWavelengths>
  <Pair ex="465" em="500"/><Pair ex="465" em="520"/><Pair ex="465" em="540"/><Pair ex="465" em="560"/>
  <Pair ex="465" em="580"/><Pair ex="465" em="600"/><Pair ex="465" em="620"/><Pair ex="465" em="640"/>
 </SelectedWavelengths>
 <MCRParams Units="1" TransMode="0" AutoSorting="1" ForceAF="0" Components="2" DownSplRate="1" MaxIterations="50"
  PCAMode="0" WeightingMode="0" Normalization="1" NonNegMode="1" DenoisePCA="0" UnimodTol="1.1"/>
 <SpectrumPlots>
  <Plot SpectrumType="2" SpectrumLabel="Dye560" LineColor="4294901760"/>
  <Plot SpectrumType="2" SpectrumLabel="Dye800" LineColor="4278190335"/>
 </SpectrumPlots>
 <DataIndices BinningFactor="1" Total.Pixels="4"><Index Text.Data="00000000010000000200000003000000"/></DataIndices>
 <ConcProfiles Total.Rows="2" Total.Cols="4"><Block Text.Data="%2"/></ConcProfiles>
 <PureSpectra Total.Rows="2" Total.Cols="8"><Block Text.Data="%3"/></PureSpectra>
</SpectralUnmixingResults>
)")
        .arg(strSequenceID, one + half + quarter + two + quarter + one + two + half,
             one + one + one + one + half + half + quarter + quarter + quarter + quarter + half + half + one + one + one + one);
}

} // namespace

// A sequence of radionuclide data (its probes name F-18): a result saved with the decay correction
// of F-18 applied, loaded, and then a result document of the older kind, which carries none. The
// console then shows no decay correction ("Undefined", 9999999.9 minutes, not applied), not the
// one of the result loaded before, and a save of the loaded result writes that.
TEST(UnmixingPalette, OlderResultLoadedAfterOneWithADecayCorrection_NoneShownAndNoneSaved)
{
    OpenedSpectral oData{smallSpec()};
    ASSERT_TRUE(oData.ok());
    for (CHXSDataset* pDataset : oData.sequence()->getDatasets()) {
        CPLSection* pSection = (*pDataset->getClickInfo())[QStringLiteral("luminescent image")];
        ASSERT_NE(pSection, nullptr);
        QString strProbe;
        pSection->getValue(QStringLiteral("Probe"), &strProbe);
        pSection->setValue(QStringLiteral("Probe"), strProbe + QStringLiteral(",RAD-F-18"));
    }
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    ASSERT_TRUE(oPalette.getSpumVyre()->m_bCherenkovData);
    ASSERT_TRUE(unmixOnTheTruth(oPalette));
    const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
    const QString strFiles = strXML + QStringLiteral("/SpecUnmix/");
    // "Decayed": the run's document, saying that it was unmixed with F-18's decay correction.
    oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Decayed"));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    const QStringList lstDecayed = QDir(strFiles).entryList(QDir::Files);
    ASSERT_EQ(lstDecayed.size(), 1);
    {
        QFile oFile(strFiles + lstDecayed.first());
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        QString strText = QString::fromUtf8(oFile.readAll());
        oFile.close();
        const QRegularExpression oDecay(QStringLiteral("<Cherenkov_Decay_Correction[^>]*/>"));
        ASSERT_TRUE(oDecay.match(strText).hasMatch()) << qPrintable(strText);
        strText.replace(oDecay, QStringLiteral("<Cherenkov_Decay_Correction IsotopeName=\"F-18\" HalfLife=\"109.77\" "
                                               "IsDecayCorrectionApplied=\"true\"/>"));
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(strText.toUtf8());
    }
    // "Older": an entry whose file is the document of the older kind.
    oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Older"));
    ASSERT_TRUE(oPalette.onClickSaveResults());
    QStringList lstOlder = QDir(strFiles).entryList(QDir::Files);
    lstOlder.removeAll(lstDecayed.first());
    ASSERT_EQ(lstOlder.size(), 1);
    {
        QFile oFile(strFiles + lstOlder.first());
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(olderResultDocument(oData.sequence()->getSequenceID()).toUtf8());
    }

    CHXSSpumVyre* pEngine = oPalette.getSpumVyre();
    const Ui_SpumVyreConsoleWnd& ui = pEngine->getConsoleWnd()->form();
    const auto load = [&](const char* pszName) {
        // The activity log of the load, in a support root of its own that has the program's data.
        hxtest::PostedLogEntries oLog;
        ASSERT_TRUE(hxtest::installProgramData());
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        oPalette.m_pSavedResultsCB->setCurrentIndex(oPalette.m_pSavedResultsCB->findText(QLatin1String(pszName)));
        oPalette.m_pLoadButton->click();
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        EXPECT_FALSE(oLog.contains(QStringLiteral("Loading Failed!"), 16)) << pszName;
    };
    load("Decayed");
    EXPECT_EQ(ui.m_pCherenkovIsotopeCombobox->currentText(), QStringLiteral("F-18"));
    EXPECT_EQ(ui.m_pCherenkovHalfLifeEditBox->text(), QStringLiteral("109.77"));
    EXPECT_TRUE(ui.m_pApplyCherenkovDecayCorrectionCkb->isChecked());

    load("Older");
    EXPECT_EQ(pEngine->getComponentCount(), 2);
    EXPECT_EQ(pEngine->getConsoleWnd()->getMultiImageNames().mid(0, 2), (QStringList{"Dye560", "Dye800"}));
    EXPECT_EQ(ui.m_pCherenkovIsotopeCombobox->currentText(), QStringLiteral("Undefined"));
    EXPECT_EQ(ui.m_pCherenkovHalfLifeEditBox->text(), QStringLiteral("1e+07"));
    EXPECT_FALSE(ui.m_pApplyCherenkovDecayCorrectionCkb->isChecked());
    const QRegularExpressionMatch oSaved =
        QRegularExpression(QStringLiteral("<Cherenkov_Decay_Correction[^>]*>")).match(pEngine->getXMLForUnmixingResults());
    ASSERT_TRUE(oSaved.hasMatch());
    for (const char* pszAttribute : {"IsotopeName=\"Undefined\"", "HalfLife=\"1e+07\"", "IsDecayCorrectionApplied=\"false\""})
        EXPECT_TRUE(oSaved.captured(0).contains(QLatin1String(pszAttribute))) << qPrintable(oSaved.captured(0));
}

// Yes to the save question, and the save fails (the result folder or the index cannot be
// written): the question answers false, so what it came before does not go on (Start Unmixing
// starts no run), and the result is still shown and unsaved: once the folder can be written
// again, Save stores it.
TEST(UnmixingPalette, SaveQuestionYesWhoseSaveFails_ResultKeptUnsavedAndNoRunStarted)
{
    OpenedSpectral oData{smallSpec()};
    CHXSSpumVyrePalette oPalette;
    ASSERT_TRUE(libraryMethodOnTheTruth(oData, oPalette));
    const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
    const QString strIndex = strXML + QStringLiteral("/SPUM.txt");
    ASSERT_TRUE(QDir().mkpath(strXML));
    const QString strType = oPalette.getSpumVyre()->getUnmixingTypeStr();
    const QString strQuestion = QStringLiteral("Save %1 results for sequence [%2]?").arg(strType, oData.sequence()->getSequenceName());
    const QString strFailed =
        QStringLiteral("Unable to save %1 analysis data for sequence [%2].").arg(strType, oData.sequence()->getSequenceID());
    const QFile::Permissions eReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions eFolder = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QFile::Permissions eOwnerWrites = QFile::WriteOwner;
    const struct {
        const char* what;
        QString target;
        QFile::Permissions readOnly;
        QStringList boxes; ///< after the question
        QStringList saved; ///< the names saved after the save that succeeds
    } cases[] = {
        {"the result folder read-only", strXML, eReadOnly | eFolder, {}, {QStringLiteral("SPUM_1")}},
        {"the index read-only", strIndex, eReadOnly, {strFailed}, {QStringLiteral("SPUM_1"), QStringLiteral("SPUM_2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(unmixOnTheTruth(oPalette));
        const std::string strRows = resultRows(oPalette);
        const QStringList lstPictures = oPalette.getSpumVyre()->getConsoleWnd()->getMultiImageNames();
        ASSERT_EQ(lstPictures.size(), 4);
        const QByteArray baIndex = hxtest::HostileResultEntries::read(strIndex);
        ASSERT_TRUE(QFile::setPermissions(c.target, c.readOnly));
        {
            hxtest::EnforcedFileModes oModes;
            ASSERT_TRUE(oModes.isActive());
            // The question alone, then Start Unmixing; a library window that comes up is noted
            // and cancelled.
            bool bLibraryWindow = false;
            QTimer oLibrary;
            QObject::connect(&oLibrary, &QTimer::timeout, [&] {
                if (auto* pWindow = qobject_cast<SpUnmixSpectrumLibraryWnd*>(QApplication::activeModalWidget())) {
                    bLibraryWindow = true;
                    pWindow->onClickCancel();
                }
            });
            oLibrary.start(0);
            for (const char* pszRoad : {"the question", "Start Unmixing"}) {
                SCOPED_TRACE(pszRoad);
                hxtest::ModalBoxCloser oYes(QMessageBox::Yes, true);
                if (std::strcmp(pszRoad, "the question") == 0) {
                    EXPECT_FALSE(oPalette.askToSaveResults(true));
                } else {
                    oPalette.onClickUnmixSpectra();
                }
                EXPECT_EQ(oYes.texts(), QStringList{strQuestion} + c.boxes);
                EXPECT_FALSE(bLibraryWindow) << "a run started";
                EXPECT_TRUE(oPalette.isResultModified());
                EXPECT_EQ(resultRows(oPalette), strRows);
                EXPECT_EQ(oPalette.getSpumVyre()->getConsoleWnd()->getMultiImageNames(), lstPictures);
                EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
                EXPECT_EQ(oPalette.getSpumVyre()->getComponentCount(), 3);
            }
        }
        ASSERT_TRUE(QFile::setPermissions(c.target, c.readOnly | eOwnerWrites));
        ASSERT_TRUE(oPalette.onClickSaveResults());
        EXPECT_EQ(oPalette.resultsTabControl()->getMenuNames(), c.saved);
        EXPECT_FALSE(oPalette.isResultModified());
        // The entry saved last names a document of the result's three components.
        const QString strText = QString::fromUtf8(hxtest::HostileResultEntries::read(strIndex));
        const QRegularExpression oEntry(QStringLiteral("FileName:\\t(\\S+)"));
        QString strLast;
        for (QRegularExpressionMatchIterator it = oEntry.globalMatch(strText); it.hasNext();)
            strLast = it.next().captured(1);
        QDomDocument oDoc;
        QFile oFile(strXML + QLatin1Char('/') + strLast);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly)) << strText.toStdString();
        ASSERT_TRUE(oDoc.setContent(oFile.readAll()));
        EXPECT_EQ(oDoc.documentElement().firstChildElement(QStringLiteral("SpectrumList")).childNodes().size(), 3);
    }
}

TEST(UnmixingPalette, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    OpenedSpectral oData{smallSpec()};
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyrePalette oPalette;
    oPalette.onSequenceChanged(oData.sequence());
    ASSERT_NE(oPalette.getSpumVyre(), nullptr);
    const QString strXML = oData.sequence()->getSequenceInfoPath() + QStringLiteral("XML");
    const hxtest::HostileResultEntries oTargets(strXML, QStringLiteral("SpecUnmix"));
    const QString strIndex = strXML + QStringLiteral("/SPUM.txt");
    hxtest::ModalBoxCloser oYes(QMessageBox::Yes, true);
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex =
            hxtest::HostileResultEntries::indexText(QStringLiteral("SPUM"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(strIndex, baIndex);
        oPalette.resultsTabControl()->updateSavedResultsForSelSeqId(oData.sequence()->getSequenceID());
        oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        oPalette.onClickLoadResults();
        EXPECT_EQ(oPalette.m_pSPUnResultsLV->topLevelItemCount(), 0);
        EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        oPalette.m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        oPalette.onClickDeleteResults();
        EXPECT_TRUE(oTargets.targetsIntact());
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        }
    }
}

TEST(UnmixingPalette, StoredFileNames_OneNameInsideSpecUnmixOrTheResultFolder)
{
    struct Case {
        const char* pszStored;
        const char* pszExpected;
    };
    const Case aCases[] = {{"SpecUnmix/SPUM-1.xml", "SpecUnmix/SPUM-1.xml"},
                           {"C:/old/XML/SpecUnmix/SPUM-x.xml", "SpecUnmix/SPUM-x.xml"},
                           {"C:\\old\\XML\\specunmix\\SPUM-y.xml", "specunmix/SPUM-y.xml"},
                           {"../x.xml", ""},
                           {"/etc/passwd", ""},
                           {"SpecUnmix/../../x.xml", ""},
                           {"SpecUnmix/a/b.xml", ""},
                           {"SpecUnmix/", ""},
                           {"SpecUnmix/..", ""},
                           {"SPUM-old.xml", "SPUM-old.xml"},
                           {"C:/old/SpecUnmixed.xml", "SpecUnmixed.xml"},
                           {"C:\\old\\SPUM-z.xml", ""},
                           {"old/SPUM-z.xml", ""},
                           {"c:SPUM-z.xml", ""},
                           {"..", ""}};
    for (const Case& c : aCases)
        EXPECT_EQ(normalisedResultFileName(QString::fromLatin1(c.pszStored)), QString::fromLatin1(c.pszExpected))
            << c.pszStored;
}

TEST(UnmixingPalette, ExportNamesAndVarianceTable)
{
    struct NameCase {
        const char* pszName;
        const char* pszFilter;
        const char* pszFile;
        const char* pszSep;
    };
    const NameCase aNames[] = {{"/d/results", "SpUnmix Results File (*.txt)", "/d/results.txt", " "},
                               {"/d/results.", "CSv(*.csv)", "/d/results.csv", ","},
                               {"/d/results.dat", "SpUnmix Results File (*.txt)", "/d/results.dat.txt", " "},
                               {"/d/x.txt.d/out.csv", "SpUnmix Results File (*.txt)", "/d/x.txt.d/out.csv", ","}};
    for (const NameCase& c : aNames) {
        const QString strFile = resultsExportFileName(QString::fromLatin1(c.pszName), QString::fromLatin1(c.pszFilter));
        EXPECT_EQ(strFile, QString::fromLatin1(c.pszFile));
        EXPECT_EQ(resultsExportSeparator(strFile), QString::fromLatin1(c.pszSep)) << c.pszFile;
    }

    SpumVyrePCAWnd oWindow;
    VTNT::Vector<double> vLatent(3);
    vLatent[0] = 3.0;
    vLatent[1] = 1.0;
    vLatent[2] = 0.0;
    oWindow.setVariance(vLatent);
    EXPECT_DOUBLE_EQ(vLatent[0], 75.0);
    EXPECT_DOUBLE_EQ(vLatent[1], 100.0);
    EXPECT_DOUBLE_EQ(vLatent[2], 100.0);
    EXPECT_EQ(oWindow.m_pNCompLabel->text(), QStringLiteral("2"));
    EXPECT_EQ(oWindow.m_pVarianceLabel->text(), QStringLiteral("100"));
    EXPECT_EQ(oWindow.m_pDataTable->rowCount(), 3);
    SpumVyrePCAWnd oZeros;
    VTNT::Vector<double> vZeros(3, 0.0);
    oZeros.setVariance(vZeros);
    EXPECT_EQ(oZeros.m_pNCompLabel->text(), QStringLiteral("N"));
    EXPECT_EQ(oZeros.m_pDataTable->rowCount(), 0);
}

TEST(UnmixingLibraryWindow, GeneratedTruthLibrary_ListedWithItsSpectraAndWholeAxisLabels)
{
    // The generator's truth library goes into the library folder the window lists.
    QTemporaryDir oRoot;
    ASSERT_TRUE(oRoot.isValid());
    hxformats::setApplicationSupportRoot(oRoot.path() + QStringLiteral("/support"));
    hxacqgen::SpectralSpec oSpec;
    oSpec.nSize = 16;
    oSpec.strTruthFolder = oRoot.path() + QStringLiteral("/truth");
    oSpec.strLibraryFolder = SpumVyreDatabase::libraryFolder();
    ASSERT_FALSE(hxacqgen::writeSpectralSequence(oRoot.path(), oSpec).isEmpty());
    {
        SpUnmixSpectrumLibraryWnd oWindow(nullptr, nullptr, false, Qt::WindowFlags());
        const QList<QListWidgetItem*> lstItems = oWindow.m_pSpumLibraryList->findItems(QStringLiteral("Spec3-truth"), Qt::MatchExactly);
        ASSERT_EQ(lstItems.size(), 1);
        oWindow.m_pSpumLibraryList->setCurrentItem(lstItems.first());
        oWindow.onUpdateCurrentLibrary();
        ASSERT_EQ(oWindow.rows().size(), 3);
        EXPECT_EQ(oWindow.m_pNotationLE->text(), QStringLiteral("generated truth"));
        oWindow.resize(612, 516);
        oWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oWindow));
        QTest::qWait(200);
        // The normalised spectra run from 0 to 1: every tick label of the plot reads in full
        // (none cut to an ellipsis), among them the middle of the scale.
        auto* pPlot = oWindow.findChild<CHXSGLXYPlot1*>();
        ASSERT_NE(pPlot, nullptr);
        QStringList lstLabels;
        for (QGraphicsItem* pItem : pPlot->scene()->items())
            if (auto* pText = qgraphicsitem_cast<QGraphicsTextItem*>(pItem))
                if (pText->isVisible())
                    lstLabels << pText->toPlainText();
        EXPECT_TRUE(lstLabels.contains(QStringLiteral("0.50")) || lstLabels.contains(QStringLiteral("0.5")))
            << lstLabels.join(QLatin1Char('|')).toStdString();
        for (const QString& strLabel : lstLabels)
            EXPECT_FALSE(strLabel.contains(QChar(0x2026)) || strLabel.contains(QLatin1String("...")))
                << lstLabels.join(QLatin1Char('|')).toStdString();
        // A window that is not modal reports Apply and Cancel and stays open.
        QStringList lstNames;
        for (SpumVyreSpectrumCtrl* pRow : oWindow.rows())
            lstNames << pRow->getCurCtrl().strName;
        oWindow.setChosenSpectra(lstNames);
        ASSERT_TRUE(oWindow.m_pNextBtn->isEnabled());
        QSignalSpy oFinished(&oWindow, &QDialog::finished);
        oWindow.m_pNextBtn->click();
        ASSERT_EQ(oFinished.count(), 1);
        EXPECT_EQ(oFinished.at(0).at(0).toInt(), 1);
        EXPECT_TRUE(oWindow.isVisible());
        oWindow.onClickCancel();
        ASSERT_EQ(oFinished.count(), 2);
        EXPECT_EQ(oFinished.at(1).at(0).toInt(), 0);
        EXPECT_TRUE(oWindow.isVisible());
    }
    hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
}
