/*
 * Stores the modified flag and makes the "Save" action, if there is one, match it.
 */
#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QAction>

void CHXSSequenceDataset::setModified(bool bModified)
{
    m_bModified = bModified;
    if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
        pSave->setEnabled(bModified);
}
