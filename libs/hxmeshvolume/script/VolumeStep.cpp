#include "hxmeshvolume/script/VolumeStep.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCursor>

namespace {

/// The brackets open now: the outermost one opened the step.
int g_nOpen = 0;

} // namespace

VolumeStep::Nesting::Nesting() : outermost(g_nOpen == 0)
{
    ++g_nOpen;
}

VolumeStep::Nesting::~Nesting()
{
    --g_nOpen;
}

VolumeStep::ClosingHold::ClosingHold(bool take) : m_bTaken(take)
{
    if (!m_bTaken)
        return;
    CHXUtilityFns::setCanClose(false);
    m_nStep = hxtoolkit::beginWorkingStep(QStringLiteral("the volume processing"));
}

VolumeStep::ClosingHold::~ClosingHold()
{
    if (!m_bTaken)
        return;
    hxtoolkit::endWorkingStep(m_nStep);
    CHXUtilityFns::setCanClose(true);
}

VolumeStep::WaitCursor::WaitCursor(bool take) : m_bTaken(take)
{
    if (m_bTaken)
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
}

VolumeStep::WaitCursor::~WaitCursor()
{
    if (m_bTaken)
        CHXUtilityFns::restoreCursor();
}

VolumeStep::LongProcessHold::LongProcessHold(tag_eLongProcessTypes kind, int steps) : m_kind(kind)
{
    if (m_kind == HXS_LONGPROCESS_NONE)
        return;
    try {
        CHXProcess::startLongProcess(steps, m_kind, true, QStringLiteral("Aborting..."));
    } catch (...) {
        CHXProcess::endLongProcess(m_kind);
        throw;
    }
}

VolumeStep::LongProcessHold::~LongProcessHold()
{
    if (m_kind != HXS_LONGPROCESS_NONE)
        CHXProcess::endLongProcess(m_kind);
}

VolumeStep::InputHold::InputHold(bool take) : m_bTaken(take)
{
    if (!m_bTaken)
        return;
    CHXProcess::disableUserInteraction(true);
    // The Abort gives the input back at once, but the step still waits for what it works on to
    // end (an operation that does not look for the Abort): the hold keeps the input refused until
    // then.
    CHXProcess::holdUserInput();
}

VolumeStep::InputHold::~InputHold()
{
    if (!m_bTaken)
        return;
    CHXProcess::releaseUserInput();
    CHXProcess::disableUserInteraction(false);
}

// A step inside another one takes nothing but its place in the nesting: the outer step holds it all.
VolumeStep::VolumeStep(const Opening& opening)
    : m_nesting()
    , m_closing(m_nesting.outermost)
    , m_cursor(m_nesting.outermost && opening.waitCursor)
    , m_longProcess(m_nesting.outermost ? opening.kind : HXS_LONGPROCESS_NONE, opening.steps)
    , m_input(m_nesting.outermost)
{
    if (!opening.message.isEmpty())
        CHXProcess::setProcessMessage(opening.message, nullptr);
}

VolumeStep::~VolumeStep() = default;

bool VolumeStep::isOpen()
{
    return g_nOpen > 0;
}

void VolumeStep::lowMemory()
{
    postLogEntry(QStringLiteral("Low memory to process volume data..."), 3, LogFallback::MessageHandler);
}
