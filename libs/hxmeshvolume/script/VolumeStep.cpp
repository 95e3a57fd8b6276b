#include "hxmeshvolume/script/VolumeStep.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCursor>

namespace {

/// The brackets open now: the outermost one opened the step.
int g_nOpen = 0;

} // namespace

VolumeStep::VolumeStep(const Opening& opening) : m_opening(opening), m_bOutermost(g_nOpen == 0)
{
    ++g_nOpen;
    if (m_bOutermost) {
        if (m_opening.lockClosing) {
            CHXUtilityFns::setCanClose(false);
            CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        }
        if (m_opening.kind != HXS_LONGPROCESS_NONE)
            CHXProcess::startLongProcess(m_opening.steps, m_opening.kind, true, QStringLiteral("Aborting..."));
        CHXProcess::disableUserInteraction(true);
        // The Abort gives the input back at once, but the step still waits for what it works on
        // to end (an operation that does not look for the Abort): the hold keeps the input refused
        // until then.
        CHXProcess::holdUserInput();
    }
    if (!m_opening.message.isEmpty())
        CHXProcess::setProcessMessage(m_opening.message, nullptr);
}

VolumeStep::~VolumeStep()
{
    --g_nOpen;
    if (!m_bOutermost)
        return;
    CHXProcess::releaseUserInput();
    if (m_opening.lockClosing) {
        CHXUtilityFns::setCanClose(true);
        CHXUtilityFns::restoreCursor();
    }
    CHXProcess::disableUserInteraction(false);
    if (m_opening.kind != HXS_LONGPROCESS_NONE)
        CHXProcess::endLongProcess(m_opening.kind);
}

bool VolumeStep::isOpen()
{
    return g_nOpen > 0;
}

void VolumeStep::lowMemory()
{
    postLogEntry(QStringLiteral("Low memory to process volume data..."), 3, LogFallback::MessageHandler);
}
