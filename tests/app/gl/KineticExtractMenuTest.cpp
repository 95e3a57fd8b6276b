// The Extract menu's three data items in the program, chosen as the user chooses them (the Edit
// button right of Play, a span and a frame chosen in its boxes, then the Extract button's menu) on
// the kinetic acquisition the sample generator writes, opened with File > Open's load: each opens
// a new window on what it made, the frame on show for Extract Current Image, the span summed for
// Extract Accumulated Image and the span's frames for Extract Kinetic Data, pixel for pixel as the
// source file holds them; the acquisition's folder is left as it was.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "KineticWindowSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtest/FolderDigests.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

namespace {

using hxtest::changedFiles;
using hxtest::folderDigests;
using apptest::buttonOf;
using apptest::newDataset;

/// The acquisition's frames; the span chosen is frames 2 to 4, the frame on show 3.
constexpr int kFrames = 5;
constexpr int kSpanStart = 2;
constexpr int kSpanEnd = 4;
constexpr int kShown = 3;

/// The pixels of \a pImage in row order; empty for an image without pixels.
std::vector<double> pixelsOf(const CILImage* pImage)
{
    std::vector<double> values;
    if (!pImage || !pImage->hasData())
        return values;
    for (long y = 0; y < pImage->getHeight(); ++y) {
        for (long x = 0; x < pImage->getWidth(); ++x) {
            double v = 0.0;
            pImage->getValue(x, y, v);
            values.push_back(v);
        }
    }
    return values;
}

/// The luminescent frame \a nIndex (0-based) of \a pDataset's file, as the window shows it.
std::vector<double> frameOf(CHXSDataset* pDataset, int nIndex)
{
    CILImage oFrame;
    pDataset->getKineticFrame(&oFrame, HXS_IMAGE_LUMINESCENT, nIndex, false);
    return pixelsOf(&oFrame);
}

/// The first pixel at which \a a and \a b differ, as a text; empty when they are equal.
std::string firstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "pixel " + std::to_string(i) + ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
    return std::string();
}

class KineticExtractMenu : public apptest::KineticWindowTest {};

} // namespace

TEST_F(KineticExtractMenu, EachDataItem_OpensANewWindowOnTheFrameTheSumOrTheSpanOfTheSource)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("KIN01");
    spec.nSize = 32;
    const QString strSamples = m_oDir.path() + QStringLiteral("/samples");
    const QString strSource = hxacqgen::writeKineticAcquisition(strSamples, spec, kFrames);
    ASSERT_FALSE(strSource.isEmpty());
    const QMap<QString, QByteArray> before = folderDigests(strSamples);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strSource, true, nullptr), HXS_NO_PROBLEM);
    CHXSDataset* pSourceDataset = CHXSDataset::getDataset(spec.strClickNumber);
    ASSERT_NE(pSourceDataset, nullptr);
    QPointer<CHXSImageWindow> pSource = CHXSImageWindow::getImageWindow(pSourceDataset);
    ASSERT_TRUE(pSource);
    // The window works out its kinetic profile as it opens.
    ASSERT_TRUE(apptest::waitFor([] { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }, 60000));

    // The button right of Play shows the span's boxes and the Extract button.
    QToolButton* pEdit = buttonOf(pSource, [](QToolButton* p) {
        return p->toolTip() == QLatin1String("Edit kinetic data for playing back or export");
    });
    ASSERT_NE(pEdit, nullptr);
    QTest::mouseClick(pEdit, Qt::LeftButton);
    ASSERT_TRUE(apptest::waitFor([&pSource] { return pSource->getExtractButton()->isVisible(); }));
    ASSERT_TRUE(pSource->getStartSpinBox() && pSource->getEndSpinBox() && pSource->getCurrentFrameSpinBox());
    pSource->getEndSpinBox()->setValue(kSpanEnd);
    pSource->getStartSpinBox()->setValue(kSpanStart);
    pSource->getCurrentFrameSpinBox()->setValue(kShown);
    ASSERT_EQ(pSourceDataset->getTotalLuminKineticFrames(true), kSpanEnd - kSpanStart + 1);

    // What the file holds: the frames of the span, their sum, and the frame on show, which the
    // window shows.
    std::vector<std::vector<double>> lstSpan;
    for (int n = kSpanStart; n <= kSpanEnd; ++n)
        lstSpan.push_back(frameOf(pSourceDataset, n - 1));
    std::vector<double> vSum(lstSpan.front().size(), 0.0);
    for (const auto& vFrame : lstSpan)
        for (size_t i = 0; i < vSum.size(); ++i)
            vSum[i] += vFrame[i];
    const std::vector<double> vShown = frameOf(pSourceDataset, kShown - 1);
    ASSERT_FALSE(vShown.empty());
    // The frames differ, so that a wrong frame shows.
    ASSERT_NE(lstSpan.front(), lstSpan[1]);
    ASSERT_EQ(firstDifference(pixelsOf(pSourceDataset->getCoreImage(HXS_IMAGE_LUMINESCENT)), vShown), "");

    const struct {
        const char* pszItem;
        bool bKinetic; ///< the new dataset is a kinetic one, in a folder the user chose
    } items[] = {
        {"Extract Current Image", false},
        {"Extract Accumulated Image", false},
        {"Extract Kinetic Data", true},
    };
    int nRun = 0;
    // Each item on its own: a failure of one leaves the others to be tried.
    const auto extract = [&](const char* pszItem, bool bKinetic) {
        const QString strOut = m_oDir.path() + QStringLiteral("/out") + QString::number(++nRun);
        ASSERT_TRUE(QDir().mkpath(strOut));
        apptest::KineticAnswers answers(strOut);
        // The source asks the program to open what the item made, once the menu's work is done.
        bool bOpened = false;
        QObject oWatch;
        QObject::connect(pSource,
                         static_cast<void (CHXSChildWindow::*)(QString, bool, ESTATUS*, downloaded_save_data*)>(
                             &CHXSChildWindow::loadFile),
                         &oWatch, [&bOpened](QString, bool, ESTATUS*, downloaded_save_data*) { bOpened = true; });
        ASSERT_TRUE(chooseExtractItem(pSource, QString::fromLatin1(pszItem)))
            << "the Extract menu or its item did not come up";
        EXPECT_EQ(answers.nFolderDialogs, bKinetic ? 1 : 0);
        ASSERT_TRUE(apptest::waitFor([&bOpened] { return bOpened; })) << "nothing was made to be opened";

        // A new window opens on what the item made.
        ASSERT_TRUE(apptest::waitFor(
            [&spec] {
                CHXSImageWindow* pNew = CHXSImageWindow::getImageWindow(newDataset(spec.strClickNumber));
                return pNew && pNew->isVisible() && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)
                       && !QApplication::activeModalWidget();
            },
            60000))
            << "no window opened";
        EXPECT_TRUE(answers.lstTexts.isEmpty()) << answers.lstTexts.join(QLatin1Char('\n')).toStdString();
        CHXSDataset* pNew = newDataset(spec.strClickNumber);
        ASSERT_NE(pNew, nullptr);
        CHXSImageWindow* pNewWindow = CHXSImageWindow::getImageWindow(pNew);
        ASSERT_NE(pNewWindow, pSource.data());
        EXPECT_TRUE(pSource && pSource->isVisible());
        // The new window closes as any other once it is checked; the source stays for the next item.
        const auto oClose = qScopeGuard([pNew, pNewWindow, &spec] {
            pNew->setModified(false);
            EXPECT_TRUE(pNewWindow->close());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(newDataset(spec.strClickNumber), nullptr) << "the new window did not close";
        });

        if (bKinetic) {
            // The span's frames, in a file of its own, which opens from where it was written.
            ASSERT_TRUE(pNew->IsKineticData());
            EXPECT_TRUE(pNew->getFolderPath().startsWith(strOut));
            EXPECT_FALSE(pNew->isModified());
            ASSERT_EQ(pNew->getTotalLuminKineticFrames(false), int(lstSpan.size()));
            for (int i = 0; i < int(lstSpan.size()); ++i)
                EXPECT_EQ(firstDifference(frameOf(pNew, i), lstSpan[size_t(i)]), "") << "frame " << i;
            return;
        }
        // One image, which lives in the temporary folder: it has no folder of its own and is saved
        // with Save As.
        const bool bAccumulated = QLatin1String(pszItem) == QLatin1String("Extract Accumulated Image");
        EXPECT_FALSE(pNew->IsKineticData());
        EXPECT_TRUE(pNew->getFolderPath().isEmpty());
        EXPECT_TRUE(pNew->isModified());
        EXPECT_EQ(firstDifference(pixelsOf(pNew->getCoreImage(HXS_IMAGE_LUMINESCENT)), bAccumulated ? vSum : vShown),
                  "");
        EXPECT_EQ(pNew->isImageAccumulatedDataset(), bAccumulated);
        CPLSection* pLumin = (*pNew->getClickInfo())[QStringLiteral("luminescent image")];
        ASSERT_NE(pLumin, nullptr);
        EXPECT_EQ((*pLumin)[QStringLiteral("Kinetic Operation")],
                  bAccumulated ? QStringLiteral("Accumulated") : QStringLiteral("SingleClick"));
        EXPECT_EQ((*pLumin)[QStringLiteral("Total Frames Accumulated")],
                  bAccumulated ? QString::number(lstSpan.size()) : QString());

        // Save As keeps it in a folder of its own, from which it loads back as it was made.
        ASSERT_EQ(pNewWindow->saveDatasetAs(), HXS_NO_PROBLEM);
        const QStringList lstSaved = QDir(strOut).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(lstSaved, QStringList({pNew->getClickNumber()}));
        CHXSDataset oReloaded;
        ASSERT_EQ(oReloaded.loadDataset(strOut + QLatin1Char('/') + lstSaved.first() + QStringLiteral("/ClickInfo.txt"),
                                        nullptr, false, false),
                  HXS_NO_PROBLEM);
        EXPECT_EQ(firstDifference(pixelsOf(oReloaded.getCoreImage(HXS_IMAGE_LUMINESCENT)), bAccumulated ? vSum : vShown),
                  "");
        EXPECT_TRUE(answers.lstTexts.isEmpty()) << answers.lstTexts.join(QLatin1Char('\n')).toStdString();
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.pszItem);
        extract(item.pszItem, item.bKinetic);
    }
    EXPECT_TRUE(folderDigests(strSamples) == before) << changedFiles(before, folderDigests(strSamples));
}
