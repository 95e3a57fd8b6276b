// The thumbnail view of a sequence window on a real X server: generated sequences opened the way
// the loader opens them, overlay thumbnails drawn, selection by mouse, the ROI menus, the
// tooltip, the double click and the unit text under the colour bar.

#include "GlTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSTextTag.h"

#include <QMenu>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace hxtest;

namespace {

SequenceSpec threeClicks(const QString& strID, QList<QPair<QString, QString>> lstLuminKeys = {})
{
    SequenceSpec spec;
    spec.strID = strID;
    for (int i = 1; i <= 3; ++i) {
        ClickSpec click = makeClick(DatasetKind::LuminescentWithPhoto, strID + QStringLiteral("0%1").arg(i));
        for (ClickImage& image : click.lstImages)
            if (image.eType == HXS_IMAGE_LUMINESCENT)
                image.lstKeys += lstLuminKeys;
        spec.lstClicks.append(click);
    }
    return spec;
}

// A widget point on no thumbnail.
QPoint pointOffThumbnails(CHXSSequenceView* pView)
{
    for (int y = pView->height() - 1; y >= 0; y -= 2)
        for (int x = 0; x < pView->width(); x += 2)
            if (pView->imageIndexAtPosition(x, y) < 0)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

QMenu* s_pLastMenu = nullptr;
void rememberMenu(QMenu* pMenu)
{
    s_pLastMenu = pMenu;
}

// Menus are recorded instead of being popped up while it lives.
struct MenuCapture {
    MenuCapture()
    {
        s_pLastMenu = nullptr;
        CHXSSequenceView::s_pfnPopupHook = &rememberMenu;
    }
    ~MenuCapture() { CHXSSequenceView::s_pfnPopupHook = nullptr; }
};

QAction* actionOf(QMenu* pMenu, const QString& strStart)
{
    for (QAction* pAction : pMenu->actions())
        if (pAction->text().startsWith(strStart))
            return pAction;
    return nullptr;
}

// An opened sequence whose window is shown and drawn once.
class ShownSequence : public ::testing::Test {
protected:
    void open(const SequenceSpec& spec)
    {
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        m_pView = m_pWindow->getSequenceView();
        ASSERT_NE(m_pView, nullptr);
        m_pWindow->resize(700, 500);
        ASSERT_TRUE(hxgltest::showAndWait(*m_pWindow));
        m_frame = m_pView->grabFramebuffer();
    }
    void TearDown() override { CROIManager::clearROIClipboardList(); }

    hxviewtest::ViewPreferences m_prefs;
    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    CHXSSequenceView* m_pView = nullptr;
    QImage m_frame;
};

} // namespace

TEST_F(ShownSequence, Open_OverlayThumbnailsReadyBeforeAnyPaint_DrawnOverBackground)
{
    open(threeClicks(QStringLiteral("VIEWA")));
    // Every click joined while loading: its overlay was blended without a paint (the window was
    // not shown yet).
    EXPECT_EQ(m_opened.clickStatus(), (QList<ESTATUS>{HXS_NO_PROBLEM, HXS_NO_PROBLEM, HXS_NO_PROBLEM}));
    ASSERT_EQ(m_pView->getImageCount(), 3);
    EXPECT_EQ(m_pWindow->getStackedWidget()->currentWidget(), m_pView->parentWidget());
    EXPECT_EQ(m_pView->objectName(), QStringLiteral("CHXSSequenceView"));
    for (int i = 0; i < 3; ++i) {
        tagSThumbnailImage* pRecord = m_pView->getThumbnailImage(i);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->eImageType, HXS_IMAGE_OVERLAY) << i;
        EXPECT_EQ(pRecord->pDataset, m_opened.pSequence->getDataset(i)) << i;
        const QPoint p = pointOnThumbnail(m_pView, i);
        ASSERT_GE(p.x(), 0) << i;
        EXPECT_NE(m_frame.pixelColor(p), hxviewtest::ViewPreferences::background()) << i;
    }
    // The view holds the window's colour bar, min/max tag first and units tag second.
    ASSERT_EQ(m_pView->textTags().size(), 2);
    EXPECT_EQ(m_pView->textTags().at(0), m_pWindow->getMinMaxTag());
    EXPECT_EQ(m_pView->textTags().at(1), m_pWindow->getUnitsTag());
    EXPECT_EQ(m_pView->getColorbars().size(), 1);
}

TEST_F(ShownSequence, Press_TogglesSelection_ControlAdds_EmptyAreaDeselects)
{
    open(threeClicks(QStringLiteral("VIEWB")));
    MenuCapture menus;
    const QString c1 = m_opened.pSequence->getDataset(0)->getClickNumber();
    const QString c2 = m_opened.pSequence->getDataset(1)->getClickNumber();
    const QPoint p1 = pointOnThumbnail(m_pView, 0), p2 = pointOnThumbnail(m_pView, 1);

    QTest::mousePress(m_pView, Qt::LeftButton, Qt::NoModifier, p1);
    QTest::mouseRelease(m_pView, Qt::LeftButton, Qt::NoModifier, p1);
    EXPECT_EQ(m_pView->getSelectedThumbnail(), QStringList{c1});
    EXPECT_EQ(m_pView->getCurrentIndex(), 0);

    // Control held: the second joins the selection; a right press on a selected one takes it out
    // again before its menu opens.
    QTest::keyPress(m_pView, Qt::Key_Control);
    EXPECT_TRUE(m_pView->isControlKeyPressed());
    QTest::mousePress(m_pView, Qt::LeftButton, Qt::ControlModifier, p2);
    QTest::mouseRelease(m_pView, Qt::LeftButton, Qt::ControlModifier, p2);
    QTest::keyRelease(m_pView, Qt::Key_Control);
    EXPECT_FALSE(m_pView->isControlKeyPressed());
    EXPECT_EQ(m_pView->getSelectedThumbnail(), (QStringList{c1, c2}));
    QTest::mousePress(m_pView, Qt::RightButton, Qt::NoModifier, p2);
    EXPECT_EQ(m_pView->getSelectedThumbnail(), QStringList{c1});
    EXPECT_EQ(s_pLastMenu, m_pView->getGeneralMenu()) << "no ROI under the mouse: the general menu";
    EXPECT_EQ(m_pView->getCurrentIndex(), 1);

    const QPoint off = pointOffThumbnails(m_pView);
    ASSERT_GE(off.x(), 0);
    QTest::mousePress(m_pView, Qt::LeftButton, Qt::NoModifier, off);
    EXPECT_TRUE(m_pView->getSelectedThumbnail().isEmpty());
    EXPECT_EQ(m_pView->getCurrentIndex(), 1) << "a press on nothing keeps the pressed thumbnail";

    QTest::keyPress(m_pView, Qt::Key_Shift);
    EXPECT_TRUE(m_pView->isShiftKeyPressed());
    QTest::keyRelease(m_pView, Qt::Key_A);
    EXPECT_FALSE(m_pView->isShiftKeyPressed()) << "any key release clears Shift";
}

TEST_F(ShownSequence, GeneralMenu_EntriesFollowROIsAndClipboard)
{
    open(threeClicks(QStringLiteral("VIEWC")));
    MenuCapture menus;
    CHXSDataset* pFirst = m_opened.pSequence->getDataset(0);
    const QPoint p1 = pointOnThumbnail(m_pView, 0);
    QMenu* pMenu = m_pView->getGeneralMenu();

    struct Case {
        const char* name;
        int nROIs;
        bool copyAll;
        int nCopied;
        const char* pasteText;
        bool pasteEnabled;
    };
    const Case cases[] = {
        {"no ROIs, empty clipboard", 0, false, 0, "Paste ROI", false},
        {"one ROI, one copied", 1, true, 1, "Paste ROI", true},
        {"two ROIs, both copied", 2, true, 2, "Paste ROIs", true},
    };
    for (const Case& c : cases) {
        CROIManager* pManager = pFirst->roiManager();
        pManager->removeAllROIObjects();
        CROIManager::clearROIClipboardList();
        for (int i = 0; i < c.nROIs; ++i) {
            pManager->loadROIData(QStringLiteral("ROI %1").arg(i + 1),
                                  QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=4;Yc=4;Width=2;Height=2;"));
            pManager->createROIFromFile(pManager->getCreatedROIInfoList(), false, false);
            pManager->clearROIInfoList();
        }
        ASSERT_EQ(pManager->roiCount(), c.nROIs) << c.name;
        if (c.copyAll)
            pManager->copyAllROIObjects();
        ASSERT_EQ(CROIManager::getCopiedROIListCount(), c.nCopied) << c.name;
        pManager->deselectAllObjects();
        s_pLastMenu = nullptr;
        QTest::mousePress(m_pView, Qt::RightButton, Qt::NoModifier, p1);
        QTest::mouseRelease(m_pView, Qt::RightButton, Qt::NoModifier, p1);
        ASSERT_EQ(s_pLastMenu, pMenu) << c.name;
        QAction* pPaste = actionOf(pMenu, QStringLiteral("Paste"));
        ASSERT_NE(pPaste, nullptr);
        EXPECT_EQ(pPaste->text(), QString::fromLatin1(c.pasteText)) << c.name;
        EXPECT_EQ(pPaste->isEnabled(), c.pasteEnabled) << c.name;
        const bool bAny = c.nROIs > 0;
        EXPECT_EQ(actionOf(pMenu, QStringLiteral("Copy All ROIs"))->isEnabled(), bAny) << c.name;
        EXPECT_EQ(actionOf(pMenu, QStringLiteral("Delete All ROIs"))->isEnabled(), bAny) << c.name;
        EXPECT_EQ(actionOf(pMenu, QStringLiteral("Hide ROI Tags"))->isEnabled(), bAny) << c.name;
        if (!bAny) {
            EXPECT_FALSE(actionOf(pMenu, QStringLiteral("Sort ROIs"))->isEnabled()) << "an empty manager is sorted";
        }
    }

    // "Delete All ROIs" acts on the pressed thumbnail's dataset only.
    CHXSDataset* pSecond = m_opened.pSequence->getDataset(1);
    pSecond->roiManager()->loadROIData(QStringLiteral("ROI 1"), QStringLiteral("Shape=Circle;Xc=4;Yc=4;Width=2;Height=2;"));
    pSecond->roiManager()->createROIFromFile(pSecond->roiManager()->getCreatedROIInfoList(), false, false);
    pSecond->roiManager()->clearROIInfoList();
    m_pView->onPopupMenu(actionOf(pMenu, QStringLiteral("Delete All ROIs")));
    EXPECT_EQ(pFirst->roiManager()->roiCount(), 0);
    EXPECT_EQ(pSecond->roiManager()->roiCount(), 1);
}

TEST_F(ShownSequence, DoubleClick_OpensMemberWindow_OrROIPropertiesWhenOneIsSelected)
{
    open(threeClicks(QStringLiteral("VIEWD")));
    QList<CHXSDataset*> create;
    QObject::connect(m_pWindow, &CHXSSequenceWindow::signalCreateChildWindow,
                     [&create](CHXSDataset* pDataset) { create.append(pDataset); });
    CHXSDataset* pSecond = m_opened.pSequence->getDataset(1);
    const QPoint p2 = pointOnThumbnail(m_pView, 1);
    QTest::mouseDClick(m_pView, Qt::LeftButton, Qt::NoModifier, p2);
    ASSERT_EQ(create.count(), 1);
    EXPECT_EQ(create.first(), pSecond);

    CROIManager* pManager = pSecond->roiManager();
    pManager->loadROIData(QStringLiteral("ROI 1"), QStringLiteral("Shape=Circle;Xc=4;Yc=4;Width=2;Height=2;"));
    pManager->createROIFromFile(pManager->getCreatedROIInfoList(), false, false);
    pManager->clearROIInfoList();
    pManager->selectROI(pManager->getROIObjectList().first(), false);
    QSignalSpy properties(pManager, SIGNAL(signalShowROIPropertiesDialog()));
    create.clear();
    // Double clicks reach the view without the press before them, so the selection stays.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p2, m_pView->mapToGlobal(p2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(m_pView, &dbl);
    EXPECT_EQ(properties.count(), 1);
    EXPECT_EQ(create.count(), 0);

    // Another button opens the window even with a selected ROI.
    QMouseEvent right(QEvent::MouseButtonDblClick, p2, m_pView->mapToGlobal(p2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(m_pView, &right);
    EXPECT_EQ(create.count(), 1);
}

TEST_F(ShownSequence, Hover_ToolTipFromActiveImageSection_EmptyOffThumbnails)
{
    open(threeClicks(QStringLiteral("VIEWE"), {{QStringLiteral("EM Gain"), QStringLiteral("3")},
                                               {QStringLiteral("Emission filter"), QStringLiteral("620")},
                                               {QStringLiteral("FL x-spot"), QStringLiteral("1;2")},
                                               {QStringLiteral("FL y-spot"), QStringLiteral("5")}}));
    // The hovered thumbnail gets the base's blue frame, and loses it when the mouse leaves it.
    auto bluePixels = [this]() {
        return hxgltest::countPixels(m_pView->grabFramebuffer(), m_pView->rect(), [](const QColor& c) {
            return c.blue() > 220 && c.red() < 30 && c.green() < 30;
        });
    };
    const int nBlueBefore = bluePixels();
    const QPoint p3 = pointOnThumbnail(m_pView, 2);
    QTest::mouseMove(m_pView, p3);
    QMouseEvent move(QEvent::MouseMove, p3, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_pView, &move);
    EXPECT_EQ(m_pView->toolTip(), QStringLiteral("Gain:3\nEM:620")) << "unequal spot lists add no position";
    EXPECT_EQ(m_pView->getCurrentName(), m_opened.pSequence->getDataset(2)->getClickNumber());
    EXPECT_GT(bluePixels(), nBlueBefore) << "the hovered thumbnail is framed in blue";

    const QPoint off = pointOffThumbnails(m_pView);
    QMouseEvent away(QEvent::MouseMove, off, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_pView, &away);
    EXPECT_TRUE(m_pView->toolTip().isEmpty());
    EXPECT_TRUE(m_pView->getCurrentName().isEmpty());
    EXPECT_EQ(bluePixels(), nBlueBefore);
}

TEST_F(ShownSequence, Units_TagTextAndColourBarRoom)
{
    open(threeClicks(QStringLiteral("VIEWF")));
    // A common colour scale shows the colour bar and both tags.
    m_opened.pSequence->getImageAdjust()->bIndividualScale = false;
    m_pWindow->updateCurrentSettingsToAllImages(false);
    ASSERT_TRUE(m_pWindow->getUnitsTag()->m_bVisible);
    ASSERT_TRUE(m_pWindow->getMinMaxTag()->m_bVisible);
    struct Case {
        tag_edisplayunit eUnit;
        const char* text;
    };
    const Case cases[] = {{HXS_UNIT_COUNTS, "Counts"},
                          {HXS_UNIT_RADIANCE, "Radiance"},
                          {HXS_UNIT_RADIANT_EFFICIENCY, "Radiant Efficiency"},
                          {HXS_UNIT_EFFICIENCY, "Efficiency"}};
    float fCountsHeight = 0.0f;
    for (const Case& c : cases) {
        m_pView->updateImageUnits(c.eUnit);
        EXPECT_EQ(m_pWindow->getUnitsTag()->m_lstLines, QStringList{QString::fromLatin1(c.text)});
        m_pWindow->setColorBarAndMinMaxTagPositons();
        if (c.eUnit == HXS_UNIT_COUNTS)
            fCountsHeight = m_pWindow->getColorBar()->height;
        if (c.eUnit == HXS_UNIT_RADIANT_EFFICIENCY) {
            double dUnits = 0.0;
            m_pView->convertWindowToObjectHeight(m_pWindow->getUnitsTag()->m_nHeight, dUnits);
            EXPECT_NEAR(fCountsHeight - m_pWindow->getColorBar()->height, float(int(dUnits)), 1.0)
                << "one more units-tag height for the two unit lines";
        }
    }
    // The colour-bar strip never gets narrower than 100 pixels.
    EXPECT_GE(m_pView->m_nColorBarWidth, 100);
    // Same units tag, but only the sequence's radiant-efficiency unit adds the lines under it.
    m_pView->updateImageUnits(HXS_UNIT_RADIANT_EFFICIENCY);
    m_opened.pSequence->setActiveUnit(HXS_UNIT_COUNTS);
    const QImage without = m_pView->grabFramebuffer();
    m_opened.pSequence->setActiveUnit(HXS_UNIT_RADIANT_EFFICIENCY);
    const QImage with = m_pView->grabFramebuffer();
    EXPECT_NE(without, with);
}

TEST_F(ShownSequence, MenusWithoutPressedThumbnailAndEventsWithoutSequence_DoNothing)
{
    open(threeClicks(QStringLiteral("VIEWG")));
    // Nothing was pressed yet: every action of both menus is ignored.
    for (QAction* pAction : m_pView->getGeneralMenu()->actions())
        m_pView->onPopupMenu(pAction);
    for (QAction* pAction : m_pView->getROIMenu()->actions())
        m_pView->onROIPopupMenu(pAction);
    m_pView->onPopupMenu(nullptr);
    // A view without window ignores every event.
    CHXSSequenceView loose;
    loose.resize(200, 200);
    ASSERT_TRUE(hxgltest::showAndWait(loose));
    QTest::mousePress(&loose, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(&loose, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseDClick(&loose, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::keyClick(&loose, Qt::Key_Left);
    QTest::keyClick(&loose, Qt::Key_Delete);
    EXPECT_EQ(loose.getCurrentIndex(), -1);
}

// In each of the Layout menu's arrangements, the colour bar, its tags and the units are drawn
// only where the view's layout shows the colour bar: the default and dynamic grids need 250
// pixels each way, the film strip 250 across and 300 high. A view too small for the bar shows no
// colour-scale text over its thumbnails.
TEST_F(ShownSequence, EveryLayout_ColourScaleItems_DrawnOnlyWhereTheColourBarFits)
{
    open(threeClicks(QStringLiteral("VIEWFS")));
    hxgltest::GrabKeeper keeper;
    m_opened.pSequence->getImageAdjust()->bIndividualScale = false;
    m_pWindow->updateCurrentSettingsToAllImages(false);

    // The view is first drawn large enough for the colour bar, so the smaller one finds the
    // colour-bar area of that layout still in place, inside its own window.
    struct Case {
        const char* layout;
        CHXSMultiImageView::EIMAGELAYOUT eLayout;
        const char* name;
        QSize before;
        QSize view;
        bool bBarFits;
    };
    const Case cases[] = {
        {"Film Strip", CHXSMultiImageView::LAYOUT_FILMSTRIP, "room for the bar", QSize(520, 460), QSize(520, 460),
         true},
        {"Film Strip", CHXSMultiImageView::LAYOUT_FILMSTRIP, "narrow", QSize(260, 300), QSize(249, 300), false},
        {"Film Strip", CHXSMultiImageView::LAYOUT_FILMSTRIP, "low", QSize(520, 460), QSize(520, 299), false},
        {"Default", CHXSMultiImageView::LAYOUT_DEFAULT, "room for the bar", QSize(520, 460), QSize(520, 460), true},
        {"Default", CHXSMultiImageView::LAYOUT_DEFAULT, "just room for the bar", QSize(520, 460), QSize(250, 250),
         true},
        {"Default", CHXSMultiImageView::LAYOUT_DEFAULT, "narrow", QSize(260, 300), QSize(249, 300), false},
        {"Default", CHXSMultiImageView::LAYOUT_DEFAULT, "low", QSize(520, 460), QSize(520, 249), false},
        {"Dynamic", CHXSMultiImageView::LAYOUT_GRID, "room for the bar", QSize(520, 460), QSize(520, 460), true},
        {"Dynamic", CHXSMultiImageView::LAYOUT_GRID, "narrow", QSize(260, 300), QSize(249, 300), false},
        {"Dynamic", CHXSMultiImageView::LAYOUT_GRID, "low", QSize(520, 460), QSize(520, 249), false},
    };
    m_pWindow->resize(900, 700);
    // In counts (one unit line) and in radiant efficiency (the unit in three lines under it).
    for (const tag_edisplayunit eUnit : {HXS_UNIT_COUNTS, HXS_UNIT_RADIANT_EFFICIENCY}) {
        for (const Case& c : cases) {
            const std::string strCase = std::string(c.layout) + ", " + c.name
                                        + (eUnit == HXS_UNIT_COUNTS ? ", counts" : ", radiant efficiency");
            m_opened.pSequence->setActiveUnit(eUnit);
            m_pView->updateImageUnits(eUnit);
            SCOPED_TRACE(strCase);
            QAction* pLayout = nullptr;
            for (QAction* pAction : m_pWindow->getLayoutMenu()->actions())
                if (pAction->text() == QLatin1String(c.layout))
                    pLayout = pAction;
            ASSERT_NE(pLayout, nullptr);
            pLayout->trigger();
            ASSERT_EQ(m_pView->getLayout(), c.eLayout);
            // The last case switched the bar and the box off.
            m_pWindow->onCheckColorBar(true);
            m_pWindow->onCheckColorMinMax(true);
            m_pView->setFixedSize(c.before);
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->size() == c.before; }, 30000));
            m_pView->grabFramebuffer();
            ASSERT_TRUE(m_pView->isColorBarShown());
            m_pView->setFixedSize(c.view);
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->size() == c.view; }, 30000));
            const auto frameWith = [&](bool bShown) {
                m_pWindow->onCheckColorBar(bShown);
                m_pWindow->onCheckColorMinMax(bShown);
                return m_pView->grabFramebuffer();
            };
            const QImage with = frameWith(true);
            EXPECT_EQ(m_pView->isColorBarShown(), c.bBarFits);
            const QImage without = frameWith(false);
            keeper.keep(QString::fromStdString(strCase) + QStringLiteral(" with"), with);
            keeper.keep(QString::fromStdString(strCase) + QStringLiteral(" without"), without);
            if (c.bBarFits) {
                EXPECT_NE(with, without) << "the colour bar, its tags and the units are drawn";
                // None of them runs into the view's right edge (the film strip's thumbnails below
                // the large picture do, by design, when there are more than the width holds).
                const int nRows = c.eLayout == CHXSMultiImageView::LAYOUT_FILMSTRIP ? int(m_pView->getGridArea().y1)
                                                                                    : with.height();
                const int nEdge = hxgltest::countPixels(with, QRect(with.width() - 1, 0, 1, nRows),
                                                        [](const QColor& p) { return qGray(p.rgb()) < 100; });
                EXPECT_EQ(nEdge, 0) << "a colour-scale text runs into the view's right edge";
            } else {
                EXPECT_EQ(with, without) << "no colour bar, no tags, no units";
            }
        }
    }
}

TEST_F(ShownSequence, Export_SequenceViewPicture_CapturedByItsPaintWithTheLabelText)
{
    open(threeClicks(QStringLiteral("VIEWEX")));
    hxgltest::GrabKeeper keeper;
    ASSERT_EQ(m_pWindow->getCurrentTabName(), QStringLiteral("Sequence View"));
    const auto exported = [&](const QString& strName) {
        QString strFile = m_dir.filePath(strName + QStringLiteral(".png"));
        EXPECT_EQ(m_pWindow->exportActiveImage(strFile, false), HXS_NO_PROBLEM) << strName.toStdString();
        QImage image(strFile);
        keeper.keep(strName, image);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const auto isWhite = [](const QColor& c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; };

    QPixmapCache::clear();
    ASSERT_TRUE(m_pView->m_bShowLabels);
    const QImage labelled = exported(QStringLiteral("labelled"));
    ASSERT_FALSE(labelled.isNull());
    EXPECT_EQ(labelled.size(), m_pView->size());
    // The picture is the one the view's paint put into the cache.
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(QStringLiteral("widget_image"), &cached));
    EXPECT_EQ(cached.toImage().convertToFormat(QImage::Format_RGB32), labelled);

    m_pView->m_bShowLabels = false;
    const QImage plain = exported(QStringLiteral("plain"));
    m_pView->m_bShowLabels = true;
    // The click numbers are white text on their black backdrops in the exported file.
    EXPECT_NE(labelled, plain);
    EXPECT_GT(hxgltest::countPixels(labelled, labelled.rect(), isWhite), hxgltest::countPixels(plain, plain.rect(), isWhite))
        << "the label text is in the exported picture";
    // What the export wrote is what the view shows.
    EXPECT_EQ(m_pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32), labelled);
}
