// hxacqgen writes a sample acquisition folder (or a sequence of them) that Helvix opens with
// File > Open: a "ClickInfo.txt" record, a grey photograph and a luminescent image.
//
//   hxacqgen <parent folder> [click number] [--size N] [--fluorescent] [--saturated]
//   hxacqgen <parent folder> --sequence <name> <count>
//
// It prints the path of the record to open.

#include "HXAcquisitionGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList lstArgs = app.arguments();
    lstArgs.removeFirst();
    if (lstArgs.isEmpty()) {
        std::fprintf(stderr, "usage: hxacqgen <parent folder> [click number] [--size N] [--fluorescent] [--saturated]\n"
                             "       hxacqgen <parent folder> --sequence <name> <count>\n");
        return 2;
    }
    const QString strParent = lstArgs.takeFirst();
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
