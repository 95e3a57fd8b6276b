// libFuzzer entry for the luminescence tomography palette's result files: the palette, with its
// NNLS solver loaded and four wavelengths listed as a sequence lists them, reads the file as its
// Load does (every block of both file layouts); with no sequence open the read result is not
// shown, so the reading alone is exercised.
#include "common_app.h"

#include "palette/CHXSSLABTOMPalette.h"

#include <QTreeWidgetItem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static CHXSSLABTOMPalette* palette = [] {
        auto* made = new CHXSSLABTOMPalette(nullptr, "", false, Qt::WindowFlags());
        made->loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
        made->UpdateReconMethod(QStringLiteral("NNLS"));
        for (const char* wavelength : {"600", "620", "640", "660"})
            new QTreeWidgetItem(made->m_pSeqWavelengthsLV, QStringList{QLatin1String(wavelength)});
        return made;
    }();
    const QString path = fuzzinput::write(data, size, QStringLiteral("result.xml"));
    palette->loadBTOMAnalysisDataFromXML(path);
    palette->cleanupStatusHint();
    fuzzapp::settle();
    return 0;
}
