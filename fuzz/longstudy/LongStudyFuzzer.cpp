// libFuzzer entry for the results the longitudinal study browser reads: an input is a sequence's
// result index and one result file (joined as the seed writer joins them). The file is read as a
// luminescence and as a fluorescence result, and every result the index names is loaded through
// it from a sequence folder, with the folder scan that lists sequences with results.
#include "common_app.h"

#include "analysis/LongStudyResults.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    const QList<QByteArray> files = fuzzinput::parts(fuzzinput::bytes(data, size), 2);
    const QByteArray index = files.size() > 1 ? files.at(0) : QByteArray();
    const QByteArray result = files.last();
    const QString sequence = fuzzinput::folder() + QStringLiteral("/study/SEQ1/");
    QDir(sequence).removeRecursively();
    for (const QString& kind : HXLongStudy::resultKinds()) {
        QDir().mkpath(sequence + QStringLiteral("XML/") + kind + QStringLiteral("Results"));
        fuzzinput::writeFile(sequence + QStringLiteral("XML/") + kind + QStringLiteral(".txt"), index);
        fuzzinput::writeFile(sequence + QStringLiteral("XML/") + kind + QStringLiteral("Results/result.xml"), result);
    }
    const QString resultPath = sequence + QStringLiteral("XML/BTOMResults/result.xml");
    for (const QString& kind : HXLongStudy::resultKinds()) {
        HXLongStudy::SLoadedResult loaded;
        QString error;
        if (HXLongStudy::readResultFile(resultPath, kind, loaded, error))
            (void)HXLongStudy::resultValue(loaded, QStringLiteral("Reduced Chi2"));
    }
    for (const HXLongStudy::SSequenceEntry& entry : HXLongStudy::sequencesWithResults(fuzzinput::folder() + QStringLiteral("/study"))) {
        for (const QString& kind : entry.lstKinds) {
            // The index's menu names, as the browser lists them, each loaded by name.
            const QString xml = entry.strPath + QStringLiteral("XML");
            for (const QString& name : CHXResultIndex(xml, CHXResultIndex::tomographyKind(kind)).menuNames()) {
                HXLongStudy::SLoadedResult loaded;
                QString error;
                HXLongStudy::loadResult(entry.strPath, kind, name, loaded, error);
            }
        }
    }
    fuzzapp::settle();
    return 0;
}
