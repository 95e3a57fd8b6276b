// The label strip of a sequence window's "3D View" tab: while that tab is current the user's
// labels and the sequence's details go to the 3D strip, in the 3D text size and colour, the
// sequence view's strip keeps what it showed, and the window picture puts the 3D details on top
// of the scene's frame.

#include "GlTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QPushButton>
#include <QTextBrowser>

using namespace hxtest;

namespace {

QStringList shownKeys(CHXImageInfoEdit* pEdit)
{
    QStringList lstKeys, lstValues;
    pEdit->getKeyValuePairs(lstKeys, lstValues);
    for (QString& strKey : lstKeys)
        strKey.remove(QLatin1Char(':'));
    return lstKeys;
}

} // namespace

TEST(SequenceLabels3D, ThreeDTabCurrent_LabelsAndDetailsInItsStrip_PictureWithDetailsOnTop)
{
    hxviewtest::ViewPreferences saved;
    S3DViewSettings prefs = CHXPreference::getDefault3DViewSettings();
    prefs.m_n3DTextSize = 14;
    prefs.m_n2DTextSize = 8;
    prefs.m_o3DViewTextColor = QColor(10, 200, 30);
    CHXPreference::setDefault3DViewSettings(prefs);

    QTemporaryDir dir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("LABEL3D");
    spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("L3D01"))};
    const QString strFolder = writeSequenceFolder(dir.path(), spec);
    writeFile(strFolder + QStringLiteral("L3D01/AnalyzedClickInfo.txt"),
              sectionText(QStringLiteral("User Input"), QString(), {{QStringLiteral("Displayed Key Choices"), QStringLiteral("Strain")}})
                  + sectionText(QStringLiteral("User Label Name Set"), QString(), {{QStringLiteral("Strain"), QStringLiteral("nude")}}));
    OpenedSequence opened;
    ASSERT_EQ(opened.open(strFolder), HXS_NO_PROBLEM);
    CHXSSequenceWindow* pWindow = opened.pWindow;
    ASSERT_TRUE(pWindow->create3DScene()) << "the sequence window made no 3D view";
    pWindow->resize(800, 600);
    ASSERT_TRUE(hxgltest::showAndWait(*pWindow));
    ASSERT_TRUE(pWindow->setActiveTab(QStringLiteral("3D View")));
    auto* p3DEdit = pWindow->findChild<CHXImageInfoEdit*>(QStringLiteral("m_p3DLabelEdit"));
    auto* p3DInfo = pWindow->findChild<QTextBrowser*>(QStringLiteral("m_p3DInfoBox"));
    auto* p3DButton = pWindow->findChild<QPushButton*>(QStringLiteral("m_p3DInfoButton"));
    auto* pSeqInfo = pWindow->findChild<QTextBrowser*>(QStringLiteral("m_pSeqInfoBox"));
    ASSERT_TRUE(p3DEdit && p3DInfo && p3DButton && pSeqInfo);
    pSeqInfo->clear();
    // The label editor is white whether its window is active or not.
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole eRole : {QPalette::Base, QPalette::Window})
            EXPECT_EQ(p3DEdit->palette().color(eGroup, eRole), QColor(Qt::white)) << int(eGroup) << " " << int(eRole);

    p3DButton->setEnabled(true);
    p3DButton->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(shownKeys(p3DEdit), QStringList{QStringLiteral("Strain")});
    EXPECT_TRUE(p3DInfo->toPlainText().startsWith(QStringLiteral("Sequence: LABEL3D\n")));
    EXPECT_EQ(p3DInfo->font().pointSize(), 14);
    EXPECT_EQ(p3DEdit->font().pointSize(), 14);
    EXPECT_TRUE(pSeqInfo->toPlainText().isEmpty()) << "the sequence view's strip is left as it was";

    const QImage scene = pWindow->get3DScene()->getImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = pWindow->getPrintImage(false).convertToFormat(QImage::Format_RGB32);
    const QImage info = p3DInfo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage labels = p3DEdit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int top = std::max(info.height(), labels.height());
    EXPECT_EQ(picture.width(), std::max(info.width() + labels.width(), scene.width()));
    EXPECT_EQ(picture.height(), top + scene.height());
    EXPECT_EQ(picture.copy(QRect(QPoint(0, 0), info.size())), info);
    EXPECT_EQ(picture.copy(QRect(QPoint(0, top), scene.size())), scene);

    // Without the details the picture is the scene's frame alone.
    p3DButton->setChecked(false);
    QApplication::processEvents();
    EXPECT_EQ(pWindow->getPrintImage(false).size(), pWindow->get3DScene()->getImage().size());
}
