// The label panes of an image window over a real click: the details text of the image on show
// (click number, acquisition date in local time, filter, binning, field of view, f number,
// exposure, version, camera) and the user's labels chosen in the record.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextBrowser>

#include <cstdlib>
#include <ctime>
#include <string>

using windowtest::OpenWindow;

namespace {

// Runs the test body in UTC and puts the former zone back.
struct UtcZone {
    UtcZone()
    {
        const char* p = std::getenv("TZ");
        bHad = p != nullptr;
        if (bHad)
            strOld = p;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone()
    {
        if (bHad)
            setenv("TZ", strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool bHad = false;
    std::string strOld;
};

// A luminescent click acquired at 3666083696 seconds, whose record chooses two of its three labels.
QString labelledClick(const QString& strRoot)
{
    hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("L9"));
    spec.lstCameraKeys = {{QStringLiteral("Camera System alias"), QStringLiteral("Bench 2")},
                          {QStringLiteral("Camera Type"), QStringLiteral("Cooled CCD")}};
    for (hxtest::ClickImage& image : spec.lstImages)
        if (image.eType == HXS_IMAGE_LUMINESCENT)
            image.lstKeys.append({QStringLiteral("Acquisition Seconds"), QStringLiteral("3666083696")});
    const QString strFolder = hxtest::writeClickFolder(strRoot, spec);
    QByteArray text = hxtest::readFile(strFolder + QStringLiteral("ClickInfo.txt"));
    text.replace("User ID:\tABC\n", "User ID:\tABC\nDisplayed Key Choices:\tExperiment;Comment\n");
    text += "*** User Label Name Set:\t\r\nExperiment:\tmice+day 2\nComment:\tgood signal\nAnimal Strain:\tnude\n\n";
    hxtest::writeFile(strFolder + QStringLiteral("ClickInfo.txt"), text);
    return strFolder;
}

} // namespace

TEST(ImageWindowLabels, LuminescentImage_DetailsTextAndChosenLabels)
{
    UtcZone zone;
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadDataset(labelledClick(dir.path()));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    window->showImageLable(true);

    ASSERT_NE(window->getDetailsBrowser(), nullptr);
    const QString strDetails = window->getDetailsBrowser()->toPlainText();
    for (const char* pPart : {"Image #: L9\n", "Tue ,Mar  3, 2020 12:34:56", ", FOV:12.5", ", f1", ", 1s",
                              "Helvix Version: 4.3.0\n", "Camera: Bench 2, Cooled CCD"}) {
        EXPECT_TRUE(strDetails.contains(QString::fromLatin1(pPart))) << pPart << "\n in: " << strDetails.toStdString();
    }

    ASSERT_NE(window->getImageInfoEdit(), nullptr);
    QStringList lstNames, lstValues;
    window->getImageInfoEdit()->getKeyValuePairs(lstNames, lstValues);
    // The chosen labels in their order, as the editor shows them; "+" in a value is a line break.
    EXPECT_EQ(lstNames, QStringList({QStringLiteral("Experiment:"), QStringLiteral("Comment:")}));
    EXPECT_EQ(lstValues, QStringList({QStringLiteral("mice\nday 2"), QStringLiteral("good signal")}));
}
