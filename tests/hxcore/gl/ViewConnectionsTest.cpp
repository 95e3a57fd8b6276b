// The connections written as signal and slot texts, made between real objects of the classes
// that make them: a misspelt argument type would only show as a warning at run time and a dead
// button or read-out.

#include "GlTestSupport.h"
#include "WindowTestSupport.h"

#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/views/HXSQImageView.h"
#include "hxcore/views/HXSTransIllumOverview.h"
#include "hxtest/MessageCapture.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

} // namespace

TEST(ViewConnections, TextualConnections_Table_AllMade)
{
    QTemporaryDir dir;
    hxtest::MessageCapture warnings;
    CHXSDataset* pDataset = windowtest::loadDataset(
        hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::Spectral, QStringLiteral("V1"))));
    ASSERT_TRUE(pDataset);
    windowtest::OpenWindow window(pDataset, false);
    ASSERT_TRUE(window.window());

    CHXSImageView view(nullptr, pDataset);
    CHXSMultiImageView thumbnails;
    CHXSQImageView pictureView;
    CHXSTransIllumOverviewWindow overview;
    QScrollBar scrollBar;
    QToolButton button;
    QComboBox combo;
    CHXPreferenceSignal* pPreferences = CHXPreference::getSignalHandler();
    ASSERT_TRUE(pPreferences);
    CHXSImageWindow* pWindow = window.window();

    struct Row {
        QObject* pSender;
        const char* pszSignal;
        QObject* pReceiver;
        const char* pszSlot;
    } rows[] = {
        // The dataset view's read-outs and tools, as its image window connects them.
        {&view, SIGNAL(updateClickPoints(double, double, bool)), pWindow, SLOT(setXYSpectralPoints(double, double, bool))},
        {&view, SIGNAL(ClickZoomByRect(bool)), pWindow, SLOT(onClickZoomByRect(bool))},
        {&view, SIGNAL(distanceValue(HXSCORD*, QString*)), pWindow, SLOT(distanceValues(HXSCORD*, QString*))},
        {&view, SIGNAL(profileDataChanged(CILLineProfile*, bool)), pWindow, SLOT(profileData(CILLineProfile*, bool))},
        {&view, SIGNAL(profileDataReset()), pWindow, SLOT(resetProfileData())},
        {&view, SIGNAL(widgetStatusChanged(int, int, int)), pWindow, SLOT(onWidgetStatusChanged(int, int, int))},
        {&view, SIGNAL(checkReload(sAdditionalProfileData*, bool, bool*)), pWindow,
         SLOT(checkReload(sAdditionalProfileData*, bool, bool*))},
        {&view, SIGNAL(updateCropButtonState(bool)), pWindow, SLOT(onCropImageClick(bool))},
        // The views' own.
        {&scrollBar, SIGNAL(valueChanged(int)), &thumbnails, SLOT(onSliderMove(int))},
        {pPreferences, SIGNAL(updatePreferenceSetting()), &thumbnails, SLOT(onSignalUpdatePreference())},
        {pPreferences, SIGNAL(updatePreferenceSetting()), &pictureView, SLOT(onSignalUpdatePreference())},
        {&button, SIGNAL(clicked()), &overview, SLOT(onSnapShotButtonClicked())},
        {&button, SIGNAL(clicked()), &overview, SLOT(onExportButtonClicked())},
        {&combo, SIGNAL(currentIndexChanged(QString)), &overview, SLOT(onChangeWavelenghCB(QString))},
    };
    for (const Row& r : rows) {
        const QMetaObject::Connection c = QObject::connect(r.pSender, r.pszSignal, r.pReceiver, r.pszSlot);
        EXPECT_TRUE(c) << r.pszSignal << " -> " << r.pszSlot;
        QObject::disconnect(c);
    }
    // The signals that carry the program's records keep the spellings other windows connect to.
    for (const char* pszSignal : {SIGNAL(updatePosition(SImageAdjust*)), SIGNAL(distanceValue(HXSCORD*, QString*)),
                                  SIGNAL(checkReload(sAdditionalProfileData*, bool, bool*))}) {
        const QByteArray signature = QMetaObject::normalizedSignature(pszSignal + 1);
        EXPECT_GE(view.metaObject()->indexOfSignal(signature.constData()), 0) << pszSignal;
    }
    // Nothing the classes connected themselves while they were built was refused.
    EXPECT_TRUE(warnings.connectWarnings().isEmpty()) << warnings.connectWarnings().join(QLatin1Char('\n')).toStdString();
}
