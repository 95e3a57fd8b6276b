// libFuzzer entry for the fluorescence tomography palette's result files: the palette reads the
// file into a result record as its Load does (both file layouts, the maps decoded on a worker),
// and a record it accepts is measured the way the result rows are made from it.
#include "common_app.h"

#include "palette/CHXSQTOMPalette.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static CHXSQTOMPalette* palette = new CHXSQTOMPalette(nullptr, "", false, Qt::WindowFlags());
    const QString path = fuzzinput::write(data, size, QStringLiteral("result.xml"));
    QTOMResultRecord record;
    QString error;
    if (palette->readResultFile(path, record, error)) {
        // What the reader promises: one map of the mesh's vertex count per image.
        if (record.m_oMeasuredMaps.size() != size_t(record.m_nImageCount)
            || record.m_oSimulatedMaps.size() != size_t(record.m_nImageCount))
            std::abort();
        for (const auto& map : record.m_oMeasuredMaps)
            if (map.size() != size_t(record.m_nMeshVertices))
                std::abort();
    }
    fuzzapp::settle();
    return 0;
}
