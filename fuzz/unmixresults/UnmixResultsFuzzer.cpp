// libFuzzer entry for the unmixing result documents: an engine of a sequence identifier loads the
// text as the palette's Load hands it over, in both document versions. No sequence of that name is
// open, so a selection of images cannot be matched and nothing is shown: the reading alone of
// every block (spectra, masks, matrices, ROI data, image controls) is exercised.
#include "common_app.h"

#include "engine/CHXSSpumVyre.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static CHXSSpumVyre* engine = new CHXSSpumVyre(QStringLiteral("FUZZ_SEQ"));
    const QString text = QString::fromUtf8(fuzzinput::bytes(data, size));
    engine->loadResults(text);
    fuzzapp::settle();
    return 0;
}
