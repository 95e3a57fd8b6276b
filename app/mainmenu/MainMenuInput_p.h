#pragma once
// Input state of the main menu's commands (mainmenu folder only).

#include "hxtoolkit/process/CHXProcess.h"

namespace hxmainmenu {

/// User input on for the duration of a question; the state before comes back afterwards.
class InputEnabled {
public:
    InputEnabled()
        : m_bWasDisabled(CHXProcess::getDisableUserInteraction())
    {
        CHXProcess::setDisableUserInteraction(false);
    }
    ~InputEnabled() { CHXProcess::setDisableUserInteraction(m_bWasDisabled); }
    InputEnabled(const InputEnabled&) = delete;
    InputEnabled& operator=(const InputEnabled&) = delete;

private:
    bool m_bWasDisabled;
};

} // namespace hxmainmenu
