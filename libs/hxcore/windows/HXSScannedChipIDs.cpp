/*
 * Returns the scanned chip identifiers as standard strings if there are enough for the subject
 * ROIs; otherwise it warns the user and returns an empty list.
 */
#include "hxcore/windows/HXSScannedChipIDs.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

std::list<std::string> scannedChipIDsForSubjects(QWidget* pParent, int nSubjectROIs)
{
    const QList<QByteArray> lstScanned = CHXUtilityFns::getScannedChipIDs();
    const QString strOk = QStringLiteral("OK");
    // Tested before the count, so an empty scan is reported even when nSubjectROIs is 0.
    if (lstScanned.isEmpty()) {
        CHXSMessageBox::warning(pParent, CHXUtilityFns::getAppName(),
                                QStringLiteral("There is no scanned ID available. Please scan IDs using reader."), strOk);
        return {};
    }
    if (lstScanned.count() < nSubjectROIs) {
        CHXSMessageBox::warning(pParent, CHXUtilityFns::getAppName(),
                                QStringLiteral("The number of scanned IDs available is fewer than the number of subject "
                                               "ROIs. No IDs will be imported."),
                                strOk);
        return {};
    }
    // Surplus identifiers are kept: five scanned for three ROIs return all five, in scan order.
    std::list<std::string> lstIDs;
    for (const QByteArray& oID : lstScanned)
        lstIDs.push_back(oID.toStdString());
    return lstIDs;
}
