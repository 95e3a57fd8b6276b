#include "hxformats/util/PLUtility.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"

#include <QStringList>

namespace {

const double kSecondsFrom1904To1970 = 2082844800.0;

QString twoDigits(int value)
{
    const QString text = QString::asprintf("%d", value);
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

} // namespace

QString getDateHXSFormat(tm* pTime)
{
    if (!pTime)
        return QString();
    const QString day = (pTime->tm_wday >= 0 && pTime->tm_wday < 7) ? PLConstants::strDayKeys[pTime->tm_wday]
                                                                      : QString();
    const QString month = (pTime->tm_mon >= 0 && pTime->tm_mon < 12) ? PLConstants::strMonthKeys[pTime->tm_mon]
                                                                       : QString();
    return day + QLatin1String(", ") + month + QLatin1Char(' ') + QString::asprintf("%02d", pTime->tm_mday)
           + QLatin1String(", ") + QString::asprintf("%d", pTime->tm_year + 1900);
}

QString getTimeHXSFormat(tm* pTime)
{
    if (!pTime)
        return QString();
    return twoDigits(pTime->tm_hour) + QLatin1Char(':') + twoDigits(pTime->tm_min) + QLatin1Char(':')
           + twoDigits(pTime->tm_sec);
}

QString getTimefrom1904(double dSeconds)
{
    const QString text = QString::number(dSeconds + kSecondsFrom1904To1970, 'f', 6);
    return text.left(text.indexOf(QLatin1Char('.')));
}

QString updateLabelSetName(QString strName)
{
    if (strName.contains(PLConstants::OLD_COMPANY_NAME, Qt::CaseSensitive))
        strName.replace(PLConstants::OLD_COMPANY_NAME, PLConstants::DEFAULT_TAG_NAME, Qt::CaseSensitive);
    return strName;
}

QString getImageTypeString(tag_eimagetype eImageType)
{
    int type = int(eImageType);
    if (type == 17)
        type = 1;
    else if (type == 18)
        type = 14;
    if (type < 0 || type > 16)
        return QString();
    return HXSGlobalConstants::g_strImages[type];
}

QString camelCaseString(QString const& strText)
{
    QStringList words = strText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

QString getSectionBuffer(QString strBuffer)
{
    const int start = strBuffer.indexOf(PLConstants::SECTIONKEY_PREFIX);
    if (start < 0)
        return QString();
    QString section = strBuffer.mid(start);
    const int next = section.indexOf(PLConstants::SECTIONKEY_PREFIX, 1);
    if (next >= 0)
        section.truncate(next);
    return section;
}
