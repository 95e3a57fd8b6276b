#pragma once
/// \brief The tissue and source a saved tomography result names, chosen again in a palette's
/// lists when its result is loaded (`selectStoredTissue`, `selectStoredSource`).
///
/// Both palettes load results whose names come from the optical data library of the program that
/// saved them; the lists here hold the library of this program. A name is found as the users know
/// it: the display name of a library entry (an alias) or the library name itself.

#include <QString>
#include <QStringList>

class CHXSOptPropsSelectionWrapper;
class QComboBox;
class QLabel;

/// Selects in \a pTissues (its signals blocked) the tissue the stored name \a strStored stands for:
/// first resolved to the display name of the handler's alias whose library name it holds or whose
/// display name holds it; then the first listed item that the name holds; failing that, an entry
/// of the library list \a lstLibrary that it holds, after which the list is the handler's display
/// names and that entry. \a pLabel reads "Tissue: <i>name</i>". False (nothing changed) when the
/// name is empty or nothing fits.
bool selectStoredTissue(const CHXSOptPropsSelectionWrapper* pHandler, QComboBox* pTissues, QLabel* pLabel,
                        const QStringList& lstLibrary, const QString& strStored);

/// Selects in \a pSources (its signals blocked) the longest listed source name that the stored name
/// \a strStored holds, in any case (a stored "Firefly 25CEm" is "Firefly 25C", not "Firefly");
/// \a pLabel reads "Source: <i>name</i>". False (nothing changed) when the name is empty or holds
/// no listed name.
bool selectStoredSource(QComboBox* pSources, QLabel* pLabel, const QString& strStored);
