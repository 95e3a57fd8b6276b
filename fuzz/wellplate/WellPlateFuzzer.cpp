// libFuzzer entry for the well-plate results archive "WPQuant.hxz": the input is the archive; the
// window lists its results, loads each of them into its table in the luminescent and the
// fluorescent mode, and renames the first one, which unpacks every entry and packs the archive
// again.
#include "common_app.h"

#include "window/CHXSWellPlateQuantWnd.h"
#include "HXAcquisitionGenerator.h"
#include "rules/HXWellPlateRules.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QDir>

#include <cstdlib>

// The window's mode and the rename's starting row, as its plate and result menus set them.
class WellPlateWindowAccess {
public:
    static void setMode(CHXSWellPlateQuantWnd& window, int mode) { window.m_iQuantMode = mode; }
    static void setRenamedRow(CHXSWellPlateQuantWnd& window, int row) { window.m_iDBIndexBeforeEdit = row; }
};

namespace {

/// The result names of the archive's entries of one mode ("BL-<name>.txt", "FL-<name>.txt").
QStringList resultNames(const QString& archive, const QString& prefix)
{
    QStringList names;
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(archive))
        return names;
    QStringList entries;
    reader.getFileNameList(entries);
    reader.closeFile();
    for (const QString& entry : entries)
        if (entry.startsWith(prefix) && entry.endsWith(QLatin1String(".txt")) && names.size() < 4)
            names << entry.mid(prefix.size(), entry.size() - prefix.size() - 4);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    // The window quantifies an open image, as the plug-in opens it: a generated acquisition.
    static CHXSWellPlateQuantWnd* window = [] {
        hxacqgen::AcquisitionSpec spec;
        spec.nSize = 32;
        const QString acquisition = hxacqgen::writeAcquisition(fuzzinput::folder() + QStringLiteral("/data"), spec);
        auto* dataset = new CHXSDataset();
        if (acquisition.isEmpty()
            || dataset->loadDataset(acquisition + QStringLiteral("/ClickInfo.txt"), nullptr, false, false) != HXS_NO_PROBLEM)
            std::abort();
        CHXSDataset::addDataset(dataset);
        auto* made = new CHXSWellPlateQuantWnd(nullptr, "fuzz", Qt::Window);
        if (!made->initWindow(spec.strClickNumber))
            std::abort();
        return made;
    }();
    const QString folder = getHXPath(HX_DATABASE_PATH, true);
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("WPQuant.hxz");
    fuzzinput::writeFile(archive, fuzzinput::bytes(data, size));
    Ui_CHXSWellPlateQuantWnd& form = window->form();
    for (int mode : {0, 1}) {
        WellPlateWindowAccess::setMode(*window, mode);
        const QStringList names = resultNames(archive, mode == 0 ? QStringLiteral("BL-") : QStringLiteral("FL-"));
        for (const QString& name : names) {
            form.m_pSavedDBResultsCB->setEditText(name);
            window->onClickLoadResultFromDatabase();
        }
        if (!names.isEmpty()) {
            form.m_pSavedDBResultsCB->clear();
            form.m_pSavedDBResultsCB->addItem(names.first());
            WellPlateWindowAccess::setRenamedRow(*window, 0);
            form.m_pSavedDBResultsCB->setEditText(names.first() + QStringLiteral(" renamed"));
            window->renameSelectedDBResult();
        }
    }
    fuzzapp::settle();
    return 0;
}
