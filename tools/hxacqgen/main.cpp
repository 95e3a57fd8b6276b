// hxacqgen writes a sample acquisition folder (or a sequence of them) that Helvix opens with
// File > Open: a "ClickInfo.txt" record, a grey photograph and a luminescent image.
//
//   hxacqgen <parent folder> [click number] [--size N] [--fluorescent] [--saturated]
//   hxacqgen <parent folder> --sequence <name> <count>
//   hxacqgen <parent folder> --spectral <name> [--channels 20] [--components 3] [--size N]
//            [--noise <seed>] [--truth <folder>] [--temporal] [--excitations N] [--spots N]
//
// It prints the path of the record to open.

#include "HXAcquisitionGenerator.h"
#include "HXSpectralGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

namespace {

// The --spectral mode: a sample spectral-unmixing sequence with a known mixing.
int runSpectral(const QString& strParent, const QStringList& lstArgs)
{
    hxacqgen::SpectralSpec oSpec;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString& strArg = lstArgs.at(i);
        const bool bValue = i + 1 < lstArgs.size();
        if (strArg == QLatin1String("--spectral") && bValue)
            oSpec.strName = lstArgs.at(++i);
        else if (strArg == QLatin1String("--channels") && bValue)
            oSpec.nChannels = lstArgs.at(++i).toInt();
        else if (strArg == QLatin1String("--components") && bValue)
            oSpec.nComponents = lstArgs.at(++i).toInt();
        else if (strArg == QLatin1String("--size") && bValue)
            oSpec.nSize = lstArgs.at(++i).toInt();
        else if (strArg == QLatin1String("--noise") && bValue) {
            oSpec.bNoise = true;
            oSpec.nSeed = lstArgs.at(++i).toUInt();
        } else if (strArg == QLatin1String("--truth") && bValue)
            oSpec.strTruthFolder = lstArgs.at(++i);
        else if (strArg == QLatin1String("--excitations") && bValue)
            oSpec.nExcitations = lstArgs.at(++i).toInt();
        else if (strArg == QLatin1String("--spots") && bValue)
            oSpec.nSpots = lstArgs.at(++i).toInt();
        else if (strArg == QLatin1String("--temporal"))
            oSpec.bTemporal = true;
    }
    if (oSpec.nSize < 8 || oSpec.nSize > 4096 || oSpec.nChannels < 2 || oSpec.nChannels > 100
        || oSpec.nComponents < 2 || oSpec.nComponents > 3 || oSpec.nExcitations < 1 || oSpec.nExcitations > 4
        || oSpec.nSpots < 0 || oSpec.nSpots > 8 || oSpec.strName.isEmpty() || oSpec.strName.contains(QLatin1Char('/'))) {
        std::fprintf(stderr, "hxacqgen: --spectral needs a name, 2 to 100 channels, 2 or 3 components, a size of 8 to 4096\n");
        return 2;
    }
    const QString strFolder = hxacqgen::writeSpectralSequence(strParent, oSpec);
    if (strFolder.isEmpty()) {
        std::fprintf(stderr, "hxacqgen: cannot write into %s\n", qPrintable(strParent));
        return 1;
    }
    std::printf("%s\n", qPrintable(strFolder + QStringLiteral("/SequenceInfo.txt")));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList lstArgs = app.arguments();
    lstArgs.removeFirst();
    if (lstArgs.isEmpty()) {
        std::fprintf(stderr, "usage: hxacqgen <parent folder> [click number] [--size N] [--fluorescent] [--saturated]\n"
                             "       hxacqgen <parent folder> --sequence <name> <count>\n"
                             "       hxacqgen <parent folder> --spectral <name> [--channels 20] [--components 3] [--size N]\n"
                             "                [--noise <seed>] [--truth <folder>] [--temporal] [--excitations N] [--spots N]\n");
        return 2;
    }
    const QString strParent = lstArgs.takeFirst();
    if (lstArgs.contains(QStringLiteral("--spectral")))
        return runSpectral(strParent, lstArgs);
    hxacqgen::AcquisitionSpec oSpec;
    QString strSequence;
    int nCount = 0;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString& strArg = lstArgs.at(i);
        if (strArg == QLatin1String("--size") && i + 1 < lstArgs.size())
            oSpec.nSize = lstArgs.at(++i).toInt();
        else if (strArg == QLatin1String("--fluorescent"))
            oSpec.bFluorescent = true;
        else if (strArg == QLatin1String("--saturated"))
            oSpec.bSaturated = true;
        else if (strArg == QLatin1String("--sequence") && i + 2 < lstArgs.size()) {
            strSequence = lstArgs.at(++i);
            nCount = lstArgs.at(++i).toInt();
        } else
            oSpec.strClickNumber = strArg;
    }
    if (oSpec.nSize < 8 || oSpec.nSize > 8192) {
        std::fprintf(stderr, "hxacqgen: the size must lie between 8 and 8192\n");
        return 2;
    }
    QString strRecord;
    if (!strSequence.isEmpty()) {
        QList<hxacqgen::AcquisitionSpec> lstSpecs;
        for (int i = 0; i < nCount; ++i) {
            hxacqgen::AcquisitionSpec oMember = oSpec;
            oMember.strClickNumber = QStringLiteral("%1_%2").arg(oSpec.strClickNumber).arg(i + 1);
            lstSpecs << oMember;
        }
        const QString strFolder = hxacqgen::writeSequence(strParent, strSequence, lstSpecs);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/SequenceInfo.txt");
    } else {
        const QString strFolder = hxacqgen::writeAcquisition(strParent, oSpec);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/ClickInfo.txt");
    }
    if (strRecord.isEmpty()) {
        std::fprintf(stderr, "hxacqgen: cannot write into %s\n", qPrintable(strParent));
        return 1;
    }
    std::printf("%s\n", qPrintable(strRecord));
    return 0;
}
