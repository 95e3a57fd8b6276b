/*
 * Loads and stores a user's display settings, window geometry, graph colors, paths and recent
 * files as text entries in named sections of the active user's preferences. The read methods
 * create a missing section with defaults and otherwise copy its entries into the members, while
 * the write methods copy the members back and raise the user's update flag. The general settings
 * have to be read first, because their save switches and list size decide what the window and path
 * steps take over. Without an active user, reading and writing do nothing and the members keep
 * their values.
 */
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/records/PLSection.h"

#include <QStandardPaths>

namespace {

// Section names are lookup keys in the user's preferences. With a changed name the section a user
// already has is no longer found, and the read methods set up a new one with defaults.
const QString kGeneral = QStringLiteral("General User Setting");
const QString kPaths = QStringLiteral("Application Related Paths");

// The window sections, in the order they are read and written (see windowTarget).
const char* const kWindowSections[] = {
    "Profile Window Details",
    "Histogram Window Details",
    "Tool Panel Window Details",
    "Main Window Details",
};

// Gives null both for a missing user and for a section that is not found. Callers take null to
// mean "not there yet" and either create the section or skip it.
CPLSection* userSection(CPLPreferenceUser* user, const QString& key)
{
    if (!user)
        return nullptr;
    CPLSection* section = nullptr;
    user->getCustomSettingsSection(key, &section);
    return section;
}

// The section must not be null; callers check that first. The result starts empty, so callers can
// test isEmpty() to fall back to a default.
QString text(CPLSection* section, const QString& key)
{
    QString value;
    section->getValue(key, &value);
    return value;
}

// The result starts at 0, so it is defined even when the lookup stores nothing. Where 0 and "no
// entry" must be told apart, use text() instead, as readCustomizeInfo does for the sizes.
int number(CPLSection* section, const QString& key)
{
    int value = 0;
    section->getValue(key, &value);
    return value;
}

// Only "yes" in any letter case counts as on. An empty text, "1" or "true" reads as off, so a
// switch without an entry is off.
bool flag(CPLSection* section, const QString& key)
{
    return text(section, key).toLower() == QLatin1String("yes");
}

// Writes the spelling that flag() recognizes; the two have to stay in step.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The second corner belongs to the rectangle, as QRect counts it: X1 = 10 and X2 = 109 give a
// width of 100. writeWndDetails stores right() and bottom(), which are these same corners, so a
// rectangle survives a write and a read unchanged.
QRect fromCorners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// Puts \a entries into the first \a size recent files, emptying the ones beyond them.
void fillRecentFiles(QString* files, int size, const QStringList& entries)
{
    for (int i = 0; i < size; ++i)
        files[i] = i < entries.size() ? entries.at(i) : QString();
}

// Spreads a color over three entries, "BackColor Red", "BackColor Green" and "BackColor Blue" for
// the prefix "BackColor". Alpha is not stored, and readColor sets it to 255.
void putColor(CPLSection* section, const QString& prefix, const QColor& color)
{
    section->addKeyValue(prefix + QStringLiteral(" Red"), QString::number(color.red()));
    section->addKeyValue(prefix + QStringLiteral(" Green"), QString::number(color.green()));
    section->addKeyValue(prefix + QStringLiteral(" Blue"), QString::number(color.blue()));
}

// Counterpart of putColor: it must build the same three keys, including the space before the
// component name.
QColor readColor(CPLSection* section, const QString& prefix)
{
    return QColor(number(section, prefix + QStringLiteral(" Red")),
                  number(section, prefix + QStringLiteral(" Green")),
                  number(section, prefix + QStringLiteral(" Blue")), 255);
}

} // namespace

// The base class gets an empty file name, and no method here reads or writes through QSettings;
// the values travel through the user's sections. The colors set here stay in force when there is
// no active user, or when the graph's section exists but "Save Colors" is off.
CHXSSettings::CHXSSettings() : QSettings(QString(), QSettings::IniFormat)
{
    m_sProfileSettings.m_oLineColor = QColor(0, 0, 255);
    m_sProfileSettings.m_oBackColor = QColor(255, 255, 255);
    m_sHistogramSettings.m_oLineColor = QColor(255, 0, 0);
    m_sHistogramSettings.m_oBackColor = QColor(255, 255, 255);
}

CHXSSettings::~CHXSSettings() = default;

// The number of recent files in use, held between 0 and kMaxRecentFiles whatever m_nMRUSize
// contains. Every loop over the list takes its bound from here, which keeps the array index in
// range.
int CHXSSettings::listSize() const
{
    const int size = m_sCustomizeInfo.m_nMRUSize;
    if (size <= 0)
        return 0;
    return size > kMaxRecentFiles ? kMaxRecentFiles : size;
}

// The order matters: readWndDetails looks at the switches for window details and colors, and
// readPaths at the switch for disk paths and at the list size. All of these are set by
// readCustomizeInfo.
void CHXSSettings::readUserTxtFile()
{
    readCustomizeInfo();
    readWndDetails();
    readPaths();
}

// Leaves the general section alone; that one is written only by writeCustomizeInfo.
void CHXSSettings::writeUserTxtFile()
{
    writeWndDetails();
    writePaths();
}

// Takes the general settings from the user's section, or creates that section with defaults.
// Photon, Count and Efficiency have no default entry, so those members keep their values when the
// section is new.
void CHXSSettings::readCustomizeInfo()
{
    CPLPreferenceUser* user = CHXPreference::getActiveUser();
    if (!user)
        return;
    SCustomizeInfo& info = m_sCustomizeInfo;
    CPLSection* section = userSection(user, kGeneral);
    if (!section) {
        section = new CPLSection(kGeneral, QString());
        // These texts and the member values assigned below describe the same defaults twice.
        // Change them together, or the first run will behave differently from the next one, which
        // reads the stored texts.
        const char* const entries[][2] = {
            {"Dock Tool Panel", "No"},
            {"Dock Left", "No"},
            {"Show Activity Bar", "Warnings / Errors"},
            {"Save Colors", "Yes"},
            {"Enable TransIllumination Location", "yes"},
            {"Individual Color Scale", "yes"},
            {"Save Float-Corrected Image", "Yes"},
            {"Advanced Option", "No"},
            {"Save Disk-Paths", "Yes"},
            {"Save Window Details", "Yes"},
            {"Save File List", "Yes"},
            {"MRU Size", "5"},
            {"WindowPrefWidthInPercent", "55"},
            {"WindowPrefHeightInPercent", "65"},
            {"ImageExportFormat", "png"},
        };
        for (const auto& entry : entries)
            section->addKeyValue(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
        info.m_bDockToolPanel = false;
        info.m_bDockLeft = false;
        info.m_strShowActivityBar = QStringLiteral("Warnings / Errors");
        info.m_bSaveColors = true;
        info.m_bTransIllumLocation = true;
        info.m_bIndividualColorScale = true;
        info.m_bSaveFloatCorrectedImage = true;
        info.m_bAdvancedOption = false;
        info.m_bSaveDiskPaths = true;
        info.m_bSaveWindowDetails = true;
        info.m_bSaveFileList = true;
        info.m_nMRUSize = 5;
        info.m_nWindowPrefWidthInPercent = 55;
        info.m_nWindowPrefHeightInPercent = 65;
        info.m_strImageExportFormat = QStringLiteral("png");
        user->addCustomSettingsSection(section);
    } else {
        info.m_bDockToolPanel = flag(section, QStringLiteral("Dock Tool Panel"));
        info.m_bDockLeft = flag(section, QStringLiteral("Dock Left"));
        info.m_bSaveColors = flag(section, QStringLiteral("Save Colors"));
        info.m_bSaveDiskPaths = flag(section, QStringLiteral("Save Disk-Paths"));
        info.m_bSaveWindowDetails = flag(section, QStringLiteral("Save Window Details"));
        info.m_bSaveFileList = flag(section, QStringLiteral("Save File List"));
        info.m_bTransIllumLocation = flag(section, QStringLiteral("Enable TransIllumination Location"));
        info.m_bAdvancedOption = flag(section, QStringLiteral("Advanced Option"));
        info.m_bIndividualColorScale = flag(section, QStringLiteral("Individual Color Scale"));
        info.m_strShowActivityBar = text(section, QStringLiteral("Show Activity Bar"));
        info.m_strPhoton = text(section, QStringLiteral("Photon"));
        info.m_strCount = text(section, QStringLiteral("Count"));
        info.m_strEfficiency = text(section, QStringLiteral("Efficiency"));
        info.m_strImageExportFormat = text(section, QStringLiteral("ImageExportFormat"));
        info.m_bSaveFloatCorrectedImage = true;

        // Read as text so that an absent size differs from a stored zero: an empty text gives 5,
        // "0" gives 0 and "8" gives 8. With "Save File List" off the size is 0 whatever is stored,
        // so listSize() is 0 and the recent file list is neither read nor filled.
        const QString mru = text(section, QStringLiteral("MRU Size"));
        if (!info.m_bSaveFileList)
            info.m_nMRUSize = 0;
        else
            info.m_nMRUSize = mru.isEmpty() ? 5 : mru.toInt();
        // Width and height fall back in the same way, to 55 and 65, the values a new section gets.
        const QString width = text(section, QStringLiteral("WindowPrefWidthInPercent"));
        info.m_nWindowPrefWidthInPercent = width.isEmpty() ? 55 : width.toInt();
        const QString height = text(section, QStringLiteral("WindowPrefHeightInPercent"));
        info.m_nWindowPrefHeightInPercent = height.isEmpty() ? 65 : height.toInt();
    }
    // Applies after both branches: the dock switches end up off even if the section says "Yes".
    info.m_bDockToolPanel = false;
    info.m_bDockLeft = false;
    // A size above the limit goes back to the default of 5 and is not cut to kMaxRecentFiles.
    if (info.m_bSaveFileList && info.m_nMRUSize > kMaxRecentFiles)
        info.m_nMRUSize = 5;
}

// Unlike writeWndDetails and writePaths, this creates its section when missing, so it works
// without a read before it.
void CHXSSettings::writeCustomizeInfo()
{
    CPLPreferenceUser* user = CHXPreference::getActiveUser();
    if (!user)
        return;
    CPLSection* section = userSection(user, kGeneral);
    if (!section) {
        section = new CPLSection(kGeneral, QString());
        user->addCustomSettingsSection(section);
    }
    const SCustomizeInfo& info = m_sCustomizeInfo;
    section->addKeyValue(QStringLiteral("Dock Tool Panel"), yesNo(info.m_bDockToolPanel));
    section->addKeyValue(QStringLiteral("Dock Left"), yesNo(info.m_bDockLeft));
    section->addKeyValue(QStringLiteral("Show Activity Bar"), info.m_strShowActivityBar);
    section->addKeyValue(QStringLiteral("Save Colors"), yesNo(info.m_bSaveColors));
    section->addKeyValue(QStringLiteral("Enable Transillumination Location"), yesNo(info.m_bTransIllumLocation));
    section->addKeyValue(QStringLiteral("Advanced Option"), yesNo(info.m_bAdvancedOption));
    section->addKeyValue(QStringLiteral("Save Disk-Paths"), yesNo(info.m_bSaveDiskPaths));
    section->addKeyValue(QStringLiteral("Save Window Details"), yesNo(info.m_bSaveWindowDetails));
    section->addKeyValue(QStringLiteral("Save File List"), yesNo(info.m_bSaveFileList));
    section->addKeyValue(QStringLiteral("MRU Size"), QString::number(info.m_nMRUSize));
    section->addKeyValue(QStringLiteral("WindowPrefWidthInPercent"), QString::number(info.m_nWindowPrefWidthInPercent));
    section->addKeyValue(QStringLiteral("WindowPrefHeightInPercent"), QString::number(info.m_nWindowPrefHeightInPercent));
    section->addKeyValue(QStringLiteral("Photon"), info.m_strPhoton);
    section->addKeyValue(QStringLiteral("Count"), info.m_strCount);
    section->addKeyValue(QStringLiteral("Efficiency"), info.m_strEfficiency);
    section->addKeyValue(QStringLiteral("Individual Color Scale"), yesNo(info.m_bIndividualColorScale));
    section->addKeyValue(QStringLiteral("Save Float-Corrected Image"), yesNo(info.m_bSaveFloatCorrectedImage));
    section->addKeyValue(QStringLiteral("ImageExportFormat"), info.m_strImageExportFormat);
    user->setUpdateFlag();
}

// Maps a section name to the member holding that window's rectangle, judging by the first word.
// Any name that is not Profile, Histogram or Tool ends at the main window, so a new section needs
// its own branch here. graph is set only for the two graph windows and is null otherwise. Both
// pointers lead into this object, so writing through them changes the settings directly.
QRect* CHXSSettings::windowTarget(const QString& section, SWndSettings** graph)
{
    *graph = nullptr;
    if (section.startsWith(QLatin1String("Profile"))) {
        *graph = &m_sProfileSettings;
        return &m_sProfileSettings.m_oGeometry;
    }
    if (section.startsWith(QLatin1String("Histogram"))) {
        *graph = &m_sHistogramSettings;
        return &m_sHistogramSettings.m_oGeometry;
    }
    if (section.startsWith(QLatin1String("Tool")))
        return &m_oToolPanelGeometry;
    return &m_oMainWindowGeometry;
}

void CHXSSettings::readWndDetails()
{
    CPLPreferenceUser* user = CHXPreference::getActiveUser();
    if (!user)
        return;
    for (const char* window : kWindowSections) {
        const QString name = QString::fromLatin1(window);
        SWndSettings* graph = nullptr;
        QRect* geometry = windowTarget(name, &graph);
        // The main window is recognized by the address of its rectangle, which spares a second
        // comparison of names.
        const bool isMainWindow = geometry == &m_oMainWindowGeometry;

        CPLSection* section = userSection(user, name);
        // A missing section is created with -1 for all corners, and the member gets the same
        // values, whatever "Save Window Details" says. The graph colors are likewise reset and
        // stored regardless of "Save Colors".
        if (!section) {
            section = new CPLSection(name, QString());
            if (isMainWindow)
                section->addKeyValue(QStringLiteral("Main Window State"), QStringLiteral("0"));
            for (const char* corner : {"X1", "Y1", "X2", "Y2"})
                section->addKeyValue(QString::fromLatin1(corner), QStringLiteral("-1"));
            *geometry = fromCorners(-1, -1, -1, -1);
            if (graph) {
                const bool profile = graph == &m_sProfileSettings;
                graph->m_oBackColor = QColor(255, 255, 255);
                graph->m_oLineColor = profile ? QColor(0, 0, 205) : QColor(255, 0, 0);
                putColor(section, QStringLiteral("BackColor"), graph->m_oBackColor);
                putColor(section, QStringLiteral("LineColor"), graph->m_oLineColor);
            }
            user->addCustomSettingsSection(section);
            continue;
        }
        if (isMainWindow)
            m_iMainWindowState = number(section, QStringLiteral("Main Window State"));
        // With the switch off, the stored corners are ignored and the rectangle keeps its present
        // value. The colors below follow their own switch independently.
        if (m_sCustomizeInfo.m_bSaveWindowDetails)
            *geometry = fromCorners(number(section, QStringLiteral("X1")), number(section, QStringLiteral("Y1")),
                                    number(section, QStringLiteral("X2")), number(section, QStringLiteral("Y2")));
        if (graph && m_sCustomizeInfo.m_bSaveColors) {
            graph->m_oBackColor = readColor(section, QStringLiteral("BackColor"));
            graph->m_oLineColor = readColor(section, QStringLiteral("LineColor"));
        }
    }
}

// Writes only into sections that exist. A user without them gets them from readWndDetails, so
// reading has to come first.
void CHXSSettings::writeWndDetails()
{
    CPLPreferenceUser* user = CHXPreference::getActiveUser();
    if (!user)
        return;
    for (const char* window : kWindowSections) {
        const QString name = QString::fromLatin1(window);
        CPLSection* section = userSection(user, name);
        if (!section)
            continue;
        SWndSettings* graph = nullptr;
        const QRect* geometry = windowTarget(name, &graph);
        // A state above 1 is stored as 0: 1 is written as "1", but 2 as "0".
        if (geometry == &m_oMainWindowGeometry)
            section->addKeyValue(QStringLiteral("Main Window State"),
                                 QString::number(m_iMainWindowState <= 1 ? m_iMainWindowState : 0));
        section->addKeyValue(QStringLiteral("X1"), QString::number(geometry->left()));
        section->addKeyValue(QStringLiteral("Y1"), QString::number(geometry->top()));
        section->addKeyValue(QStringLiteral("X2"), QString::number(geometry->right()));
        section->addKeyValue(QStringLiteral("Y2"), QString::number(geometry->bottom()));
        if (graph && m_sCustomizeInfo.m_bSaveColors) {
            putColor(section, QStringLiteral("BackColor"), graph->m_oBackColor);
            putColor(section, QStringLiteral("LineColor"), graph->m_oLineColor);
        }
    }
    user->setUpdateFlag();
}

// Fills the paths and the recent files from the user's section, or creates the section with empty
// paths and "/" as the export path.
void CHXSSettings::readPaths()
{
    CPLPreferenceUser* user = CHXPreference::getActiveUser();
    if (!user)
        return;
    CPLSection* section = userSection(user, kPaths);
    if (!section) {
        section = new CPLSection(kPaths, QString());
        section->addKeyValue(QStringLiteral("Open Path"), QString());
        section->addKeyValue(QStringLiteral("Browse Path"), QString());
        section->addKeyValue(QStringLiteral("Export Path"), QStringLiteral("/"));
        section->addKeyValue(QStringLiteral("SetUp File Path"), QString());
        section->addKeyValue(QStringLiteral("Preferred working Directory"), QString());
        // Clears the whole array, not just the first listSize() entries, so that nothing of an
        // earlier list remains for a user who has none.
        for (QString& entry : m_strRecentFiles)
            entry.clear();
        user->addCustomSettingsSection(section);
        return;
    }
    // With "Save Disk-Paths" off, the path members stay untouched. The working directory and the
    // recent files below do not depend on this switch.
    if (m_sCustomizeInfo.m_bSaveDiskPaths) {
        section->getValue(QStringLiteral("Open Path"), &m_strOpenPath);
        section->getValue(QStringLiteral("Browse Path"), &m_strBrowsePath);
        m_strExportPath = QStringLiteral("/");
        section->getValue(QStringLiteral("Export Path"), &m_strExportPath);
        section->getValue(QStringLiteral("SetUp File Path"), &m_strSetUpFilePath);
    }
    // The preferred working directory is held by the user object, not by this class: it is handed
    // over here and fetched back in writePaths.
    QString folder;
    section->getValue(QStringLiteral("Preferred working Directory"), &folder);
    user->setDefaultUserPath(folder);
    // Keys count from 1 and the array from 0, so "MRU File 1" goes to m_strRecentFiles[0]. Entries
    // beyond listSize() are not read.
    for (int i = 1; i <= listSize(); ++i) {
        QString entry;
        section->getRawValue(QStringLiteral("MRU File %1").arg(i), &entry);
        m_strRecentFiles[i - 1] = entry;
    }
}

// Does nothing when the section is missing; readPaths is what creates it. The recent file keys
// must match those used there.
void CHXSSettings::writePaths()
{
    CPLPreferenceUser* user = CHXPreference::getActiveUser();
    if (!user)
        return;
    CPLSection* section = userSection(user, kPaths);
    if (!section)
        return;
    section->addKeyValue(QStringLiteral("Open Path"), m_strOpenPath);
    section->addKeyValue(QStringLiteral("Browse Path"), m_strBrowsePath);
    section->addKeyValue(QStringLiteral("Export Path"), m_strExportPath);
    section->addKeyValue(QStringLiteral("SetUp File Path"), m_strSetUpFilePath);
    QString folder;
    user->getDefaultUserPath(&folder);
    section->addKeyValue(QStringLiteral("Preferred working Directory"), folder);
    for (int i = 1; i <= listSize(); ++i)
        section->addKeyValue(QStringLiteral("MRU File %1").arg(i), m_strRecentFiles[i - 1]);
    user->setUpdateFlag();
}

// Counts up to the first empty entry, which relies on the list having no gaps; adding and removing
// both close up the list. The bound is tested before the entry, so a full list is not read past
// its end.
int CHXSSettings::getMRUCount() const
{
    int count = 0;
    while (count < listSize() && !m_strRecentFiles[count].isEmpty())
        ++count;
    return count;
}

// An index outside the list gives an empty string. Since the index is unsigned, a caller's -1
// arrives as a huge number and is caught by the same test.
QString CHXSSettings::getMRUString(unsigned int index) const
{
    if (index >= static_cast<unsigned int>(listSize()))
        return QString();
    return m_strRecentFiles[index];
}

// Puts the path in front and drops its earlier entry, compared without regard to case. With five
// places, adding "C" to a, b, c, d, e gives C, a, b, d, e; adding f to the original list gives f,
// a, b, c, d, and e falls out. The result is false only for an empty path, so true does not prove
// that the list has room.
bool CHXSSettings::addMRUString(const QString& path)
{
    if (path.isEmpty())
        return false;
    const int size = listSize();
    QStringList entries;
    for (int i = 0; i < size; ++i) {
        if (m_strRecentFiles[i].compare(path, Qt::CaseInsensitive) != 0)
            entries.append(m_strRecentFiles[i]);
    }
    entries.prepend(path);
    fillRecentFiles(m_strRecentFiles, size, entries);
    return true;
}

// Takes out every entry equal to the path without regard to case and moves the later ones up, so
// a, b, c without b becomes a, c and an empty place. Returns false, with the list unchanged, when
// nothing matched.
bool CHXSSettings::removeMRUString(const QString& path)
{
    const int size = listSize();
    if (path.isEmpty() || size <= 0)
        return false;
    QStringList entries;
    bool removed = false;
    for (int i = 0; i < size; ++i) {
        if (m_strRecentFiles[i].compare(path, Qt::CaseInsensitive) == 0)
            removed = true;
        else
            entries.append(m_strRecentFiles[i]);
    }
    if (!removed)
        return false;
    fillRecentFiles(m_strRecentFiles, size, entries);
    return true;
}

// The switch is tested on reading as well as on setting. Turning it off therefore hides a path
// that is already held, without erasing it.
QString CHXSSettings::getOpenPath() const
{
    return m_sCustomizeInfo.m_bSaveDiskPaths ? m_strOpenPath : QString();
}

void CHXSSettings::setOpenPath(const QString& path)
{
    if (m_sCustomizeInfo.m_bSaveDiskPaths)
        m_strOpenPath = path;
}

QString CHXSSettings::getBrowsePath() const
{
    return m_sCustomizeInfo.m_bSaveDiskPaths ? m_strBrowsePath : QString();
}

void CHXSSettings::setBrowsePath(const QString& path)
{
    if (m_sCustomizeInfo.m_bSaveDiskPaths)
        m_strBrowsePath = path;
}

// Ignored while "Save Disk-Paths" is off, so the previous export path stays.
void CHXSSettings::setExportPath(const QString& path)
{
    if (m_sCustomizeInfo.m_bSaveDiskPaths)
        m_strExportPath = path;
}

QString CHXSSettings::getSetUpFilePath() const
{
    return m_sCustomizeInfo.m_bSaveDiskPaths ? m_strSetUpFilePath : QString();
}

void CHXSSettings::setSetUpFilePath(const QString& path)
{
    if (m_sCustomizeInfo.m_bSaveDiskPaths)
        m_strSetUpFilePath = path;
}

// Falls back to the user's desktop folder until a path has been set. This path is not among the
// entries of readPaths and writePaths, so it lasts only as long as the object.
QString CHXSSettings::getRecentFilePath() const
{
    if (m_strRecentFilePath.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return m_strRecentFilePath;
}

// Also becomes the export path, but only with "Save Disk-Paths" on; the recent path itself is
// taken over in either case.
void CHXSSettings::setRecentFilePath(const QString& path)
{
    m_strRecentFilePath = path;
    setExportPath(path);
}
