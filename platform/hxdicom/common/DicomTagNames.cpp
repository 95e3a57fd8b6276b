/*
 * Looks up tag names after making sure that the dictionary set-up has run, and passes each name
 * through two exact, case-sensitive renames that can also be applied on their own.
 */
#include "dcmtk/config/osconfig.h"

#include "common/DicomTagNames.h"

#include "common/DcmtkSetup_p.h"

#include "dcmtk/dcmdata/dctag.h"

namespace hxdicom {

QString systemTagName(const QString& dictionaryName)
{
    if (dictionaryName == QLatin1String("PatientName"))
        return QStringLiteral("PatientsName");
    if (dictionaryName == QLatin1String("PatientBirthDate"))
        return QStringLiteral("PatientsBirthDate");
    return dictionaryName;
}

QString tagName(quint16 group, quint16 element)
{
    hxdicom_p::ensureDcmtk();
    DcmTag tag(group, element);
    return systemTagName(QString::fromLatin1(tag.getTagName()));
}

} // namespace hxdicom
