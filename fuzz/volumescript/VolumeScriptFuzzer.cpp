// libFuzzer entry for volume-operation scripts: the input is a script file of the script folder,
// loaded by name, given the CT surface's threshold as the palette gives it, and run on a small
// handed-over volume, once whole and once inside a crop box (the result pasted back).
#include "common_app.h"

#include "hxmeshvolume/script/ScriptManagerKernel.h"

#include <QDir>

namespace {

/// A 16 x 12 x 8 volume: a bright block in a dimmer one, with a cavity, on a dark ground.
VTNT::volume<unsigned char> sampleVolume()
{
    VTNT::volume<unsigned char> v(16, 12, 8);
    for (uint64_t z = 0; z < v.nz; ++z)
        for (uint64_t y = 0; y < v.ny; ++y)
            for (uint64_t x = 0; x < v.nx; ++x) {
                const bool inner = x >= 4 && x < 12 && y >= 3 && y < 9 && z >= 2 && z < 6;
                const bool cavity = x == 7 && y == 6 && z == 3;
                v.at(x, y, z) = static_cast<unsigned char>(cavity ? 0 : inner ? 180 + x : 20 + (x * y + z) % 30);
            }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static const VTNT::volume<unsigned char> volume = sampleVolume();
    const QString folder = ScriptManagerKernel::scriptFolder();
    QDir().mkpath(folder);
    fuzzinput::writeFile(folder + QStringLiteral("/fuzz.srt"), fuzzinput::bytes(data, size));
    const double voxelSize[3] = {0.1, 0.1, 0.2};
    const long box[6] = {4, 12, 0, 12, 0, 8};
    for (bool crop : {false, true}) {
        ScriptManagerKernel kernel(nullptr);
        if (!kernel.loadScriptFile(QStringLiteral("fuzz.srt")) || kernel.script().size() > 16)
            return 0;
        QHash<QString, QString> parameters;
        parameters.insert(QStringLiteral("threshold"), QStringLiteral("60"));
        kernel.setManualParameters(parameters);
        kernel.m_bCropToBox = crop;
        kernel.setSourceVolume(volume, voxelSize, crop ? box : nullptr);
        kernel.run();
    }
    fuzzapp::settle();
    return 0;
}
