// libFuzzer entry for analysis-result XML files: the container's path and walking lookups, the
// tomography input parameters and registration matrices, the volume of the first file layout,
// and every result block that the analysis palettes share (surface mesh, source volume and
// meshes, mask, well-plate figures, version) read into a record of each tomography kind.
#include "common_app.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DVolume.h"

#include <memory>
#include <vector>

namespace {

/// The container's own lookups, the way the palettes and solvers call them.
void lookups(AnalysisResultXMLWrapper& file)
{
    (void)file.getVersion();
    QString text;
    int whole = 0;
    float single = 0.0f;
    double number = 0.0;
    file.Read1stTagKeyValues(QStringLiteral("HX3.0.Analysis.Version"), QStringLiteral("Version"), text);
    file.Read1stTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("Count"), whole);
    file.Read1stTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("Count"), single);
    file.Read1stTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("Count"), number);
    QStringList names{QStringLiteral("Total.Vertices"), QStringLiteral("Total.WaveLengths")};
    QStringList values;
    file.Read2ndTagKeyValues(QStringLiteral("HX3.0.BTOM.Data"), QStringLiteral("HX3.0.BTOM.Measured.Photon.Density.Data"),
                             names, values);
    std::vector<int> ints(2);
    file.Read2ndTagKeyValues(QStringLiteral("HX3.0.QTOM.Data"), QStringLiteral("HX3.0.QTOM.Measured.Photon.Density.Data"),
                             names, ints);
    for (int i = 0; i < 3; ++i)
        file.Read3rdTagKeyValues(QStringLiteral("HX3.0.BTOM.Data"), QStringLiteral("HX3.0.BTOM.Wavelengths"),
                                 QStringLiteral("HX3.0.BTOM.Wavelength.Name"), QStringLiteral("Wavelength"), text, i);
    // A walk over the first elements below the current one.
    QString name, attribute;
    for (int step = 0; step < 8; ++step)
        if (!file.ReadCurrentName_Properity(step == 0 ? 0 : 1, name, attribute, text))
            break;
    unsigned int count = 0;
    if (file.getVertexCount(&count)) {
        double x = 0, y = 0, z = 0;
        for (unsigned int v = 0; v < count && v < 64; ++v)
            if (!file.getvertexValues(&x, &y, &z, v == 0 ? 0 : 1))
                break;
    }
    if (file.getTriangleCount(&count)) {
        int a = 0, b = 0, c = 0;
        for (unsigned int t = 0; t < count && t < 64; ++t)
            if (!file.getTriangleVertices(&a, &b, &c, t == 0 ? 0 : 1))
                break;
    }
    for (const char* type : {"BTOM", "QTOM"}) {
        ParamsTabData params;
        file.getAnalysisParamsData(QLatin1String(type), &params);
        GAParamsTabData gaParams;
        file.getAnalysisParamsTabData(QLatin1String(type), &gaParams);
        QMap<int, _SFMatrix> matrices;
        file.getRegistrationMatrices(QStringLiteral("HX3.0.%1.Data").arg(QLatin1String(type)), &matrices);
        C3DVolume volume{QString()};
        volume.loadFromXML(&file, QLatin1String(type));
    }
}

/// The palettes' shared blocks, read into a fresh record of \a type.
void blocks(CHXSBasePalette& palette, AnalysisResultXMLWrapper& file, SAnalysisBase& record, const char* type)
{
    QString kind = QLatin1String(type);
    palette.readMesh(file, &record);
    palette.readVolumeData(file, &record, kind);
    palette.readSourceMeshes(file, &record, kind);
    palette.readMask(file, &record);
    palette.readWellPlateQuantification(file, &record);
    QString version;
    palette.readVersionInformation(file, version);
    (void)CHXSBasePalette::versionRowText(version);
    palette.ReadRegisteredSurface(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static CHXSBasePalette* palette = new CHXSBasePalette(nullptr, "fuzz", false, Qt::WindowFlags());
    const QString path = fuzzinput::write(data, size, QStringLiteral("result.xml"));
    AnalysisResultXMLWrapper file;
    if (!file.loadXMLFile(path))
        return 0;
    lookups(file);
    {
        SGABTOMAnalysis record;
        blocks(*palette, file, record, "BTOM");
    }
    {
        SGAQTOMAnalysis record;
        blocks(*palette, file, record, "QTOM");
    }
    fuzzapp::settle();
    return 0;
}
