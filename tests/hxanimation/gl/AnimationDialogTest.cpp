// The animation dialog on a real sequence window's "3D View" under the X server: presets and
// list editing, the animation kept per sequence, playback on the view, recording a movie that
// libav reads back, and key-frame files saved and loaded through the dialog's buttons.

#include "dialog/CHX3DAnimationDlg.h"

#include "dialog/AnimationFrameGrab.h"
#include "rules/HXAnimationRules.h"

#include "MovieTestSupport.h"
#include "ShownSequences.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace hxtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cube of side 40 centred on the origin, two triangles a face, wound counter-clockwise seen from
// outside: 0, 2, 1 gives a normal along -z for the bottom face. The function returns void because
// ASSERT_TRUE leaves it with a plain return; a failed load is recorded as a failure, but the
// caller goes on.
void loadBox(C3DMesh& mesh)
{
    const float v[8][3] = {{-20, -20, -20}, {20, -20, -20}, {20, 20, -20}, {-20, 20, -20},
                           {-20, -20, 20},  {20, -20, 20},  {20, 20, 20},  {-20, 20, 20}};
    const unsigned int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    ASSERT_TRUE(mesh.loadData(&v[0][0], 8, &t[0][0], 12, DiffColor{0.6f, 0.6f, 0.6f}));
}

/// The luma a movie encoder makes of \a picture (ITU-R BT.601, studio range), one byte a pixel.
std::vector<double> luma(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<double> values;
    values.reserve(size_t(rgb.width()) * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            // Black maps to 16 and white to 235; pure red gives 16 + 219 * 0.299 = 81.5. Values
            // are stored row after row without padding, the same layout the movie comparison
            // builds from the decoded frames, so equal indices mean equal pixels.
            values.push_back(16.0 + 219.0 * (0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)) / 255.0);
        }
    return values;
}

/// The share of pixels whose luma differs by more than 24 levels: coding noise stays below it,
/// a moved edge does not.
double differingShare(const std::vector<double>& a, const std::vector<double>& b)
{
    // Pictures of different size, or empty ones, count as wholly different. This keeps the loop
    // inside both vectors and avoids dividing by zero, and a check that two pictures match then
    // fails.
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::fabs(a[i] - b[i]) > 24.0 ? 1 : 0;
    return double(n) / double(a.size());
}

double angleDegrees(const unitquaternion& q)
{
    // Rounding can leave w a hair outside -1 to 1, where acos returns NaN; the clamp keeps the
    // result a number.
    return 2.0 * std::acos(std::clamp(q.w(), -1.0, 1.0)) * 180.0 / kPi;
}

// Shared set-up: one open sequence window (m_pA) that is the active window, and a shown dialog.
// The helpers drive the dialog through its widgets and slots and read back its key frames. Opened
// windows are held in m_lstOpened, so pointers returned by open() are valid only while their entry
// stays in that list.
class AnimationDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pA = open(QStringLiteral("ANIMA"));
        m_pDialog = std::make_unique<CHX3DAnimationDlg>();
        m_pDialog->show();
        // A preset binds the dialog to the window that is active when it is chosen, so m_pA has to
        // be active before a test body starts.
        CHXSChildWindow::setActiveChildWnd(m_pA);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The answers set by the tests are lambdas that capture locals by reference; those locals
        // are gone once the body ends, so the answers are dropped first.
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        CHXSFileDialog::setOpenFileAnswer(nullptr);
        // The dialog goes while the windows are still open, because m_lstOpened is destroyed only
        // after TearDown. A dialog outliving its bound window would be another situation, which
        // has its own test.
        m_pDialog.reset();
        CHXSChildWindow::setActiveChildWnd(nullptr);
    }
    /// A shown window over a generated sequence whose "3D View" shows a box.
    CHXSSequenceWindow* open(const QString& strID)
    {
        // The new window's entry ends up last in m_lstOpened; the test that closes a window during
        // playback depends on this to find it.
        CHXSSequenceWindow* pWindow = openShownSequence(m_dir.path(), strID, m_lstOpened, QSize(1200, 900));
        pWindow->show3DView();
        loadBox(*pWindow->get3DMesh());
        // Comes after the mesh is loaded, so that the scene's bounding box is worked out with the
        // box in it.
        pWindow->get3DScene()->updateBBox(true);
        QApplication::processEvents();
        return pWindow;
    }
    // Chooses a preset by its visible text. In Qt, setCurrentIndex does not emit the activated
    // signal, which is kept for choices by the user, so the slot is called directly. That also
    // lets the same preset be applied twice running. An unknown text fails the assertion and
    // returns before anything is applied.
    void preset(const QString& strText)
    {
        const int nIndex = m_pDialog->m_pAnimationsCB->findText(strText);
        ASSERT_GE(nIndex, 0) << strText.toStdString();
        m_pDialog->m_pAnimationsCB->setCurrentIndex(nIndex);
        m_pDialog->onActivateAnimationsCB();
    }
    // Time stamps in playing order, as positions on the time scale from 0 to 100, not in seconds.
    QList<double> stamps() const
    {
        QList<double> lst;
        for (const SSpKeyFrameAttributes& k : m_pDialog->orderedKeyFrames())
            lst << k.m_dTimeStamp;
        return lst;
    }
    QStringList names() const
    {
        QStringList lst;
        for (int i = 0; i < m_pDialog->getKeyFrameCount(); ++i)
            lst << m_pDialog->getKeyFrameName(i);
        return lst;
    }
    // The scene of m_pA, whatever window the dialog is bound to at the moment.
    C3DScene* scene() const { return m_pA->get3DScene(); }

    // Declared before m_lstOpened: members are destroyed in reverse order, so the windows are gone
    // before the folder with their sequences is removed.
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<OpenedSequence>> m_lstOpened;
    // Borrowed pointer; the entry in m_lstOpened keeps the window alive.
    CHXSSequenceWindow* m_pA = nullptr;
    std::unique_ptr<CHX3DAnimationDlg> m_pDialog;
};

} // namespace

TEST_F(AnimationDialog, SpinPresets_FrameFactorAndLimit_KeyFramesNamedSpacedAndCapped)
{
    preset(QStringLiteral("Spin CCW on X-Axis"));
    EXPECT_EQ(m_pDialog->getSequenceWindow(), m_pA);
    EXPECT_EQ(names(), QStringList({QStringLiteral("Key Frame 1"), QStringLiteral("Key Frame 2"),
                                    QStringLiteral("Key Frame 3"), QStringLiteral("Key Frame 4"),
                                    QStringLiteral("Key Frame 5")}));
    // Five key frames leave four gaps, so the spacing is 100 / 4 = 25.
    EXPECT_EQ(stamps(), QList<double>({0, 25, 50, 75, 100}));
    const QList<SSpKeyFrameAttributes> keys = m_pDialog->orderedKeyFrames();
    // The counter-clockwise spin runs down from a full turn to none. The first and last key frame
    // show the same orientation but have opposite quaternions, w = -1 and w = 1, which is what
    // makes the frames between them go round.
    const double expected[] = {360, 270, 180, 90, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(angleDegrees(keys[i].m_oRotation), expected[i], 1e-6);
        EXPECT_TRUE(keys[i].m_bKeyFrame);
    }

    // 20 key frames, then a spin with frame factor 10: 31 more, one limit message, 51 re-spaced.
    m_pDialog->onSelectDeleteKeyframesPopup(m_pDialog->deleteMenu()->defaultAction());
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 0);
    for (int i = 0; i < 20; ++i)
        m_pDialog->onClickAddKeyFrameButton();
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 20);
    m_pDialog->m_pFrameFactorSpinBox->setValue(10);
    {
        // A message box blocks until it is answered, so the closer has to exist before the call
        // that may raise one. It also keeps the texts in the order shown, which lets the
        // comparison prove that there was exactly one.
        ModalBoxCloser closer;
        preset(QStringLiteral("Spin CW on Y-Axis"));
        EXPECT_EQ(closer.texts(), QStringList({QStringLiteral("Number of key frames cannot exceed the time scale limit.")}));
    }
    EXPECT_EQ(m_pDialog->getKeyFrameCount(), 51);
    const QList<double> spread = stamps();
    // 51 key frames leave 50 gaps over 100, hence steps of 2. The earlier 20 are re-spaced along
    // with the added ones.
    for (int i = 0; i < 51; ++i)
        EXPECT_DOUBLE_EQ(spread[i], i * 2.0);
    // More key frames than the time scale's frames push the rate, which its fixed range holds.
    EXPECT_EQ(m_pDialog->getFrameRate(), 10);
}

TEST_F(AnimationDialog, ZoomAndFadePresets_ReachTheViewAndTheOpacities)
{
    // A translation the reset would hardly produce, so that the check below can tell a reset view
    // from an untouched one.
    scene()->setTranslationVector(Vec3f(5, 6, -100));
    preset(QStringLiteral("Zoomin from Top-Left"));
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 2);
    const QList<SSpKeyFrameAttributes> zoom = m_pDialog->orderedKeyFrames();
    // Read after the preset has run: the scene now stands at the reset view, from which both
    // expected translations are derived.
    const Vec3f reset = scene()->getTranslationVector();
    EXPECT_EQ(zoom[1].m_oTranslation, reset) << "the second key frame is the reset view";
    // The zoom starts half the view's width to the left, half its height up and 350 further back
    // than where it ends.
    EXPECT_EQ(zoom[0].m_oTranslation, Vec3f(-(scene()->width() / 2), scene()->height() / 2, reset.z - 350.0));
    EXPECT_NE(reset, Vec3f(5, 6, -100)) << "the view was reset";

    preset(QStringLiteral("Fade Out - Mesh & Organs"));
    const QList<SSpKeyFrameAttributes> all = m_pDialog->orderedKeyFrames();
    // A second preset adds to the list rather than replacing it: two key frames from the zoom and
    // two from the fade, so the fade's are at indices 2 and 3.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[2].m_s3DControls.m_nMeshOpacity, 100);
    EXPECT_EQ(all[2].m_s3DControls.m_nOrganOpacity, 100);
    EXPECT_EQ(all[3].m_s3DControls.m_nMeshOpacity, 0);
    EXPECT_EQ(all[3].m_s3DControls.m_nOrganOpacity, 0);
}

TEST_F(AnimationDialog, ListEditing_AddUpdateMoveDelete_TimeStampsStayAscending)
{
    for (int i = 0; i < 3; ++i)
        m_pDialog->onClickAddKeyFrameButton();
    EXPECT_EQ(stamps(), QList<double>({0, 50, 100}));
    // C up: A (0), C (50), B (100).
    m_pDialog->m_pKeyFrameListBox->setCurrentRow(2);
    m_pDialog->onClickMoveKeyFramesUp();
    // The names travel with the key frames while the time stamps stay with the rows. Moving the
    // last row up therefore swaps the last two names, yet the list still reads 0, 50, 100.
    EXPECT_EQ(names(), QStringList({QStringLiteral("Key Frame 1"), QStringLiteral("Key Frame 3"),
                                    QStringLiteral("Key Frame 2")}));
    EXPECT_EQ(stamps(), QList<double>({0, 50, 100}));

    {
        ModalBoxCloser closer;
        // The middle row to its neighbour's time: refused.
        m_pDialog->m_pKeyFrameListBox->setCurrentRow(1);
        // 100 is exactly the last key frame's time, so this shows that the bounds are exclusive:
        // equal to a neighbour is refused too.
        m_pDialog->m_pTimeScaleSpinBox->setValue(100);
        m_pDialog->onClickUpdateKeyframeButton();
        // The last row while the scale is not at its end: refused.
        m_pDialog->m_pKeyFrameListBox->setCurrentRow(2);
        // 80 lies properly between 50 and 100, so the refusal comes from the rule that the last
        // key frame keeps its place, not from the order of the times.
        m_pDialog->m_pTimeScaleSpinBox->setValue(80);
        m_pDialog->onClickUpdateKeyframeButton();
        EXPECT_EQ(closer.texts(),
                  QStringList({QStringLiteral("Cannot Update. The time stamp should be between those of the preceeding "
                                              "and succeeding key frames."),
                               QStringLiteral("Changing time stamp for the last key frame is not allowed.")}));
    }
    EXPECT_EQ(stamps(), QList<double>({0, 50, 100}));
    // The first row to any time below the second's: taken.
    m_pDialog->m_pKeyFrameListBox->setCurrentRow(0);
    // The first key frame is not tied to 0 as the last one is to its place; 20 is below the
    // second's 50 and is accepted.
    m_pDialog->m_pTimeScaleSpinBox->setValue(20);
    m_pDialog->onClickUpdateKeyframeButton();
    EXPECT_EQ(stamps(), QList<double>({20, 50, 100}));

    // Deleting the middle one leaves 0 and 100; names are not renumbered.
    m_pDialog->m_pKeyFrameListBox->setCurrentRow(1);
    m_pDialog->onSelectDeleteKeyframesPopup(m_pDialog->deleteMenu()->actions().at(0));
    EXPECT_EQ(names(), QStringList({QStringLiteral("Key Frame 1"), QStringLiteral("Key Frame 2")}));
    // A deletion spaces the rest evenly again, so the 20 set by hand becomes 0. Two key frames
    // have a single gap of 100.
    EXPECT_EQ(stamps(), QList<double>({0, 100}));
    m_pDialog->onClickAddKeyFrameButton();
    EXPECT_EQ(m_pDialog->getKeyFrameName(2), QStringLiteral("Key Frame 3"));

    // Delete All: empty, time scale 0, the saved view back; numbering starts again.
    const unitquaternion saved = m_pDialog->savedViewState().m_oRotation;
    scene()->setCurrentQuaternion(unitquaternion(1.0, Vec3f(0, 1, 0)));
    m_pDialog->onSelectDeleteKeyframesPopup(m_pDialog->deleteMenu()->defaultAction());
    EXPECT_EQ(m_pDialog->getKeyFrameCount(), 0);
    EXPECT_EQ(m_pDialog->m_pTimeScaleSlider->value(), 0);
    EXPECT_NEAR(scene()->getCurrentQuaternion().w(), saved.w(), 1e-12);
    m_pDialog->onClickAddKeyFrameButton();
    EXPECT_EQ(m_pDialog->getKeyFrameName(0), QStringLiteral("Key Frame 1"));
    // A single key frame sits at the end of the time scale, not at its start.
    EXPECT_EQ(stamps(), QList<double>({100}));
}

TEST_F(AnimationDialog, TwoSequences_SwitchingAndBack_EachKeepsItsOwnAnimation)
{
    preset(QStringLiteral("Spin CCW on Z-Axis"));
    // Duration, frame factor and slider are all moved off the values a fresh sequence gets (5, 1
    // and 0), so a setting that leaked to the other window, or was lost on the way back, would
    // show.
    m_pDialog->m_pDurationSpinBox->setValue(8);
    m_pDialog->m_pFrameFactorSpinBox->setValue(3);
    m_pDialog->m_pTimeScaleSlider->setValue(40);
    CHXSSequenceWindow* pB = open(QStringLiteral("ANIMB"));

    // Switching puts the first sequence's settings away under its ID and shows the defaults, as
    // nothing has been kept for the second yet.
    m_pDialog->setSequenceWindow(pB);
    EXPECT_EQ(m_pDialog->getKeyFrameCount(), 0);
    EXPECT_EQ(m_pDialog->getDuration(), 5);
    EXPECT_EQ(m_pDialog->m_pFrameFactorSpinBox->value(), 1);
    EXPECT_EQ(m_pDialog->m_pTimeScaleSlider->value(), 0);

    m_pDialog->setSequenceWindow(m_pA);
    EXPECT_EQ(m_pDialog->getKeyFrameCount(), 5);
    EXPECT_EQ(stamps(), QList<double>({0, 25, 50, 75, 100}));
    EXPECT_EQ(m_pDialog->getDuration(), 8);
    EXPECT_EQ(m_pDialog->m_pFrameFactorSpinBox->value(), 3);
    EXPECT_EQ(m_pDialog->m_pTimeScaleSlider->value(), 40);

    // Null keeps the binding; clearing resets this sequence only.
    m_pDialog->setSequenceWindow(nullptr);
    EXPECT_EQ(m_pDialog->getSequenceWindow(), m_pA);
    m_pDialog->clearDialogUI();
    EXPECT_EQ(m_pDialog->getKeyFrameCount(), 0);
    EXPECT_EQ(m_pDialog->getDuration(), 5);

    // A removed sequence is forgotten; when it was the bound one the dialog lets go.
    m_pDialog->onSequenceRemoved(m_pA->getSequenceDataset());
    EXPECT_EQ(m_pDialog->getSequenceWindow(), nullptr);
    EXPECT_FALSE(m_pDialog->sequenceStates().contains(QStringLiteral("ANIMA")));
}

// onClickPlayButton returns only when the run is over, but events are handled while it plays. The
// timer with interval 0 fires in those moments, which makes its callback the place to look at the
// playing state.
TEST_F(AnimationDialog, Play_SpinOnTheView_EndsOnTheLastFrameAndIdle)
{
    {
        ModalBoxCloser closer;
        // There is no key frame yet, so the click is refused with a message and no playback
        // starts.
        m_pDialog->onClickPlayButton();
        EXPECT_EQ(closer.texts(), QStringList({QStringLiteral("Animation requires two or more keyframes.")}));
    }
    preset(QStringLiteral("Spin CCW on Y-Axis"));
    const QImage before = scene()->grabFramebuffer();
    int nSeen = 0;
    QImage middle;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        EXPECT_TRUE(m_pDialog->isAnimating());
        EXPECT_EQ(m_pDialog->m_pPlayButton->text(), QStringLiteral("   Stop"));
        // By the twelfth tick the spin is under way; a picture from the first ticks could still
        // equal the one taken before it.
        if (++nSeen == 12) {
            EXPECT_TRUE(scene()->isKFAnimating());
            middle = scene()->grabFramebuffer();
        }
    });
    watcher.start(0);
    m_pDialog->onClickPlayButton();
    // Stopped straight after the call returns, since a later tick would find the dialog idle and
    // fail the checks in the callback.
    watcher.stop();
    // Without enough ticks the callback's checks would have run too seldom to mean anything, and
    // the middle picture would not exist.
    EXPECT_GT(nSeen, 10);
    EXPECT_FALSE(m_pDialog->isAnimating());
    EXPECT_FALSE(scene()->isKFAnimating());
    EXPECT_EQ(m_pDialog->m_pPlayButton->text(), QStringLiteral("   Play"));
    EXPECT_EQ(m_pDialog->animationFrames().size(), 49);
    // The view keeps the last frame: close to the last key frame's rotation.
    const SSpKeyFrameAttributes last = m_pDialog->animationFrames().last();
    // The scene is compared with the last animation frame, not with the last key frame, as the two
    // are close but need not be equal.
    EXPECT_NEAR(scene()->getCurrentQuaternion().w(), last.m_oRotation.w(), 1e-9);
    EXPECT_EQ(m_pDialog->m_pKeyFrameListBox->currentRow(), 4);
    ASSERT_FALSE(middle.isNull());
    EXPECT_NE(middle, before) << "the turning box shows in the view";
}

TEST_F(AnimationDialog, Play_StopClicked_EndsAtTheNextFrame)
{
    preset(QStringLiteral("Spin CW on X-Axis"));
    int nTicks = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // The same button starts and stops. This click reaches the slot while the first call is
        // still running further up the stack, so it must end that run and not begin another. The
        // equality lets it happen once.
        if (++nTicks == 5)
            m_pDialog->m_pPlayButton->click();
    });
    stopper.start(0);
    m_pDialog->onClickPlayButton();
    stopper.stop();
    EXPECT_FALSE(m_pDialog->isAnimating());
    EXPECT_EQ(m_pDialog->m_pPlayButton->text(), QStringLiteral("   Play"));
    // Half the time scale is a generous limit: a run that ignored the click would have gone on to
    // the end, near 100.
    EXPECT_LT(m_pDialog->m_pTimeScaleSpinBox->value(), 50) << "the play went on after Stop";
}

TEST_F(AnimationDialog, Record_OddViewSize_EvenMovieOfTheSetDuration)
{
    // 641 is odd on purpose. Movie encoders that store colour at half resolution need even
    // dimensions, so the movie is expected one pixel wider, at 642, while the even height stays
    // 480.
    scene()->setFixedSize(641, 480);
    QApplication::processEvents();
    // Makes sure the odd size really took effect; otherwise the width check on the movie would
    // show nothing.
    ASSERT_EQ(scene()->grabFramebuffer().size(), QSize(641, 480));
    preset(QStringLiteral("Spin CCW on Y-Axis"));
    // A folder name with a space, an accent and Chinese characters: the path has to survive the
    // way to the encoder and back unchanged.
    const QString path = m_dir.path() + QStringLiteral("/Fïlm 动画/spin.mp4");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    CHXSFileDialog::setSaveFileAnswer([&](const QString& caption, const QString&, QString* pFilter) {
        EXPECT_EQ(caption, QStringLiteral("Record Animation"));
        if (pFilter)
            *pFilter = QStringLiteral("MPEG-4 Movie (*.mp4)");
        return path;
    });
    m_pDialog->m_pFPSSpinBox->setEnabled(true);
    ModalBoxCloser closer;
    m_pDialog->onClickRecordButton();
    EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(m_pDialog->isAnimating());
    EXPECT_FALSE(scene()->isKFRecording());
    EXPECT_EQ(m_pDialog->m_pRecordButton->text(), QStringLiteral("   Record"));
    // The dialog's own rate stays at 10 although the movie is written at 25 frames a second.
    EXPECT_EQ(m_pDialog->getFrameRate(), 10);

    const movietest::DecodedMovie movie = movietest::decodeMovie(path);
    ASSERT_TRUE(movie.opened) << path.toStdString();
    EXPECT_EQ(movie.width, 642);
    EXPECT_EQ(movie.height, 480);
    // 5 seconds at 25 frames a second. The animation has fewer frames than that, so several movie
    // frames show the same one.
    EXPECT_EQ(movie.frames, 125);
    EXPECT_NEAR(movie.durationSeconds, 5.0, 0.05);
    EXPECT_NEAR(movie.frameRate, 25.0, 1e-6);
    // Nothing else is left beside the movie.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList({QStringLiteral("spin.mp4")}));
}

TEST_F(AnimationDialog, DrawnFrame_ColouredTurnedView_EqualsTheGrabbedPicture)
{
    // An odd width, a red box turned off its axes: rows, channels and the row order all show.
    scene()->setFixedSize(321, 240);
    const float red[3] = {0.9f, 0.1f, 0.1f};
    m_pA->get3DMesh()->setFaceSetColor(red);
    preset(QStringLiteral("Spin CCW on Y-Axis"));
    m_pDialog->generateAnimationFrames();
    ASSERT_GT(m_pDialog->animationFrames().size(), 6);
    m_pDialog->setKeyFrameAttributesTo3DView(m_pDialog->animationFrames().at(6), 0, true);
    // Lets the view repaint with the new attributes before it is read back in two ways.
    QApplication::processEvents();

    const QImage drawn = hxanimation::drawnFrame(scene());
    // Converted to the format of the drawn frame, so that the comparison is about pixel values and
    // not about how they are stored.
    const QImage grabbed = scene()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(321, 240));
    EXPECT_EQ(drawn.format(), QImage::Format_RGB32);
    EXPECT_TRUE(drawn == grabbed) << "the frame read back differs from the grabbed view";
    int nRed = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb c = drawn.pixel(x, y);
            // Red has to lead both other channels by more than 60, which a grey of any brightness
            // never does, so background pixels are not counted.
            nRed += qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60 ? 1 : 0;
        }
    EXPECT_GT(nRed, 500) << "the red box is in the picture";
    // Two blank or symmetric pictures would be equal even with rows or channels swapped. These
    // last checks prove that the picture is neither, which gives the equality above its meaning.
    EXPECT_NE(drawn, drawn.mirrored()) << "the picture shows which way is up";
    EXPECT_NE(drawn, drawn.rgbSwapped()) << "the picture shows its channels";
}

TEST_F(AnimationDialog, DrawnFrame_BoxFadedOut_OpaqueHalfAndGoneInTurn)
{
    // The fade presets change the surface's opacity frame by frame: the opaque box, the half
    // transparent box over the background and the background alone all show in the frames.
    scene()->setFixedSize(320, 240);
    const float red[3] = {0.9f, 0.1f, 0.1f};
    m_pA->get3DMesh()->setFaceSetColor(red);
    QApplication::processEvents();
    QList<QRgb> centres;
    for (float fOpacity : {1.0f, 0.5f, 0.0f}) {
        m_pA->get3DMesh()->setOpacity(fOpacity);
        // No events are processed between setting the opacity and this call, so the frame has to
        // be drawn with the new value here and not taken from an earlier paint.
        const QImage frame = hxanimation::drawnFrame(scene());
        // The box is centred in the view, so the middle pixel lies on it, or on the background
        // once the box is gone.
        centres << frame.pixel(frame.width() / 2, frame.height() / 2);
    }
    // Red minus green is 0 for any grey, so the measure follows how much of the box's colour shows
    // and not how bright the pixel is.
    const auto redness = [](QRgb c) { return qRed(c) - qGreen(c); };
    EXPECT_GT(redness(centres[0]), 100) << "the opaque box";
    // The half transparent box must be at least 20 levels away from both ends. With 150 for the
    // opaque box and 0 for the background, for example, anything from 21 to 129 passes; a box
    // drawn fully or not at all does not.
    EXPECT_LT(redness(centres[1]), redness(centres[0]) - 20) << "the half transparent box";
    EXPECT_GT(redness(centres[1]), redness(centres[2]) + 20) << "the half transparent box";
    EXPECT_LT(std::abs(redness(centres[2])), 20) << "the background";
}

TEST_F(AnimationDialog, Record_SpinMovie_EachMovieFrameShowsItsAnimationFrame)
{
    scene()->setFixedSize(320, 240);
    const float red[3] = {0.9f, 0.1f, 0.1f};
    m_pA->get3DMesh()->setFaceSetColor(red);
    QApplication::processEvents();
    preset(QStringLiteral("Spin CCW on Y-Axis"));
    const QString path = m_dir.path() + QStringLiteral("/frames.mp4");
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString* pFilter) {
        if (pFilter)
            *pFilter = QStringLiteral("MPEG-4 Movie (*.mp4)");
        return path;
    });
    {
        ModalBoxCloser closer;
        m_pDialog->onClickRecordButton();
        EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
    }
    const QList<SSpKeyFrameAttributes> frames = m_pDialog->animationFrames();
    // The frame mapping below is worked out with 49, so any other count has to stop the test here.
    ASSERT_EQ(frames.size(), 49);

    // The movie's pictures by presentation time, as luma.
    std::vector<std::pair<int64_t, std::vector<double>>> pictures;
    const movietest::DecodedMovie movie = movietest::decodeMovie(path, [&](const AVFrame* pFrame) {
        std::vector<double> values;
        for (int y = 0; y < pFrame->height; ++y)
            for (int x = 0; x < pFrame->width; ++x)
                values.push_back(double(pFrame->data[0][size_t(y) * size_t(pFrame->linesize[0]) + size_t(x)]));
        // Copied out, not kept as a pointer, because a decoder may reuse the frame's memory for
        // the next picture.
        pictures.emplace_back(pFrame->best_effort_timestamp, std::move(values));
    });
    ASSERT_TRUE(movie.opened);
    ASSERT_EQ(movie.frames, 125);
    // The checks below index up to picture 124, so a missing one must end the test before that.
    ASSERT_EQ(pictures.size(), 125u);
    std::sort(pictures.begin(), pictures.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    // Frame i is held from movie frame i * 125 / 49 on; the first, a turned and the last frame
    // are drawn again on the view and compared with the movie's.
    std::map<int, std::vector<double>> expected;
    for (int i : {0, 3, 6, 48}) {
        // The reference pictures are drawn after the recording, on the same view at the same size,
        // so only coding noise should separate them from the movie.
        m_pDialog->setKeyFrameAttributesTo3DView(frames.at(i), 0, true);
        QApplication::processEvents();
        expected[i] = luma(scene()->grabFramebuffer());
    }
    for (const auto& [i, values] : expected) {
        SCOPED_TRACE(i);
        // Integer division spreads 49 frames over 125. Frame 3 is held from 375 / 49 = 7 to just
        // before 500 / 49 = 10, that is movie frames 7, 8 and 9; frame 6 has 15 and 16, and the
        // last has 122 to 124.
        const int nFirst = i * 125 / 49;
        const int nEnd = i + 1 == 49 ? 125 : (i + 1) * 125 / 49;
        for (int k = nFirst; k < nEnd; ++k)
            EXPECT_LT(differingShare(values, pictures[size_t(k)].second), 0.01) << "movie frame " << k;
    }
    // The comparison tells turned frames apart.
    EXPECT_GT(differingShare(expected[0], pictures[size_t(6 * 125 / 49)].second), 0.02);
    EXPECT_GT(differingShare(expected[6], pictures[0].second), 0.02);
    EXPECT_GT(differingShare(expected[3], pictures[size_t(6 * 125 / 49)].second), 0.02);
}

TEST_F(AnimationDialog, Record_StopResizeOrForeignName_NoMovieLeft)
{
    scene()->setFixedSize(320, 240);
    preset(QStringLiteral("Spin CCW on X-Axis"));
    const QString folder = m_dir.path() + QStringLiteral("/movies");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString path;
    // Captures path by reference: changing the variable later changes the answer, so one handler
    // serves both recordings.
    CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString*) { return path; });

    // Stop after a few frames.
    path = folder + QStringLiteral("/stopped.mpg");
    int nTicks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The button also starts a recording, so a click after the run had ended would begin a new
        // one; the second condition prevents that.
        if (++nTicks == 6 && m_pDialog->isAnimating())
            m_pDialog->m_pRecordButton->click();
    });
    timer.start(0);
    {
        ModalBoxCloser closer(QMessageBox::NoButton, true);
        m_pDialog->onClickRecordButton();
        EXPECT_TRUE(closer.texts().isEmpty());
    }
    timer.stop();
    // The file written up to the stop is removed; a cancelled recording leaves no shortened movie.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(m_pDialog->isAnimating());

    // The view changes size: the recording ends with an entry in the activity log and no
    // message box, and nothing is left.
    path = folder + QStringLiteral("/resized.mov");
    nTicks = 0;
    QTimer resizer;
    QObject::connect(&resizer, &QTimer::timeout, [&] {
        if (++nTicks == 6)
            scene()->setFixedSize(300, 200);
    });
    resizer.start(0);
    {
        // In place before the recording starts, since the entry is posted while it runs.
        hxtest::PostedLogEntries log;
        {
            ModalBoxCloser closer(QMessageBox::NoButton, true);
            m_pDialog->onClickRecordButton();
            EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
        }
        QStringList logged;
        for (const auto& entry : log.entries())
            logged << entry.second;
        EXPECT_TRUE(logged.contains(QStringLiteral("Exported frame dimension changed. Animation export aborted...")))
            << logged.join(QLatin1Char('|')).toStdString();
    }
    resizer.stop();
    EXPECT_FALSE(QFileInfo::exists(path));

    // A name the encoder cannot write is refused before anything plays (the save dialog already
    // completes a name without a movie extension).
    m_pDialog->m_pTimeScaleSpinBox->setValue(37);
    EXPECT_EQ(m_pDialog->recordKeyFrameAnimationQT(folder + QStringLiteral("/clip.avi")), HXS_INVALID_FILE_TYPE);
    EXPECT_EQ(m_pDialog->m_pTimeScaleSpinBox->value(), 37) << "frames were played";
    // Covers all three cases at once: nothing from the stopped, the resized or the refused
    // recording is left in the folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << QDir(folder).entryList(QDir::Files).join(',').toStdString();
}

TEST_F(AnimationDialog, KeyFrameFile_SavedAndLoaded_ReplacesTheListOrKeepsItOnAFailure)
{
    const QString folder = m_dir.path() + QStringLiteral("/Clés 鍵");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/spin.xkf");
    CHXSFileDialog::setSaveFileAnswer([&](const QString& caption, const QString& filter, QString*) {
        EXPECT_EQ(caption, QStringLiteral("Save Key Frames"));
        EXPECT_EQ(filter, QStringLiteral("Helvix Key Frame File (*.xkf)"));
        // Answers without the extension; the file is nevertheless expected at path, which ends in
        // .xkf, so the save has to complete the name.
        return folder + QStringLiteral("/spin");
    });
    {
        ModalBoxCloser closer;
        m_pDialog->onClickSaveAnimationButton();
        m_pDialog->onClickAddKeyFrameButton();
        m_pDialog->onClickSaveAnimationButton();
        EXPECT_EQ(closer.texts(), QStringList({QStringLiteral("Cannot Save Empty Key Frame List."),
                                               QStringLiteral("A Valid Key frame list should have two or more Key frames.")}));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // Removes the single key frame left from the refused save; otherwise the preset would add its
    // five to it.
    m_pDialog->onSelectDeleteKeyframesPopup(m_pDialog->deleteMenu()->defaultAction());
    preset(QStringLiteral("Spin CCW on X-Axis"));
    const QList<SSpKeyFrameAttributes> saved = m_pDialog->orderedKeyFrames();
    {
        ModalBoxCloser closer;
        m_pDialog->onClickSaveAnimationButton();
        EXPECT_EQ(closer.texts(), QStringList({QStringLiteral("Key frame animation saved.")}));
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<!DOCTYPE HX42.KeyFrameAnimation.Data>"));
    file.close();

    // Loading into a list of three: exactly the five of the file, named in file order.
    m_pDialog->onSelectDeleteKeyframesPopup(m_pDialog->deleteMenu()->defaultAction());
    for (int i = 0; i < 3; ++i)
        m_pDialog->onClickAddKeyFrameButton();
    QString openPath = path;
    CHXSFileDialog::setOpenFileAnswer([&](const QString& caption, const QString&, QString*) {
        EXPECT_EQ(caption, QStringLiteral("Load Key Frames"));
        return openPath;
    });
    m_pDialog->onClickLoadAnimationButton();
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 5);
    EXPECT_EQ(m_pDialog->getKeyFrameName(4), QStringLiteral("Key Frame 5"));
    const QList<SSpKeyFrameAttributes> loaded = m_pDialog->orderedKeyFrames();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded[i].m_dTimeStamp, saved[i].m_dTimeStamp);
        // Rotations pass through text in the file and are compared with a tiny tolerance, while
        // the time stamps have to come back exactly. For a spin on the X axis, w and x are the
        // parts that change.
        EXPECT_NEAR(loaded[i].m_oRotation.w(), saved[i].m_oRotation.w(), 1e-12);
        EXPECT_NEAR(loaded[i].m_oRotation.x(), saved[i].m_oRotation.x(), 1e-12);
    }
    // The load also reaches what is stored for the sequence, not just the visible list, so
    // switching windows would not bring the old animation back.
    EXPECT_EQ(m_pDialog->sequenceStates().value(QStringLiteral("ANIMA")).m_oKeyFrames.size(), 5);

    // A broken file: the message, and the list stays.
    openPath = folder + QStringLiteral("/broken.xkf");
    QFile broken(openPath);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The root element is never closed, so this is not well-formed XML and reading it fails even
    // though the document type is the right one.
    broken.write("<!DOCTYPE HX42.KeyFrameAnimation.Data><KeyFrameAnimation><KeyFrame source_list_count=\"9\"/>");
    broken.close();
    {
        ModalBoxCloser closer;
        m_pDialog->onClickLoadAnimationButton();
        EXPECT_EQ(closer.texts(), QStringList({QStringLiteral("Error. Couldn't load file.")}));
    }
    EXPECT_EQ(m_pDialog->getKeyFrameCount(), 5);

    // A key frame past the end of the time scale (the fuzzer's input, 8.9e114 percent): the
    // message, and the animation stays as it was, its frames still those of its key frames.
    openPath = QStringLiteral(HX_TEST_SOURCE_DIR "/../../../fuzz/corpus/keyframes/time-stamp-past-every-int.xkf");
    // A missing file could give the same message as a rejected one, and the check below would then
    // pass for the wrong reason.
    ASSERT_TRUE(QFileInfo::exists(openPath));
    {
        ModalBoxCloser closer;
        m_pDialog->onClickLoadAnimationButton();
        EXPECT_EQ(closer.texts(), QStringList({QStringLiteral("Error. Couldn't load file.")}));
    }
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 5);
    const QList<SSpKeyFrameAttributes> kept = m_pDialog->orderedKeyFrames();
    // Time stamps are compared as well as the count, since a load that failed halfway could leave
    // five key frames with altered times.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kept[i].m_dTimeStamp, saved[i].m_dTimeStamp);
    EXPECT_EQ(m_pDialog->sequenceStates().value(QStringLiteral("ANIMA")).m_oKeyFrames.size(), 5);

    // A file of another document type is read as the current layout, with no message.
    openPath = folder + QStringLiteral("/foreign.xkf");
    QFile foreign(openPath);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<!DOCTYPE Other.Animation><Frames><KeyFrame time_stamp=\"3\"/><KeyFrame time_stamp=\"8\"/></Frames>");
    foreign.close();
    {
        ModalBoxCloser closer;
        m_pDialog->onClickLoadAnimationButton();
        EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 2);
    EXPECT_EQ(m_pDialog->getKeyFrameName(1), QStringLiteral("Key Frame 2"));
    // Loaded times are kept as written: the last key frame stays at 8 and is not moved to 100,
    // unlike after an edit in the list.
    EXPECT_EQ(m_pDialog->orderedKeyFrames().at(1).m_dTimeStamp, 8.0);
}

TEST_F(AnimationDialog, CloseAndEscape_HideOnlyWhenIdle)
{
    // From the preset list, ten Tab stops lead to Record (the program's end-to-end run goes so).
    // The keys go to the focused widget, which the dialog has once the display made it active
    // (later on a busy display).
    m_pDialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDialog.get(), 10000));
    m_pDialog->m_pAnimationsCB->setFocus();
    QElapsedTimer oClock;
    oClock.start();
    // Focus changes arrive through events, so the loop waits for up to 10 seconds instead of
    // trusting setFocus at once.
    while (QApplication::focusWidget() != m_pDialog->m_pAnimationsCB && oClock.elapsed() < 10000)
        QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), m_pDialog->m_pAnimationsCB);
    for (int i = 0; i < 10; ++i) {
        // The focused widget is asked for again at each step because Tab has moved it, and a key
        // cannot be sent to a null widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), m_pDialog->m_pRecordButton)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());

    // Escape leaves the dialog on screen even with nothing playing, while close() hides it.
    QTest::keyClick(m_pDialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_pDialog->isVisible());
    m_pDialog->close();
    EXPECT_FALSE(m_pDialog->isVisible());
}

// Choosing a key frame in the list applies it to the bound window's view only while the active
// data window shows a 3D scene: not while another window is active whose 3D view was never
// opened, or whose 3D view is on a hidden tab.
TEST_F(AnimationDialog, SelectKeyFrame_ActiveWindowShowsNoScene_NothingApplied)
{
    preset(QStringLiteral("Spin CCW on Z-Axis"));
    ASSERT_EQ(m_pDialog->getSequenceWindow(), m_pA);
    ASSERT_GE(m_pDialog->getKeyFrameCount(), 3);
    const SSpKeyFrameAttributes chosen = m_pDialog->orderedKeyFrames().at(2);
    // Opened without the helper, which would show the 3D view; this window must not have one.
    CHXSSequenceWindow* pNoScene = openShownSequence(m_dir.path(), QStringLiteral("ANIMN"), m_lstOpened, QSize(800, 600));
    CHXSSequenceWindow* pHidden = open(QStringLiteral("ANIMH"));
    ASSERT_TRUE(pHidden->setActiveTab(QStringLiteral("Sequence View")));
    QApplication::processEvents();
    ASSERT_FALSE(pHidden->existing3DScene()->isVisible());
    // A fixed starting rotation, set again before each case so that one case cannot influence the
    // next.
    const unitquaternion start;
    const struct {
        const char* what;
        CHXSSequenceWindow* active;
        bool applied;
    } cases[] = {
        {"3D view never opened", pNoScene, false},
        {"3D view on a hidden tab", pHidden, false},
        {"the bound window", m_pA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Signals are held back while the selection is cleared, so the clearing itself is not
        // taken as a choice. The row has to go back to -1 because selecting row 2 again would be
        // no change and would emit no signal in the later cases.
        m_pDialog->m_pKeyFrameListBox->blockSignals(true);
        m_pDialog->m_pKeyFrameListBox->clearSelection();
        m_pDialog->m_pKeyFrameListBox->setCurrentRow(-1);
        m_pDialog->m_pKeyFrameListBox->blockSignals(false);
        m_pDialog->m_pTimeScaleSpinBox->setValue(0);
        scene()->setCurrentQuaternion(start);
        CHXSChildWindow::setActiveChildWnd(c.active);
        m_pDialog->m_pKeyFrameListBox->setCurrentRow(2);
        QApplication::processEvents();
        ASSERT_EQ(m_pDialog->getSequenceWindow(), m_pA);
        const unitquaternion now = scene()->getCurrentQuaternion();
        if (c.applied) {
            EXPECT_NEAR(now.w(), chosen.m_oRotation.w(), 1e-9);
            // Row 2 of the five stands at 50, so the time scale moves from 0 to 50 when the key
            // frame is applied and stays at 0 when it is not.
            EXPECT_EQ(m_pDialog->m_pTimeScaleSpinBox->value(), int(chosen.m_dTimeStamp));
        } else {
            EXPECT_NEAR(now.w(), start.w(), 1e-12) << "the key frame was applied";
            EXPECT_EQ(m_pDialog->m_pTimeScaleSpinBox->value(), 0);
        }
    }
    // Asked through existing3DScene so that the question does not itself create the view it is
    // looking for.
    EXPECT_EQ(pNoScene->existing3DScene(), nullptr) << "a 3D view was built for the other window";
}

TEST_F(AnimationDialog, Play_WindowClosedMeanwhile_EndsWithoutTouchingIt)
{
    CHXSSequenceWindow* pB = open(QStringLiteral("ANIMC"));
    CHXSChildWindow::setActiveChildWnd(pB);
    preset(QStringLiteral("Spin CCW on X-Axis"));
    ASSERT_EQ(m_pDialog->getSequenceWindow(), pB);
    int nTicks = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (++nTicks == 5 && !m_lstOpened.empty()) {
            // Another window is made active first, so the active window is never one that has just
            // been closed. After pop_back pB points to nothing valid and is not used again.
            CHXSChildWindow::setActiveChildWnd(m_pA);
            m_lstOpened.back()->close();
            m_lstOpened.pop_back();
        }
    });
    closer.start(0);
    m_pDialog->onClickPlayButton();
    closer.stop();
    // With fewer than five ticks the window would never have been closed, and the checks after
    // this would say nothing.
    EXPECT_GE(nTicks, 5);
    EXPECT_FALSE(m_pDialog->isAnimating());
    // The dialog does not fall back to m_pA by itself although that window is active; it binds to
    // it at the next action, as the added key frame below shows.
    EXPECT_EQ(m_pDialog->getSequenceWindow(), nullptr);
    EXPECT_EQ(m_pDialog->m_pPlayButton->text(), QStringLiteral("   Play"));
    // The dialog goes on working on another window.
    CHXSChildWindow::setActiveChildWnd(m_pA);
    m_pDialog->onClickAddKeyFrameButton();
    EXPECT_EQ(m_pDialog->getSequenceWindow(), m_pA);
}

TEST_F(AnimationDialog, Play_OtherSequenceShownMeanwhile_StopsStoresAndBindsItAtOnce)
{
    CHXSSequenceWindow* pB = open(QStringLiteral("ANIMD"));
    CHXSChildWindow::setActiveChildWnd(m_pA);
    preset(QStringLiteral("Spin CCW on Z-Axis"));
    // Differs from the default of 5, so finding 7 in the stored state proves that the setting was
    // saved and not filled in.
    m_pDialog->m_pDurationSpinBox->setValue(7);
    ASSERT_EQ(m_pDialog->getKeyFrameCount(), 5);
    const unitquaternion quietB = pB->get3DScene()->getCurrentQuaternion();

    // The user brings the other sequence's 3D view up while the animation plays; a preset
    // chosen meanwhile only takes the active window and adds nothing.
    int nTicks = 0;
    unitquaternion atSwitch;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (++nTicks == 5) {
            // Taken just before the switch. The view must still have this rotation at the end, and
            // exactly so, because a single further frame would change it.
            atSwitch = scene()->getCurrentQuaternion();
            m_pDialog->setSequenceWindow(pB);
            EXPECT_EQ(m_pDialog->getSequenceWindow(), pB) << "bound at once, not after the run";
            EXPECT_EQ(m_pDialog->getKeyFrameCount(), 0);
            CHXSChildWindow::setActiveChildWnd(m_pA);
            preset(QStringLiteral("Spin CCW on X-Axis"));
            EXPECT_EQ(m_pDialog->getSequenceWindow(), m_pA);
            // The first sequence was stored with five key frames, yet taking its window during a
            // run neither shows them nor adds the preset's. The check at the end makes sure this
            // empty list has not overwritten the stored five.
            EXPECT_EQ(m_pDialog->getKeyFrameCount(), 0) << "no key frame is added while animating";
        }
    });
    user.start(0);
    m_pDialog->onClickPlayButton();
    user.stop();
    ASSERT_GE(nTicks, 5);
    EXPECT_FALSE(m_pDialog->isAnimating());
    EXPECT_EQ(m_pDialog->m_pPlayButton->text(), QStringLiteral("   Play"));
    const unitquaternion atEnd = scene()->getCurrentQuaternion();
    EXPECT_TRUE(atEnd == atSwitch) << "the play went on after the switch";
    EXPECT_NEAR(pB->get3DScene()->getCurrentQuaternion().w(), quietB.w(), 1e-12) << "the new window's view is not played";

    // The first sequence's animation was stored when it was left.
    ASSERT_TRUE(m_pDialog->sequenceStates().contains(QStringLiteral("ANIMA")));
    const sSeqKeyFrameAttributes stored = m_pDialog->sequenceStates().value(QStringLiteral("ANIMA"));
    EXPECT_EQ(stored.m_oKeyFrames.size(), 5);
    EXPECT_EQ(stored.m_iDuration, 7);
}
