// Camera setting choices read from the camera section of the instrument's camera description.

#include "hxtoolkit/camera/HXCameraChoices.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLSection.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A null description gives an empty list, the same result as missing keys;
// obtainDisplayListChoices relies on this and makes no null check of its own.
QStringList keysOf(CPLCameraInfo* info, const QString& key, const QString& subKey)
{
    QStringList keys;
    if (info)
        info->getKeylistFromKeyAndSubkey(key, subKey, &keys);
    return keys;
}

} // namespace

// The f-numbers are taken from the names of the keys, not from the values stored under them.
QStringList obtainFstopChoices(CPLCameraInfo* cameraInfo, bool includeHighSensitivity)
{
    if (!cameraInfo)
        return QStringList();
    const QStringList keys = keysOf(cameraInfo, QStringLiteral("Lens fstop"), QStringLiteral("steps"));
    if (keys.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to get fstop options available on this system."), 3);
        return QStringList();
    }
    // The number must stand between white space and have no more than one decimal, so a key with "
    // 0.95 " is skipped.
    static const QRegularExpression number(QStringLiteral("(\\s\\d+\\s|\\s\\d+\\.\\d\\s)"));
    QList<float> values;
    for (const QString& key : keys) {
        const QRegularExpressionMatch match = number.match(key);
        if (!match.hasMatch())
            continue;
        // The match starts at the white space before the number, hence the + 1. For a key such as
        // "Lens fstop 2.8 steps" this leaves "2.8 steps", which is cut at the space to "2.8".
        QString text = key.mid(match.capturedStart() + 1);
        const int space = text.indexOf(QLatin1Char(' '));
        if (space >= 0)
            text.truncate(space);
        values.append(text.simplified().toFloat());
    }
    // Sorted as numbers, because text order would put 11 before 2.8.
    std::sort(values.begin(), values.end());
    QStringList choices;
    for (float value : values) {
        // Six significant digits turn the float nearest to 1.2 back into "1.2", which the text
        // comparison below depends on; 4.0 is written as "4".
        const QString text = QString::number(static_cast<double>(value), 'g', 6);
        if (includeHighSensitivity) {
            if (value >= 1.2f)
                choices.append(text);
        } else if (text != QLatin1String("1.2")) {
            choices.append(text);
        }
    }
    return choices;
}

// A letter needs a readable step count first. If the lens entry says "yes", an attached lens
// leaves only "E" and a detached one leaves everything but "E". Otherwise "E" is refused for
// system type 0 and the other letters pass.
bool filterFOV(const QString& letter, CPLCameraInfo* cameraInfo)
{
    CPLSection* section = cameraInfo ? cameraInfo->getCameraInfoSection() : nullptr;
    if (!section)
        return false;
    QString lens;
    section->getValue(QStringLiteral("WQV-24"), &lens);
    const bool lensAvailable = lens.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    int steps = 0;
    // The number of steps is not used; being able to read it is what shows that the position
    // exists.
    if (section->getValue(QStringLiteral("Shelf Position %1 steps").arg(letter), &steps) != HXS_NO_PROBLEM)
        return false;
    const bool extended = letter == QLatin1String("E");
    if (lensAvailable)
        return cameraInfo->m_bWQV24Attached ? extended : !extended;
    return !(extended && cameraInfo->m_iSystemType == 0);
}

QStringList obtainFOVChoices(CPLCameraInfo* cameraInfo)
{
    if (!cameraInfo)
        return QStringList();
    const QStringList keys = keysOf(cameraInfo, QStringLiteral("Shelf Position"), QStringLiteral("FOV"));
    if (keys.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to get FOV options available on this system."), 3);
        return QStringList();
    }
    // Matches one letter, digit or underscore between white space; the two characters taken from
    // the match, such as " C", are trimmed to "C".
    static const QRegularExpression single(QStringLiteral("\\s\\w\\s"));
    QStringList choices;
    for (const QString& key : keys) {
        const QRegularExpressionMatch match = single.match(key);
        if (!match.hasMatch())
            continue;
        const QString letter = key.mid(match.capturedStart(), 2).trimmed();
        if (filterFOV(letter, cameraInfo))
            choices.append(letter);
    }
    return choices;
}

QStringList obtainDisplayListChoices(CPLCameraInfo* cameraInfo, const QString& key, const QString& subKey)
{
    QStringList choices;
    // Each name is a copy that is edited in place. remove takes out every occurrence in any letter
    // case: "EM Gain 100 Value" loses both texts and is trimmed to "100".
    for (QString name : keysOf(cameraInfo, key, subKey)) {
        name.remove(key, Qt::CaseInsensitive);
        name.remove(subKey, Qt::CaseInsensitive);
        choices.append(name.trimmed());
    }
    return choices;
}

QStringList obtainEMGainChoices(CPLCameraInfo* cameraInfo)
{
    return obtainDisplayListChoices(cameraInfo, QStringLiteral("EM Gain"), QStringLiteral("Value"));
}

// The lists are not cleared first, so a caller that passes the same lists twice gets the entries
// twice, in the returned copy too.
QStringList obtainBinningChoices(CPLCameraInfo* cameraInfo, QStringList& first, QStringList& second,
                                 QStringList& third)
{
    CPLSection* settings = nullptr;
    if (CPLPreferenceUser* user = CHXPreference::getActiveUser()) {
        // The section is created on first use so that the choice can be recorded below. Without an
        // active user it stays null, the choice stays 0 and nothing is recorded.
        user->getCustomSettingsSection(PLConstants::USER_PREFERENCE_SETTINGS_CAMERA_SETTINGS_SECTION, &settings);
        if (!settings) {
            settings = new CPLSection(PLConstants::USER_PREFERENCE_SETTINGS_CAMERA_SETTINGS_SECTION, QString());
            user->addCustomSettingsSection(settings);
        }
    }
    int choice = 0;
    if (settings)
        settings->getValue(PLConstants::USER_PREFERENCE_SETTINGS_CAMERA_BINNING_CHOICE, &choice);

    // 0, also the starting value when no choice is stored, selects the named sizes. Any other
    // number selects numeric factors and is written back as 1.
    if (choice == 0) {
        if (settings)
            settings->addKeyValue(PLConstants::USER_PREFERENCE_SETTINGS_CAMERA_BINNING_CHOICE, QStringLiteral("0"));
        second << QStringLiteral("Large") << QStringLiteral("Medium") << QStringLiteral("Small");
        first << QStringLiteral("Medium") << QStringLiteral("Small");
        third << QStringLiteral("High Res") << QStringLiteral("Medium") << QStringLiteral("High Sens");
        return second;
    }
    if (settings)
        settings->addKeyValue(PLConstants::USER_PREFERENCE_SETTINGS_CAMERA_BINNING_CHOICE, QStringLiteral("1"));
    QString camera;
    CPLSection* section = cameraInfo ? cameraInfo->getCameraInfoSection() : nullptr;
    const bool read = section && section->getValue(PLConstants::CAMERAINFO_SECTION_KEY, &camera) == HXS_NO_PROBLEM;
    QStringList factors;
    // The factors up to 16 need a camera name that was read, is not empty and does not contain
    // "Roper". All other cases get 1, 2, 5 and 10, but only a failed read is logged.
    if (read && !camera.isEmpty() && !camera.contains(QLatin1String("Roper"), Qt::CaseInsensitive)) {
        factors << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("4") << QStringLiteral("8")
                << QStringLiteral("16");
    } else {
        factors << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("5") << QStringLiteral("10");
        if (!read)
            postLogEntry(QStringLiteral("Unable to read 'camera system info' from the system configuration file, "
                                        "while updating binning choices."),
                         2);
    }
    second << factors;
    first << factors;
    third << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("4");
    return second;
}

QStringList obtainEmissionFilterChoices(CPLCameraInfo* cameraInfo)
{
    CPLSection* section = cameraInfo ? cameraInfo->getCameraInfoSection() : nullptr;
    if (!section)
        return QStringList();
    // Either key name is enough to show a second wheel, which lifts the limit of 12 labels below.
    const bool secondWheel = section->isKeyPresent(QStringLiteral("Filter2 Motor Driver Number"))
                             || section->isKeyPresent(QStringLiteral("EM Filter2 Motor Driver Number"));
    QStringList keys = keysOf(cameraInfo, QStringLiteral("EM Filter Position"), QStringLiteral("label"));
    // The plain key names are tried only when no "EM" key exists; the two sets are not merged.
    if (keys.isEmpty())
        keys = keysOf(cameraInfo, QStringLiteral("Filter Position"), QStringLiteral("label"));
    if (keys.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to get emission filter options available on this system."), 3);
        return QStringList();
    }
    QStringList choices;
    for (const QString& key : keys) {
        QString label;
        // A label that cannot be read is left out and does not count towards the 12.
        if (section->getValue(key, &label) != HXS_NO_PROBLEM)
            continue;
        label.remove(QStringLiteral("nm"), Qt::CaseInsensitive);
        choices.append(label);
        if (!secondWheel && choices.size() == 12)
            break;
    }
    return choices;
}

QStringList obtainExcitationFilterChoices(CPLCameraInfo* cameraInfo)
{
    CPLSection* section = cameraInfo ? cameraInfo->getCameraInfoSection() : nullptr;
    if (!section)
        return QStringList();
    const QStringList keys = keysOf(cameraInfo, QStringLiteral("EX Filter Position"), QStringLiteral("label"));
    if (keys.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to get Excitation filter options available on this system."), 3);
        return QStringList();
    }
    // Unlike the emission filters, every key adds an entry whether or not its label could be read,
    // so positions in the result match positions in the key list. The labels are kept as stored.
    QStringList choices;
    for (const QString& key : keys) {
        QString label;
        section->getValue(key, &label);
        choices.append(label);
    }
    return choices;
}
