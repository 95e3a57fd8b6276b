/*
 * Reads an instrument description into sections and derives flags and numbers from the keys of its
 * camera section. loadCameraInfo drives this: load reads the file and splices in the extension
 * files, then the system type is settled, and for type 0 a filter-wheel file may be merged in
 * before the remaining flags are worked out. Some choices live outside the description, in the
 * settings group and in the UI status file, and have their own setters. m_pCameraInfoSection only
 * borrows a section from the base's store, so it is set to null before that store is cleared.
 */
#include "hxformats/records/PLCameraInfo.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLCameraInfoKeys.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"
#include "records/PLSectionSupport_p.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstring>
#include <memory>

using namespace hxformats;
using namespace hxformats::detail;

namespace {

// The three setting names below are keys inside this group, which settingsGroup opens.
const QString kSettingsGroup = QStringLiteral("Current_Version");
const QString kWQV24Setting = QStringLiteral("WQV24");
const QString kZoomSetting = QStringLiteral("Zoom");
const QString kFilterWheelSetting = QStringLiteral("filterWheel");
const QString kDefaultFilterWheel = QStringLiteral("standard.xem");

void report(const QString& message)
{
    qDebug().noquote() << message;
}

// The start of the camera section's head line: "*** Camera System Info:".
QString cameraHeadStart()
{
    return PLConstants::SECTIONKEY_PREFIX + PLConstants::CAMERAINFO_SECTION_KEY + QLatin1Char(':');
}

// The whole value must match apart from case: "YES" passes, while "1" or "yes, optional" does not.
bool isYes(const QString& value)
{
    return value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// How the bytes of a file become text. The description and its extension files come from the
// instrument's installation, not from this program: they are read in the machine's own 8-bit
// encoding. Files this program writes ("UI_Status.txt") are read back as Latin-1, as written;
// so are the filter-wheel files, whose entries are decoded as UTF-8 afterwards line by line and
// must reach that step byte for byte.
enum class Decoding { Local8Bit, Latin1 };

QString decoded(const QByteArray& bytes, Decoding decoding)
{
    return decoding == Decoding::Local8Bit ? QString::fromLocal8Bit(bytes) : QString::fromLatin1(bytes);
}

// Reads a text file the way the description and its companions are read, line ends made LF.
// Empty and false when it cannot be read.
bool readText(const QString& path, QString& text, bool trim, Decoding decoding)
{
    QByteArray bytes;
    if (readWholeFile(path, bytes) != HXS_NO_PROBLEM)
        return false;
    text = decoded(bytes, decoding);
    if (trim)
        text = text.trimmed();
    text = normaliseLineEnds(text);
    return true;
}

// Hands out the store with its group already open, so callers pass bare key names. Each caller
// uses it as a temporary; QSettings writes pending changes when it is destroyed, at the end of
// that statement.
std::unique_ptr<QSettings> settingsGroup()
{
    std::unique_ptr<QSettings> settings = createSettingsStore();
    settings->beginGroup(kSettingsGroup);
    return settings;
}

} // namespace

CPLCameraInfo::CPLCameraInfo() = default;

// Drops the borrowed pointer only; the section is not deleted here.
CPLCameraInfo::~CPLCameraInfo()
{
    m_pCameraInfoSection = nullptr;
}

// Looks for the known names inside the text, ignoring case, and the first match wins: entries 0
// and 1 give type 0, entry 2 gives type 1 and entry 3 gives type 2. Text that is empty or matches
// nothing also gives 0, so a description without a configuration is handled as type 0.
int CPLCameraInfo::systemTypeOf(const QString& strSystemConfiguration)
{
    if (strSystemConfiguration.contains(KALTRA_SYSTEM_TYPES[0], Qt::CaseInsensitive)
        || strSystemConfiguration.contains(KALTRA_SYSTEM_TYPES[1], Qt::CaseInsensitive))
        return 0;
    if (strSystemConfiguration.contains(KALTRA_SYSTEM_TYPES[2], Qt::CaseInsensitive))
        return 1;
    if (strSystemConfiguration.contains(KALTRA_SYSTEM_TYPES[3], Qt::CaseInsensitive))
        return 2;
    return 0;
}

// Replaces the record's sections with those of the description plus the extension text. It does
// not set m_pCameraInfoSection; that is left to loadCameraInfo, so after a bare load the methods
// that rely on the pointer find null.
ESTATUS CPLCameraInfo::load(QString strPath)
{
    QString text;
    {
        QByteArray bytes;
        const ESTATUS status = readWholeFile(strPath, bytes);
        if (status != HXS_NO_PROBLEM)
            return status;
        // The old data goes only once the file has been read, so a direct call with an unreadable
        // path leaves the record as it was.
        m_pCameraInfoSection = nullptr;
        clearData();
        text = normaliseLineEnds(decoded(bytes, Decoding::Local8Bit).trimmed());
    }
    // Measured before a camera head line may be put in front; shift makes up for that. For "A:1"
    // and a line end followed by another section's head line, firstHead is 4. The added head line
    // is 23 characters plus its line end, so shift is 24 and the extensions go in at 28, still
    // ahead of that other section.
    const int firstHead = text.indexOf(PLConstants::SECTIONKEY_PREFIX);
    // Keys that stand before any head line form the camera section.
    int shift = 0;
    if (!text.contains(cameraHeadStart(), Qt::CaseInsensitive)) {
        text.prepend(cameraHeadStart() + QLatin1Char('\n'));
        shift = cameraHeadStart().size() + 1;
    }
    // Keeps the final slash: "cfg/camera.txt" gives "cfg/". A bare file name gives an empty base,
    // and the extension folder is then taken relative to the working directory.
    const QString base = strPath.left(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString folder = base.isEmpty() ? PLConstants::CAMERA_INFO_EXTENSION_FOLDER
                                          : fixedNamePath(base, PLConstants::CAMERA_INFO_EXTENSION_FOLDER);
    QString extensions;
    // The extension status is not passed on. When it is anything but HXS_NO_PROBLEM, the
    // description is loaded without extension text.
    if (loadCameraInfoExtensions(folder, extensions) == HXS_NO_PROBLEM) {
        if (firstHead < 0)
            text += extensions;
        else
            text.insert(firstHead + shift, extensions + QLatin1Char('\n'));
    }
    const ESTATUS status = loadTextBuffer(text);
    if (status == HXS_NO_PROBLEM)
        m_nFileSectionCount = m_nSectionCount;
    return status;
}

// Gathers the camera-section text of the "*.cfg" files in the folder. A file has to pass every
// check in turn: it loads, has the extension section with a name and a configuration, fits the
// reference system type, carries the conflict key, conflicts with nothing taken so far and has a
// camera section. A file that fails one is skipped and the next is tried. A missing folder or one
// without such files is normal and gives HXS_NO_PROBLEM with empty text.
ESTATUS CPLCameraInfo::loadCameraInfoExtensions(QString strFolder, QString& strExtensionText)
{
    strExtensionText.clear();

    // The extensions must fit the instrument of this machine, whose description lies in the
    // program-data folder, whichever description is being loaded.
    int referenceType = 0;
    QString reference;
    if (readText(fixedNamePath(getHXPath(HX_PROGRAMDATA_PATH, true), CAMERA_INFO_TEXTFILE), reference, true,
                 Decoding::Local8Bit)) {
        QString value;
        // Takes the rest of the line after the key and removes the colons: ": ABC" becomes "ABC".
        // When there is no such key the value stays empty, which systemTypeOf maps to 0, the same
        // type that an unreadable description leaves.
        const int at = reference.indexOf(SYSTEM_CONFIGURATION_KEY);
        if (at >= 0) {
            const int start = at + SYSTEM_CONFIGURATION_KEY.size();
            const int lf = reference.indexOf(QLatin1Char('\n'), start);
            value = reference.mid(start, lf < 0 ? -1 : lf - start);
            value.remove(QLatin1Char(':'));
            value = value.trimmed();
        }
        referenceType = systemTypeOf(value);
    }

    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return HXS_NO_PROBLEM;
    // The order matters: of two conflicting extensions the earlier one is kept, so the files are
    // sorted by name, ignoring case, rather than taken as the file system lists them.
    const QStringList files = QDir(strFolder).entryList({QStringLiteral("*.cfg")}, QDir::Files,
                                                        QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return HXS_NO_PROBLEM;

    const QString sectionMissing = QStringLiteral("Loading cameraInfo extension '%1' failed: '%2' section not present");
    const QString keyMissing = QStringLiteral("Loading cameraInfo extension '%1' failed: '%2' key/value not present");
    QStringList added;
    ESTATUS status = HXS_NO_PROBLEM;
    for (const QString& name : files) {
        const QString path = strFolder + QLatin1Char('/') + name;
        CPLClickInfo extension;
        if (extension.loadClickInfo(path, false) != HXS_NO_PROBLEM) {
            status = HXS_FILE_NOT_FOUND;
            continue;
        }
        CPLSection* info = extension[PLConstants::CAMERA_INFO_EXTENSION_SECTION_KEY];
        if (!info) {
            report(sectionMissing.arg(name, PLConstants::CAMERA_INFO_EXTENSION_SECTION_KEY));
            status = HXS_SECTION_NOT_FOUND;
            continue;
        }
        QString extensionName;
        if (info->getValue(CAMERAINFO_EXTENSION_NAME_KEY, &extensionName) != HXS_NO_PROBLEM) {
            report(keyMissing.arg(name, CAMERAINFO_EXTENSION_NAME_KEY));
            status = HXS_ID_NOT_FOUND;
            continue;
        }
        QString systemConfiguration;
        if (info->getValue(SYSTEM_CONFIGURATION_KEY, &systemConfiguration) != HXS_NO_PROBLEM) {
            report(keyMissing.arg(name, SYSTEM_CONFIGURATION_KEY));
            status = HXS_PROCESS_FAILED;
            continue;
        }
        QString conflicts;
        // Both tests share one exit. An extension for another system type is passed over, and so
        // is one without the conflict key, so even an extension that conflicts with nothing must
        // carry that key.
        if (systemTypeOf(systemConfiguration) != referenceType
            || info->getValue(CAMERAINFO_EXTENSION_CONFLICT_KEY, &conflicts) != HXS_NO_PROBLEM) {
            report(keyMissing.arg(name, CAMERAINFO_EXTENSION_CONFLICT_KEY));
            status = HXS_PROCESS_FAILED;
            continue;
        }
        bool conflicting = false;
        // Each comma-separated name is compared as it stands, case included, with the names
        // already taken. If "A" has been added, a file that lists "A,C" is skipped.
        for (const QString& part : conflicts.split(QLatin1Char(','))) {
            if (added.contains(part, Qt::CaseSensitive))
                conflicting = true;
        }
        if (conflicting) {
            report(QStringLiteral("Loading cameraInfo extension '%1' failed: Conflicts with already loaded extensions.")
                       .arg(name));
            status = HXS_NOT_SUPPORTED;
            continue;
        }
        QString text;
        int head = -1;
        // The parsed sections served only for the checks. What gets added is the file's own text,
        // so it is read a second time here to find the camera head line in it.
        if (extension[PLConstants::CAMERAINFO_SECTION_KEY] && readText(path, text, false, Decoding::Local8Bit)) {
            // An exact match of the head line is preferred; the search that ignores case is the
            // fallback.
            head = text.indexOf(cameraHeadStart());
            if (head < 0)
                head = text.indexOf(cameraHeadStart(), 0, Qt::CaseInsensitive);
        } else if (extension[PLConstants::CAMERAINFO_SECTION_KEY]) {
            report(QStringLiteral("Loading cameraInfo extension '%1' failed: File open failed").arg(name));
            status = HXS_OPEN_FAILED;
            continue;
        }
        if (head < 0) {
            report(sectionMissing.arg(name, PLConstants::CAMERAINFO_SECTION_KEY));
            status = HXS_SECTION_NOT_FOUND;
            continue;
        }
        // Takes everything after the colon of the camera head line up to the end of the file, not
        // just the lines of that section.
        strExtensionText += text.mid(head + cameraHeadStart().size());
        // The name is noted only once the text has been taken, so a skipped extension cannot rule
        // out a later one.
        added << extensionName;
        status = HXS_NO_PROBLEM;
    }
    return status;
}

// Adds the lines of a file to the camera section that is already loaded, so a description has to
// be loaded first; without a camera section the result is HXS_OPEN_FAILED, as for an unreadable
// file.
ESTATUS CPLCameraInfo::loadappend(QString strPath)
{
    QString text;
    if (!readText(strPath, text, true, Decoding::Latin1))
        return HXS_OPEN_FAILED;
    return addTextBuffer(text);
}

// Adds one entry per line, split at the first colon, with runs of spaces collapsed in key and
// value. "Filter  1 : GFP # note" gives the key "Filter 1" and the value "GFP # note". A line with
// no colon, or with a '#' ahead of it such as "# old: 5", is passed over. Empty text adds nothing
// and still succeeds.
ESTATUS CPLCameraInfo::addTextBuffer(QString strText)
{
    CPLSection* camera = (*this)[PLConstants::CAMERAINFO_SECTION_KEY];
    if (!camera)
        return HXS_OPEN_FAILED;
    const QByteArray bytes = strText.trimmed().toLatin1();
    const char* data = bytes.constData();
    const qsizetype len = qsizetype(std::strlen(data));
    qsizetype pos = 0;
    qsizetype end = 0;
    while (nextLine(data, len, pos, end)) {
        const QByteArray line(data + pos, int(end - pos));
        // Moves on before the test below can skip the line; otherwise a skipped line would be read
        // again without end.
        pos = end;
        const int colon = line.indexOf(':');
        const int hash = line.indexOf('#');
        if (colon < 0 || (hash >= 0 && hash < colon))
            continue;
        const QString entry = QString::fromUtf8(line).simplified();
        const int c = entry.indexOf(QLatin1Char(':'));
        camera->addKeyValue(entry.left(c).simplified(), entry.mid(c + 1).simplified());
    }
    return HXS_NO_PROBLEM;
}

// Loads the description and sets the flags from it. The order matters: the system type comes first
// because many branches depend on it, and the filter-wheel file is merged early so that the keys
// it adds can take part in the tests after it. False means that the description failed to load,
// has no camera section, or that its filter-wheel file is missing or could not be added.
bool CPLCameraInfo::loadCameraInfo(QString strPath)
{
    // Clearing up front means that a failed load leaves no sections of the earlier description,
    // unlike a direct call of load.
    m_pCameraInfoSection = nullptr;
    clearData();
    if (load(strPath) != HXS_NO_PROBLEM) {
        report(QStringLiteral("Loading camera information failed."));
        return false;
    }
    m_pCameraInfoSection = (*this)[PLConstants::CAMERAINFO_SECTION_KEY];
    if (!m_pCameraInfoSection) {
        report(QStringLiteral("Invalid camera information, while loading camera info."));
        return false;
    }
    CPLSection& camera = *m_pCameraInfoSection;
    // Tells whether a key is present and, when asked, hands out its text. For an absent key the
    // text is emptied, so nothing from before remains in it.
    auto value = [&camera](const QString& key, QString* text = nullptr) {
        QString v;
        const bool present = camera.getValue(key, &v) == HXS_NO_PROBLEM;
        if (text)
            *text = present ? v : QString();
        return present;
    };
    // An absent key counts as no.
    auto yes = [&](const QString& key) {
        QString v;
        return value(key, &v) && isYes(v);
    };

    QString systemConfiguration;
    value(SYSTEM_CONFIGURATION_KEY, &systemConfiguration);
    m_iSystemType = systemTypeOf(systemConfiguration);

    if (m_iSystemType == 0) {
        // The stored choice is asked for only when the description offers the accessory; with
        // nothing stored it is false.
        if (yes(WQV24_AVAILABLE))
            m_bWQV24Attached = settingsGroup()->value(kWQV24Setting, false).toBool();
        if (isLargeAnimalCapable())
            m_bLargeAnimalSelected = isLargeAnimalSelected();
        const bool removable = yes(REMOVABLE_FILTER_WHEEL_CAPABLE);
        if (removable) {
            const QString wheel = settingsGroup()->value(kFilterWheelSetting, kDefaultFilterWheel).toString();
            // The setting becomes a file name in "emfilters": anything else than one name is ignored.
            if (!wheel.isEmpty() && isSafePathComponent(wheel))
                m_strCurrentFilterWheelName = wheel;
            else if (!wheel.isEmpty())
                report(QStringLiteral("Ignoring the filter wheel setting '%1': not a file name.").arg(wheel));
        }
        // Tests the member rather than the setting: after an ignored setting, a name set earlier
        // still selects the file, and with no name at all no file is required.
        if (removable && !m_strCurrentFilterWheelName.isEmpty()) {
            const QString base = strPath.left(strPath.lastIndexOf(QLatin1Char('/')) + 1);
            const QString wheels = base.isEmpty() ? PLConstants::EMFILTERS : fixedNamePath(base, PLConstants::EMFILTERS);
            const QString file = wheels + QLatin1Char('/') + m_strCurrentFilterWheelName;
            // Anything standing under the name counts as there: a folder cannot be added and
            // fails below, leaving the sections as they are.
            if (QFileInfo::exists(file)) {
                if (loadappend(file) != HXS_NO_PROBLEM) {
                    report(QStringLiteral("Loading Removable filter wheel information file failed."));
                    return false;
                }
            } else {
                report(QStringLiteral("The Emission Filter Wheel Information file %1 does not exist.").arg(file));
                // The local reference camera still points at a section of the data being cleared,
                // so nothing may use it after this and the method returns at once.
                m_pCameraInfoSection = nullptr;
                clearData();
                return false;
            }
        }
        if (yes(ZOOM_LENS_AVAILABLE)) {
            // The lens counts as supported only when its shelf position is given as well. Without
            // it a message is written and loading goes on.
            if (value(QStringLiteral("Shelf Position Z FOV"))) {
                m_bZoomLensSupported = true;
                m_bZoomLensAttached = settingsGroup()->value(kZoomSetting, false).toBool();
            } else {
                report(QStringLiteral("The Zoom Lens is supported. The Shelf position information for the zoom lens "
                                      "is missing in the camerainfo file"));
            }
        }
    }

    int number = 0;
    // A missing or unreadable number gives 0.
    m_iElectronicsTrayPartNumber = camera.getValue(QStringLiteral("Electronics Tray Part Number"), &number)
                                           == HXS_NO_PROBLEM
                                       ? number
                                       : 0;
    if (yes(QStringLiteral("USB I/O BOARD")))
        m_bUSBIOBoard = true;
    if (yes(QStringLiteral("UAC BOARD")))
        m_bUACBoard = true;
    if (yes(QStringLiteral("Multi-View Imager"))) {
        m_bMultiViewImager = true;
        m_bMultiViewSupport = true;
    }
    if (yes(QStringLiteral("Chip-Reader")))
        m_bChipReader = true;
    m_bXrayController = yes(QStringLiteral("Xray Controller"));
    m_bLargeAnimalCapable = value(LARGE_ANIMAL_CAPABLE);

    // Several of these flags are set below only when their condition holds. Without this reset, a
    // second load would keep the values of the description before it.
    m_bCarreloEnabled = false;
    m_bSecondFilterWheel = false;
    m_bFluorescenceKitInstalled = false;
    m_bFluorescenceXYMotors = false;
    m_bSophiaCamera = false;
    m_bFiducialPositions = false;
    m_bRotationStage = false;
    m_bEMCCDCamera = false;
    m_bOmegaController = false;
    m_bOmegaSecondOutput = false;

    // The presence of either driver number is enough; its value is not looked at.
    m_bSecondFilterWheel = value(FILTER2_MOTOR_DRIVER_NUMBER_KEY) || value(EM_FILTER2_MOTOR_DRIVER_NUMBER_KEY);

    QString omega;
    value(QStringLiteral("Omega controller installed"), &omega);
    auto is = [&omega](const char* text) { return omega.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    // The explicit values are tried first: "cni32" and "output 2" mean controller and second
    // output, "yes" and "output 1" the controller alone. With no entry, type 1 is taken to have
    // the controller. Everything else, such as "no", falls back on the two board flags, which must
    // therefore be set before this point. So type 1 with "no" and neither board ends without a
    // controller.
    if (is("cni32") || is("output 2")) {
        m_bOmegaController = true;
        m_bOmegaSecondOutput = true;
    } else if (is("yes") || is("output 1")) {
        m_bOmegaController = true;
    } else if (m_iSystemType == 1 && omega.isEmpty()) {
        m_bOmegaController = true;
    } else {
        m_bOmegaController = m_bUSBIOBoard || m_bUACBoard;
    }

    m_bFluorescenceKitInstalled = yes(FLUORESCENCE_KIT_INSTALLED_KEY);
    QString description;
    const bool hasDescription = value(PLConstants::CAMERAINFO_SECTION_KEY, &description);
    if (m_iSystemType == 1) {
        m_bFluorescenceKitMissing = !m_bFluorescenceKitInstalled;
        // Both motor numbers and the installed kit are needed. The result is used again further
        // down, where it is one of the two ways to enable m_bCarreloEnabled.
        m_bFluorescenceXYMotors = value(FLUORESCENCE_X_MOTOR_DRIVER_NUMBER_KEY)
                                  && value(FLUORESCENCE_Y_MOTOR_DRIVER_NUMBER_KEY) && m_bFluorescenceKitInstalled;
        m_bSophiaCamera = hasDescription && description.contains(QLatin1String("Sophia"), Qt::CaseInsensitive);
    }
    for (const QString& key : {PLConstants::FIDUCIAL_POSITION_MIDDLE, PLConstants::FIDUCIAL_POSITION_FRONT,
                               PLConstants::FIDUCIAL_POSITION_MIDDLE_FRONT, PLConstants::FIDUCIAL_POSITION_MIDDLE_BACK,
                               PLConstants::FIDUCIAL_POSITION_BACK}) {
        // One position that can be read as a number is enough, so the search stops at the first.
        if (camera.getValue(key, &number) == HXS_NO_PROBLEM) {
            m_bFiducialPositions = true;
            break;
        }
    }
    if (m_iSystemType == 1)
        m_bRotationStage = camera.getValue(TURNTABLE_MOTOR_DRIVER_NUMBER_KEY, &number) == HXS_NO_PROBLEM && number >= 0;
    QString ccdType;
    // Either sign will do: "DU88" in the description or "EMCCD" in the CCD type, both regardless
    // of case.
    m_bEMCCDCamera = (hasDescription && description.contains(QLatin1String("DU88"), Qt::CaseInsensitive))
                     || (value(QStringLiteral("Camera CCD Type"), &ccdType)
                         && ccdType.contains(QLatin1String("EMCCD"), Qt::CaseInsensitive));

    m_iStructuredLightDelayCycles = 0;
    if (m_iSystemType == 0) {
        if (m_bSecondFilterWheel)
            m_bDualFilterWheelSystem = true;
    } else if (m_iSystemType == 1) {
        if (camera.getValue(QStringLiteral("Structured Light Delay Cycles"), &number) == HXS_NO_PROBLEM)
            m_iStructuredLightDelayCycles = number;
        if (m_bFluorescenceXYMotors || yes(CARRELO_AVAILABLE))
            m_bCarreloEnabled = true;
        float real = 0;
        // All three numbers must be present and readable as float. Their values are not kept here;
        // real only receives them for the test.
        if (yes(SIDE_VIEW_MIRROR_AVAILABLE) && camera.getValue(QStringLiteral("Stage offset"), &real) == HXS_NO_PROBLEM
            && camera.getValue(QStringLiteral("Mirror x-offset"), &real) == HXS_NO_PROBLEM
            && camera.getValue(QStringLiteral("Mirror angle"), &real) == HXS_NO_PROBLEM)
            m_bSideViewMirror = true;
    }
    // Matters only for types 0 and 2 without the USB board. There the tray counts as another one
    // unless its number is exactly "30052", so a missing number gives true.
    if (!m_bUSBIOBoard && m_iSystemType != 1) {
        QString tray;
        m_bOtherElectronicsTray = !(value(QStringLiteral("Electronics Tray Part Number"), &tray)
                                    && tray.compare(QLatin1String("30052"), Qt::CaseInsensitive) == 0);
    } else {
        m_bOtherElectronicsTray = false;
    }
    // The -1 keeps a missing entry apart from a stored 0.
    m_iLightsControlPolarity = camera.getValue(LIGHTS_CONTROL_POLARITY_KEY, &number) == HXS_NO_PROBLEM ? number : -1;
    return true;
}

// Null until loadCameraInfo has found the section. The pointer is borrowed, so callers must not
// delete it or hold on to it across another load.
CPLSection* CPLCameraInfo::getCameraInfoSection()
{
    return m_pCameraInfoSection;
}

// Reads the key anew on each call and gives false while no camera section is set.
bool CPLCameraInfo::isWQV24Available()
{
    if (!m_pCameraInfoSection)
        return false;
    QString value;
    return m_pCameraInfoSection->getValue(WQV24_AVAILABLE, &value) == HXS_NO_PROBLEM && isYes(value);
}

// Goes by the presence of the motor key, not its value, and stores the answer in the member on
// each call. Without a camera section the answer is false.
bool CPLCameraInfo::isLargeAnimalCapable()
{
    m_bLargeAnimalCapable = m_pCameraInfoSection
                            && m_pCameraInfoSection->isKeyPresent(QStringLiteral("Motor Steps for x-ray2 stage position c"));
    return m_bLargeAnimalCapable;
}

QString CPLCameraInfo::uiStatusFolder() const
{
    return getHXPath(HX_DATABASE_PATH, true);
}

// Refreshes the state from the status file. If the folder or the file cannot be used, or no line
// holds the state, the last known value is returned. The loop does not stop at a match, so the
// last matching line decides, and only a value of exactly "1" means selected.
bool CPLCameraInfo::isLargeAnimalSelected()
{
    const QString folder = uiStatusFolder();
    if (!QFileInfo(folder).isDir())
        return m_bLargeAnimalSelected;
    QString text;
    if (!readText(fixedNamePath(folder, UI_STATUS_CONFIG_FILE), text, false, Decoding::Latin1))
        return m_bLargeAnimalSelected;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() >= 2 && parts.at(0) == UI_STATUS_LARGEANIMAL_COMBO)
            m_bLargeAnimalSelected = parts.at(1) == QLatin1String("1");
    }
    return m_bLargeAnimalSelected;
}

// Writes the state to the status file only. The member is left alone and catches up when
// isLargeAnimalSelected next reads the file. Without the folder nothing is written.
void CPLCameraInfo::setLargeAnimalState(bool bSelected)
{
    const QString folder = uiStatusFolder();
    if (!QFileInfo(folder).isDir())
        return;
    const QString file = fixedNamePath(folder, UI_STATUS_CONFIG_FILE);
    const QString wanted = UI_STATUS_LARGEANIMAL_COMBO + QLatin1Char(':') + (bSelected ? QLatin1Char('1')
                                                                                        : QLatin1Char('0'));
    // Every line goes back with a line end; the state line is appended without one when no line
    // held it. The whole file is replaced at once. A file that is there but cannot be read keeps
    // its lines: the state line is only appended to it.
    QString content;
    bool replaced = false;
    QString text;
    const bool readable = readText(file, text, false, Decoding::Latin1);
    if (!readable && QFileInfo::exists(file)) {
        appendToFile(file, wanted.toLatin1());
        return;
    }
    if (readable) {
        QStringList lines = text.split(QLatin1Char('\n'));
        // Splitting "a" and "b", each with a line end, gives a third, empty piece, and empty text
        // gives one empty piece. It is dropped because the loop ends every line again, and each
        // save would otherwise add a blank line.
        if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        for (QString& line : lines) {
            // The whole text before the first colon must match. Every matching line is rewritten,
            // so repeated state lines end up agreeing.
            if (line.split(QLatin1Char(':')).at(0) == UI_STATUS_LARGEANIMAL_COMBO) {
                line = wanted;
                replaced = true;
            }
            content += line + QLatin1Char('\n');
        }
    }
    if (!replaced)
        content += wanted;
    writeFileAtomically(file, content.toLatin1());
}

// Changes the member and the stored setting together and writes only on a real change.
// loadCameraInfo reads the setting back for type 0 systems that offer the accessory.
void CPLCameraInfo::setWQV24Attached(bool bAttached)
{
    if (m_bWQV24Attached == bAttached)
        return;
    m_bWQV24Attached = bAttached;
    settingsGroup()->setValue(kWQV24Setting, bAttached);
}

// Works like setWQV24Attached. The stored value is read back only for a type 0 system whose
// description has both the zoom lens and its shelf position.
void CPLCameraInfo::setZoomLensAttached(bool bAttached)
{
    if (m_bZoomLensAttached == bAttached)
        return;
    m_bZoomLensAttached = bAttached;
    settingsGroup()->setValue(kZoomSetting, bAttached);
}

// Stores the name for the next loadCameraInfo; no filter-wheel file is read here, so the loaded
// sections do not change. The name later becomes part of a path, so one that is not a plain file
// name is refused, leaving both the member and the setting as they were.
void CPLCameraInfo::setCurrentFilterWheelName(QString& strName)
{
    if (m_strCurrentFilterWheelName == strName)
        return;
    if (!isSafePathComponent(strName)) {
        report(QStringLiteral("Ignoring the filter wheel name '%1': not a file name.").arg(strName));
        return;
    }
    m_strCurrentFilterWheelName = strName;
    settingsGroup()->setValue(kFilterWheelSetting, strName);
}

void CPLCameraInfo::setVICChecked(bool bChecked)
{
    m_bVICChecked = bChecked;
}

// Shared by the three key searches below. Matches are appended to what the list already holds, and
// without a camera section or a list nothing happens. select is a plain function pointer, which
// only a lambda without captures converts to, so the prefix and the sub-key are passed to it as
// arguments.
void CPLCameraInfo::appendSelectedKeys(const QString& strKey, QStringList* plstKeys,
                                       bool (*select)(const QString&, const QString&, const QString&),
                                       const QString& strSubKey)
{
    CPLSection* camera = (*this)[PLConstants::CAMERAINFO_SECTION_KEY];
    if (!camera || !plstKeys)
        return;
    QStringList keys;
    camera->getKeyList(&keys);
    for (const QString& key : qAsConst(keys)) {
        if (select(key, strKey, strSubKey))
            plstKeys->append(key);
    }
}

// Collects the keys that begin with strKey, ignoring case; an empty strKey matches them all. The
// status is HXS_NO_PROBLEM even when nothing was found, so callers have to look at the list.
ESTATUS CPLCameraInfo::getKeyListWithSameKey(QString strKey, QStringList* plstKeys)
{
    appendSelectedKeys(strKey, plstKeys,
                       [](const QString& key, const QString& prefix, const QString&) {
                           return key.startsWith(prefix, Qt::CaseInsensitive);
                       },
                       QString());
    return HXS_NO_PROBLEM;
}

// Narrows the prefix search to keys that also contain "steps": with the prefix "Lens 1", "Lens 1
// F2 Steps" is taken and "Lens 1 Name" is not.
ESTATUS CPLCameraInfo::getLensFStopStepList(QString strKey, QStringList* plstKeys)
{
    appendSelectedKeys(strKey, plstKeys,
                       [](const QString& key, const QString& prefix, const QString&) {
                           return key.startsWith(prefix, Qt::CaseInsensitive)
                                  && key.contains(QLatin1String("steps"), Qt::CaseInsensitive);
                       },
                       QString());
    return HXS_NO_PROBLEM;
}

// A null sub-key and an empty one differ: QString() switches the second test off and returns all
// keys with the prefix, while an empty string that is not null matches no key.
ESTATUS CPLCameraInfo::getKeylistFromKeyAndSubkey(QString strKey, QString strSubKey, QStringList* plstKeys)
{
    appendSelectedKeys(strKey, plstKeys,
                       [](const QString& key, const QString& prefix, const QString& subKey) {
                           return key.startsWith(prefix, Qt::CaseInsensitive)
                                  && (subKey.isNull()
                                      || (!subKey.isEmpty() && key.contains(subKey, Qt::CaseInsensitive)));
                       },
                       strSubKey);
    return HXS_NO_PROBLEM;
}
