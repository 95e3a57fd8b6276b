#pragma once
/// \brief The login prompt the user list shows to choose or add a user.
///
/// The user list runs a prompt without knowing its dialog: the user-ID dialog of the
/// preference dialogs implements this interface and registers a factory with
/// CPLPreferenceManager::setUserSelectionPromptFactory at start-up. The prompt's combo box lists
/// the known IDs; after the prompt closes, its current text names the chosen user. A prompt that
/// checks passwords uses CPLPreferenceUser::checkPassword.

#include "hxtoolkit_export.h"

#include <functional>
#include <memory>

class QComboBox;

class HXTOOLKIT_EXPORT CHXUserSelectionPrompt {
public:
    virtual ~CHXUserSelectionPrompt();

    /// The combo box of known user IDs (the dialog's m_pKnownUserCB).
    virtual QComboBox* knownUserComboBox() = 0;
    /// With true the prompt selects or adds a user ("Select/Add User ID").
    virtual void setSelectionMode(bool selecting) = 0;
    /// Runs the prompt modally; true when it was accepted.
    virtual bool runPrompt() = 0;
    virtual bool isPromptVisible() const = 0;
    /// Closes the prompt without accepting it.
    virtual void closePrompt() = 0;
};

/// Makes a new prompt without parent, modal, with default window flags.
using CHXUserSelectionPromptFactory = std::function<std::unique_ptr<CHXUserSelectionPrompt>()>;
