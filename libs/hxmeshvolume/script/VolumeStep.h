#pragma once
/// \brief `VolumeStep`: the bracket of a step that changes the voxels of a sequence's volume (a
/// run of the Operations tab's script, one of its operations, the Process tab's surface generation,
/// its smoothing and its hole closing). Each of them serves the program's events while it works.
///
/// Opened when the step starts, the bracket refuses closing, so that nothing frees the sequence, its
/// window or its volume under the step, shows the wait cursor (when asked to), registers the step's long process on the status progress bar (when it has one), and
/// refuses and holds the user's input, so that nothing the user does reaches the program's widgets
/// but the bar's Abort until the step has ended. Closed on every way out of the step, an exception
/// included (also one while it opens), it gives all of that back. A step opened while another one
/// is open (the Process tab's surface generation runs the Operations tab's script and its
/// down-sampling line inside its own step) is part of the outer one: it opens and closes nothing,
/// so that its end neither ends the outer step's long process on the bar nor gives the input back
/// under it.
///
/// VolumeStep::run carries a step out inside a bracket and answers an allocation failure in it as
/// a failed step: the bracket closed, the failure logged, the answer false. GUI thread only.

#include "hxmeshvolume_export.h"

#include "hxtoolkit/process/CHXProcess.h"

#include <QString>

#include <new>
#include <utility>

class HXMESHVOLUME_EXPORT VolumeStep {
public:
    /// What a step opens.
    struct Opening {
        /// The kind of the step's long process; none starts no long process and leaves the bar
        /// as it is.
        tag_eLongProcessTypes kind = HXS_LONGPROCESS_NONE;
        /// The steps the bar counts.
        int steps = 0;
        /// The wait cursor is up while the step works.
        bool waitCursor = false;
        /// The bar's message at the start, when not empty (also for a step inside another).
        QString message;
    };

    explicit VolumeStep(const Opening& opening);
    ~VolumeStep();
    VolumeStep(const VolumeStep&) = delete;
    VolumeStep& operator=(const VolumeStep&) = delete;

    /// Whether this bracket opened the step (no other one was open): only then does it close it.
    bool isOutermost() const { return m_nesting.outermost; }
    /// Whether a volume step works now.
    static bool isOpen();

    /// Carries \a body (a callable answering whether the step went through) out inside a bracket
    /// opened with \a opening. An allocation failure in it ends the step as failed: the bracket
    /// is closed, "Low memory to process volume data..." is logged and the answer is false.
    template <typename Body>
    static bool run(const Opening& opening, Body&& body)
    {
        try {
            const VolumeStep step(opening);
            return std::forward<Body>(body)();
        } catch (const std::bad_alloc&) {
            lowMemory();
            return false;
        }
    }

private:
    static void lowMemory();

    // Each hold the bracket takes is a member of its own, taken when it is constructed and given
    // back by its own destructor: an allocation failure while a later one is taken (the bar's
    // start, the step's message) gives back those taken before it, so that closing is not left
    // refused and the steps after are not taken for steps inside this one.

    /// The step counts as open; whether this bracket opened it.
    class Nesting {
    public:
        Nesting();
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        const bool outermost;
    };
    /// Closing refused, when \a take.
    class ClosingHold {
    public:
        explicit ClosingHold(bool take);
        ~ClosingHold();
        ClosingHold(const ClosingHold&) = delete;
        ClosingHold& operator=(const ClosingHold&) = delete;

    private:
        const bool m_bTaken;
        quint64 m_nStep = 0;
    };
    /// The wait cursor up, when \a take.
    class WaitCursor {
    public:
        explicit WaitCursor(bool take);
        ~WaitCursor();
        WaitCursor(const WaitCursor&) = delete;
        WaitCursor& operator=(const WaitCursor&) = delete;

    private:
        const bool m_bTaken;
    };
    /// The step's long process on the bar, when \a kind is one; a start that fails part way ends
    /// what it started on the bar.
    class LongProcessHold {
    public:
        LongProcessHold(tag_eLongProcessTypes kind, int steps);
        ~LongProcessHold();
        LongProcessHold(const LongProcessHold&) = delete;
        LongProcessHold& operator=(const LongProcessHold&) = delete;

    private:
        const tag_eLongProcessTypes m_kind;
    };
    /// The user's input refused and held, when \a take.
    class InputHold {
    public:
        explicit InputHold(bool take);
        ~InputHold();
        InputHold(const InputHold&) = delete;
        InputHold& operator=(const InputHold&) = delete;

    private:
        const bool m_bTaken;
    };

    // In the order they are taken; given back in the reverse one.
    const Nesting m_nesting;
    const ClosingHold m_closing;
    const WaitCursor m_cursor;
    const LongProcessHold m_longProcess;
    const InputHold m_input;
};
