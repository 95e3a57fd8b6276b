// Recording of the animation dialog: the generated frames played on the bound window's 3D view,
// grabbed from its frame buffer and written as a movie through the movie encoder.

#include "dialog/CHX3DAnimationDlg.h"

#include "dialog/AnimationFrameGrab.h"
#include "dialog/AnimationScopes.h"
#include "rules/HXAnimationRules.h"

#include "hxcore/sequencewindow/CHXSMovieExporter.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

constexpr long kLogError = 3;
constexpr long kLogStatusInformation = 16;

/// The extensions for which frames are written.
bool isMovieExtension(const QString& strPath)
{
    // The comparison is made in lower case, so "Clip.MP4" passes; an empty path gives an empty
    // text and fails.
    const QString strExtension = strPath.right(3).toLower();
    return strExtension == QLatin1String("mpg") || strExtension == QLatin1String("mp4")
        || strExtension == QLatin1String("mov");
}

/// Notes whether a paint event reached the watched widget.
class PaintWatcher : public QObject
{
public:
    bool m_bPainted = false;

protected:
    // Only looks on: the base class returns false, so the event goes on to the scene. Returning
    // true would swallow the very paint that is waited for.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_bPainted = true;
        return QObject::eventFilter(pObject, pEvent);
    }
};

} // namespace

// Forces a paint and returns the scene's picture as RGB32 in device pixels. Where possible it
// reads the buffer that was just painted; otherwise it falls back on grabFramebuffer(), which
// renders the scene once more.
QImage hxanimation::drawnFrame(C3DScene* pScene)
{
    PaintWatcher oWatcher;
    pScene->installEventFilter(&oWatcher);
    // A paint the window holds back (its last frame still being put on screen) comes with the
    // next events.
    pScene->repaint();
    // The tries are limited because a paint may never come, for instance when the widget is
    // hidden. In that case the fallback below supplies the picture.
    for (int nTry = 0; nTry < 3 && !oWatcher.m_bPainted; ++nTry) {
        hxtoolkit::processEvents();
        if (!oWatcher.m_bPainted)
            pScene->repaint();
    }
    pScene->removeEventFilter(&oWatcher);
    // The buffer is measured in device pixels: a scene of 800 x 600 at a ratio of 2 is read as
    // 1600 x 1200. The plain widget size would cover just a quarter of it.
    const QSize oSize = pScene->size() * pScene->devicePixelRatioF();
    // The context has to be current before currentContext() is asked for and before the GL calls
    // below.
    pScene->makeCurrent();
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // Reading directly needs a paint that took place, a context, a framebuffer of the scene's own
    // and a size that is not empty. Multisampled buffers are left to grabFramebuffer(), since
    // glReadPixels() cannot read them.
    if (!oWatcher.m_bPainted || !pScene->updatesEnabled() || !pContext || pScene->format().samples() > 0
        || pScene->defaultFramebufferObject() == 0 || oSize.isEmpty())
        return pScene->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // This format has the byte order of GL_RGBA with unsigned bytes. At four bytes a pixel the
    // rows have no padding, which fits the pack alignment of 4 set below.
    QImage oRead(oSize, QImage::Format_RGBX8888);
    QOpenGLFunctions* f = pContext->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, pScene->defaultFramebufferObject());
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, oSize.width(), oSize.height(), GL_RGBA, GL_UNSIGNED_BYTE, oRead.bits());
    // Rows come bottom first.
    return oRead.mirrored().convertToFormat(QImage::Format_RGB32);
}

// Starts a recording, or asks a running one to stop when the button reads "Stop". The window, the
// movie formats and the number of key frames are checked before the file dialog opens, so nobody
// picks a name for a recording that cannot start.
void CHX3DAnimationDlg::onClickRecordButton()
{
    if (m_pRecordButton->text().contains(QLatin1String("Stop"))) {
        m_bStopRequested = true;
        return;
    }
    if (!bindActiveWindow())
        return;
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    m_bStopRequested = false;
    const QStringList lstFilters = CHXSMovieExporter::getFilterList();
    const QStringList lstExtensions = CHXSMovieExporter::getExtensionList();
    if (lstFilters.isEmpty()) {
        information(tr("Recording requires .avi or .mov support."));
        return;
    }
    if (getKeyFrameCount() < 2) {
        information(tr("Animation requires two or more keyframes."));
        return;
    }
    const QPointer<C3DScene> pScene = pWindow->get3DScene();
    if (pScene->isAnimationEnabled())
        pScene->stopAnimation();
    QString strPath;
    if (CHXSFileDialog::getSaveFileName(nullptr, tr("Record Animation"), strPath, lstFilters, lstExtensions) != 0)
        return;
    // A name the encoder cannot write is refused before anything plays.
    if (!isMovieExtension(strPath)) {
        CHXSErrorHandler::errorMessage(this, HXS_INVALID_FILE_TYPE, QString());
        return;
    }
    const QPointer<CHXSSequenceWindow> pBound = pWindow;
    // Declared outside the block so that the error box comes up only after the scopes have put
    // back the button, the cursor and the view.
    ESTATUS eStatus = HXS_NO_PROBLEM;
    {
        hxanimation::AnimatingScope animating(&m_bAnimating, &m_bStopRequested);
        hxanimation::ButtonStateScope button(m_pRecordButton, QStringLiteral("   Stop"),
                                             QStringLiteral(":/Resource/stop_blue.xpm"), tr(" Stop Recording "),
                                             QStringLiteral("   Record"), QStringLiteral(":/Resource/record_red.xpm"),
                                             tr("Record the currently defined key frame animation"));
        hxanimation::WaitCursorScope cursor;
        hxtoolkit::processEvents();
        hxanimation::ViewFlagsScope viewFlags(pScene, true);
        hxanimation::NoCloseScope noClose;
        eStatus = recordKeyFrameAnimationQT(strPath);
    }
    if (pBound)
        pBound->signalUpdate3DToolsPalette(SSpKeyFrameAttributes(), true);
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
}

// Plays the frames and encodes them into oTarget's work path; commit() is reached only after a
// complete run and a successful close, and any other end discards the work file. A stop by the
// user returns HXS_NO_PROBLEM, so the caller shows no error for it.
ESTATUS CHX3DAnimationDlg::recordKeyFrameAnimationQT(const QString& strPath)
{
    const QPointer<CHXSSequenceWindow> pWindow = m_pSequenceWindow;
    QPointer<C3DScene> pScene = boundScene();
    if (!pScene || !pScene->isVisible()) {
        postLogEntry(tr("Movie recording support is available only for 3D view."), kLogError);
        return HXS_NO_PROBLEM;
    }
    pScene->saveRotationState();
    if (strPath.isEmpty()) {
        postLogEntry(tr("Please select a valid file name to save the movie file"), kLogStatusInformation);
        return HXS_NO_PROBLEM;
    }
    if (!isMovieExtension(strPath))
        return HXS_INVALID_FILE_TYPE;

    // The rate for generating frames is set through the spin box, so it is put to 10 for this one
    // call and then back to the user's value. Signals stay blocked meanwhile, so that slots
    // connected to the box do not see the passing value.
    const int nRate = m_pFPSSpinBox->value();
    const bool bWas = m_pFPSSpinBox->blockSignals(true);
    m_pFPSSpinBox->setValue(10);
    generateAnimationFrames();
    m_pFPSSpinBox->setValue(nRate);
    m_pFPSSpinBox->blockSignals(bWas);
    const int n = m_oAnimationFrames.size();
    // Frames are generated at 10 a second and written at 25: each becomes as many movie frames
    // as keep the movie at its set duration.
    const int nMovieFrames = getDuration() * HXAnimationRules::kMovieFrameRate;

    CMovieFileBeside oTarget(strPath);
    // Without a place for the work file the method ends here, before any frame is played.
    if (oTarget.workPath().isEmpty())
        return HXS_NO_WRITE_PERMISSION;
    VideoEncoderMAC oEncoder;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // Tells a run that went through all frames from one that was stopped or failed; only the
    // former may be committed.
    bool bComplete = true;
    {
        hxanimation::LongProcessScope process(n, HXS_LONGPROCESS_MOVIE_RECORDING, true);
        QSize oFirst, oMovie;
        int nMarked = 0;
        for (int i = 0; i < n; ++i) {
            bool bAborted = false;
            CHXProcess::setProcessMessage(tr("Playing and Recording [%1 of %2] frames.").arg(i + 1).arg(n), i + 1,
                                          &bAborted);
            hxtoolkit::processEvents();
            // The abort check processes events too: the scene is looked up only after it.
            const bool bStop = CHXProcess::isProcessAborted() || shouldStopAnimation();
            pScene = pWindow ? boundScene() : nullptr;
            if (bStop || !pScene || !pScene->isVisible()) {
                postLogEntry(tr("Animation export aborted..."), kLogError);
                bComplete = false;
                break;
            }
            // A copy, so that the frame stays valid while it is applied and grabbed, since events
            // are served there; m_bKeyFrame is still read after both.
            const SSpKeyFrameAttributes oFrame = m_oAnimationFrames.at(i);
            setKeyFrameAttributesTo3DView(oFrame, nMarked, false);
            // Applying a frame sends signals to other parts of the program, so the guarded pointer
            // is tested again before the grab.
            if (!pScene) {
                postLogEntry(tr("Animation export aborted..."), kLogError);
                bComplete = false;
                break;
            }
            const QImage oGrabbed = hxanimation::drawnFrame(pScene);
            if (oFirst.isEmpty()) {
                oFirst = oGrabbed.size();
                // The sides are rounded up to even numbers, which common video formats ask for:
                // 801 x 600 becomes 802 x 600.
                oMovie = QSize(oFirst.width() + (oFirst.width() % 2), oFirst.height() + (oFirst.height() % 2));
            } else if (oGrabbed.size() != oFirst) {
                // Reported in the activity log only; the partial movie is discarded below.
                postLogEntry(tr("Exported frame dimension changed. Animation export aborted..."), kLogError);
                bComplete = false;
                break;
            }
            // A grab with even sides keeps its size. One with an odd side is enlarged until it
            // covers the movie size, and copy() trims what hangs over, so the encoder gets
            // pictures of one size.
            const QImage oPicture =
                oGrabbed.scaled(oMovie, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation).copy(QRect(QPoint(), oMovie));
            // The file is created with the first picture, because the movie size is not known
            // earlier.
            if (!oEncoder.isOpen()
                && !oEncoder.createMovieFile(oTarget.workPath(), unsigned(oMovie.width()), unsigned(oMovie.height()),
                                             1000000, 20, HXAnimationRules::kMovieFrameRate)) {
                eStatus = HXS_MOVIE_CREATE_FAILED;
                bComplete = false;
                break;
            }
            // For 41 frames and 100 movie frames the first three frames are written 2, 2 and 3
            // times, and all 41 together give exactly 100.
            for (int k = HXAnimationRules::movieRepeat(i, n, nMovieFrames); k > 0; --k)
                oEncoder.encodeImage(oPicture);
            if (oFrame.m_bKeyFrame)
                ++nMarked;
        }
    }
    // The encoder is closed before the work file is committed or discarded. An encoder that was
    // never opened counts as not closed, which rules out a commit.
    const bool bClosed = oEncoder.isOpen() ? oEncoder.close() : false;
    if (bComplete && bClosed && n > 0) {
        if (!oTarget.commit())
            eStatus = HXS_WRITE_FAILED;
    } else {
        oTarget.discard();
        // Reports a movie that ran to its end but could not be closed properly. A status set
        // earlier is kept, and a stopped run stays without an error.
        if (bComplete && eStatus == HXS_NO_PROBLEM && n > 0)
            eStatus = HXS_MOVIE_CREATE_FAILED;
    }
    return eStatus;
}
