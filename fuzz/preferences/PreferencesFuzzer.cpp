// libFuzzer entry for a user's preference file: the user's own values, password check, label sets,
// custom sections, the ROI and 3D ROI menus read from it, and an index file with its lookups.
#include "common_input.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

// Writes the input to one scratch file and has two independent readers parse it in turn, each in
// its own scope, so the first is destroyed before the second starts. Names listed by a reader are
// fed back into its own lookups, which makes the input choose the keys. Results are discarded; a
// run shows a problem only by crashing or hanging.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first input only, ahead of both readers, and the root
    // then stays set for the process.
    static const bool rooted = [] {
        hxformats::setApplicationSupportRoot(fuzzinput::folder());
        return true;
    }();
    (void)rooted;
    const QString input = fuzzinput::write(data, size, QStringLiteral("ABC.txt"));
    {
        CPLPreferenceUser user;
        // No outcome is checked here, so the getters below also run on whatever a refused file
        // leaves in the object.
        user.loadData(input);
        QString text;
        user.getUserName(&text);
        user.getUserPass(&text);
        user.checkPassword(QStringLiteral("abc"));
        user.getChosenLabelName(&text);
        user.getDefaultCalibration(&text);
        user.getDefaultUserPath(&text);
        QStringList names;
        user.getLabelDataNames(&names);
        for (const QString& name : names) {
            // Reset for each name, so a lookup that sets nothing cannot leave the previous pointer
            // behind.
            CPLLabelDataSet* set = nullptr;
            user.getLabelData(name, &set);
        }
        CPLLabelDataSet* active = nullptr;
        user.getActiveLabelData(&active);
        user.getCustomSettingsSections();
        for (const QString& menu : user.getROIMenuNames()) {
            QString path;
            user.getRoiFileNameForMenuName(menu, &path);
        }
        for (const QString& menu : user.get3DROIMenuNames()) {
            QString path;
            user.get3DROIFileName(menu, &path);
        }
    }
    {
        CPLSettingsFileWrapper index(QStringLiteral("BTOM"));
        // load() takes no path, so the file name has to be set first.
        index.setSettingsFileName(input);
        if (index.load() == HXS_NO_PROBLEM) {
            for (const QString& menu : index.getMenuNames()) {
                index.getFileNameForMenuName(menu, QString());
                index.isUnique(menu);
            }
            index.getNextAutoMenuName();
        }
    }
    return 0;
}
