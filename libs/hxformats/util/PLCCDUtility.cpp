#include "hxformats/util/PLCCDUtility.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLCameraInfoKeys.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

bool has(const QString& text, const char* name)
{
    return text.contains(QLatin1String(name), Qt::CaseInsensitive);
}

// The first containment rule that holds: 1 to 5.
int containmentRule(const QString& type, bool duCountsAsR4)
{
    if (has(type, "dz930") || has(type, "dz936r"))
        return 1;
    if (has(type, "ds934r"))
        return 2;
    if ((has(type, "eev") && !has(type, "Andor")) || has(type, "dz436"))
        return 3;
    if (has(type, "site") || has(type, "andor") || has(type, "dw434") || (duCountsAsR4 && has(type, "du88")))
        return 4;
    return 5;
}

bool isSophia(const QString& description)
{
    return !description.isEmpty() && has(description, "Sophia");
}

bool isBrioOrMirth(const QString& system)
{
    return system.contains(KALTRA_SYSTEM_TYPES[0], Qt::CaseInsensitive)
           || system.contains(KALTRA_SYSTEM_TYPES[2], Qt::CaseInsensitive);
}

// Whole-name groups of the display-name overload: 'A', 'B' or 0.
char equalityGroup(const QString& type)
{
    for (const char* name : {"site", "andor", "dw434", "ds934r"}) {
        if (type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return 'A';
    }
    for (const char* name : {"eev", "dz436", "dz930", "dz936r"}) {
        if (type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return 'B';
    }
    return 0;
}

bool isPhotoName(const QString& name)
{
    return name.compare(QLatin1String("photograph"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("structure"), Qt::CaseInsensitive) == 0;
}

} // namespace

double getCCDPixels(QString& strCameraType, QString strSystemName, QString strCameraDescription)
{
    static const double widths[] = {0, 2048, 1024, 1920, 1024, 1300};
    double pixels = widths[containmentRule(strCameraType, true)];
    if (isSophia(strCameraDescription)) {
        if (strSystemName.contains(KALTRA_SYSTEM_TYPES[2], Qt::CaseInsensitive))
            pixels = 1920;
        if (strSystemName.contains(KALTRA_SYSTEM_TYPES[0], Qt::CaseInsensitive))
            pixels = 2048;
    }
    return pixels;
}

void getCCDBinningsForImageType(QString strCameraType, QString strSystemName, QString strCameraDescription,
                                QString strImageTypeName, int& nHighSensitivity, int& nMedium, int& nHighResolution)
{
    const char group = equalityGroup(strCameraType);
    const bool photo = isPhotoName(strImageTypeName);
    const bool xray = strImageTypeName.compare(HXSGlobalConstants::g_strImages[12], Qt::CaseInsensitive) == 0;
    auto set = [&](int hs, int m, int hr) {
        nHighSensitivity = hs;
        nMedium = m;
        nHighResolution = hr;
    };
    if (photo)
        group == 'B' ? set(-1, 4, 2) : set(-1, 2, 1);
    else if (xray)
        set(-1, 2, 1);
    else if (group == 'A')
        set(8, 4, 2);
    else if (group == 'B')
        set(16, 8, 4);
    else
        set(10, 5, 2);

    if (isSophia(strCameraDescription)) {
        if (photo) {
            if (isBrioOrMirth(strSystemName))
                set(-1, 4, 2);
        } else if (xray) {
            set(-1, 2, 1);
        } else if (isBrioOrMirth(strSystemName)) {
            set(16, 8, 4);
        }
    }
}

void getCCDBinningsForImageType(QString const& strCameraType, QString strSystemName, QString strCameraDescription,
                                tag_eimagetype eImageType, float& fHighSensitivity, float& fMedium,
                                float& fHighResolution)
{
    const int rule = containmentRule(strCameraType, false);
    const bool photo = eImageType == HXS_IMAGE_PHOTOGRAPHIC || eImageType == HXS_IMAGE_STRUCTURE;
    const bool xray = eImageType == HXS_IMAGE_XRAY;
    auto set = [&](float hs, float m, float hr) {
        fHighSensitivity = hs;
        fMedium = m;
        fHighResolution = hr;
    };
    if (photo) {
        (rule == 1 || rule == 3) ? set(4, 4, 2) : set(2, 2, 1);
    } else if (xray) {
        set(4, 2, 1);
    } else {
        switch (rule) {
        case 1:
        case 3: set(16, 8, 4); break;
        case 2:
        case 4: set(8, 4, 2); break;
        default: set(10, 5, 2); break;
        }
    }
    if (isSophia(strCameraDescription)) {
        if (photo) {
            if (isBrioOrMirth(strSystemName))
                set(4, 4, 2);
        } else if (xray) {
            set(4, 2, 1);
        } else if (isBrioOrMirth(strSystemName)) {
            set(16, 8, 4);
        }
    }
}

QString getValueToCCDBinningCode(float fBinning, QString strCameraType, QString strSystemName,
                                 QString strCameraDescription, QString strImageTypeName, int nLabelSet)
{
    static const char* const labels[4][3] = {
        {"HR", "HS", "M"},
        {"Small (Hi Res)", "Large (Hi Sens)", "Med."},
        {"Small (Hi Res)", "Large (Hi Sens)", "Med."},
        {"Small (Hi Resolution)", "Large (Hi Sensitivity)", "Medium"},
    };
    if (nLabelSet < 0 || nLabelSet > 3)
        return QStringLiteral("");
    int hs = 0;
    int medium = 0;
    int hr = 0;
    getCCDBinningsForImageType(strCameraType, strSystemName, strCameraDescription, strImageTypeName, hs, medium, hr);
    const int order[3] = {hr, hs, medium};
    for (int i = 0; i < 3; ++i) {
        if (fBinning == float(order[i]))
            return QString::fromLatin1(labels[nLabelSet][i]);
    }
    return QStringLiteral("");
}

bool getFOVName(CPLClickInfo* pRecord, double dFieldOfView, QByteArray& letter)
{
    if (!pRecord)
        return false;
    CPLSection* camera = (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY];
    if (!camera)
        return false;
    static const QRegularExpression spacedLetter(QStringLiteral("\\s\\w\\s"));
    QStringList keys;
    camera->getKeyList(&keys);
    for (const QString& key : qAsConst(keys)) {
        if (!key.startsWith(QLatin1String("Shelf Position"), Qt::CaseInsensitive)
            || !key.contains(QLatin1String("FOV"), Qt::CaseInsensitive))
            continue;
        float value = 0;
        if (camera->getValue(key, &value) != HXS_NO_PROBLEM)
            continue;
        if (std::fabs(dFieldOfView - double(value)) > 1e-5)
            continue;
        const QRegularExpressionMatch match = spacedLetter.match(key);
        if (!match.hasMatch())
            continue;
        const QString found = key.mid(match.capturedStart(), 2).trimmed();
        if (!found.isEmpty()) {
            letter = found.toLatin1();
            return true;
        }
    }
    return false;
}

bool hasCCDMapData(CPLClickInfo& record)
{
    CPLSection* camera = record[PLConstants::CAMERAINFO_SECTION_KEY];
    return camera && camera->isKeyPresent(QStringLiteral("CCDmap"));
}
