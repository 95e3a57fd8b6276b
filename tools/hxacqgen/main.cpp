// hxacqgen writes sample acquisitions that Helvix opens with File > Open and lists in File > Browse:
// an acquisition folder, a sequence of them, a multi-view sequence or a kinetic acquisition. It
// prints the path of the record to open. Run "hxacqgen --help" for the usage.

#include "HXAcquisitionGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

namespace {

const char kUsage[] =
    "usage: hxacqgen <parent folder> [click number] [options]\n"
    "\n"
    "Writes a sample acquisition into <parent folder>/<click number>/ and prints the record to open\n"
    "with File > Open (the folder also shows in File > Browse).\n"
    "\n"
    "options:\n"
    "  --size N                 width and height of the images, 8 to 8192 (64)\n"
    "  --fluorescent            a fluorescent acquisition (counts, radiance, radiant efficiency)\n"
    "  --saturated              the luminescent spot reaches the camera's saturation level\n"
    "  --sequence <name> <n>    a sequence of n acquisitions in <parent folder>/<name>/\n"
    "  --multiview <name> <n>   a multi-view sequence of n views (2 to 36) around one subject\n"
    "  --kinetic <n>            a kinetic acquisition of n frames (1 to 1000), one DICOM file\n"
    "  -h, --help               this text\n";

int usageError(const char* pszMessage)
{
    std::fprintf(stderr, "hxacqgen: %s\n\n%s", pszMessage, kUsage);
    return 2;
}

/// Reads a whole number from \a strText into \a nValue; false when it is none or out of range.
bool readNumber(const QString& strText, int nMin, int nMax, int& nValue)
{
    bool bOk = false;
    nValue = strText.toInt(&bOk);
    return bOk && nValue >= nMin && nValue <= nMax;
}

enum class Mode { Acquisition, Sequence, MultiView, Kinetic };

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList lstArgs = app.arguments();
    lstArgs.removeFirst();
    if (lstArgs.contains(QStringLiteral("--help")) || lstArgs.contains(QStringLiteral("-h"))) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (lstArgs.isEmpty())
        return usageError("no parent folder given");
    const QString strParent = lstArgs.takeFirst();
    if (strParent.startsWith(QLatin1Char('-')))
        return usageError("the parent folder must come first (a name that starts with \"-\" is taken for an option)");

    hxacqgen::AcquisitionSpec oSpec;
    Mode eMode = Mode::Acquisition;
    QString strName;
    int nCount = 0;
    bool bClickGiven = false;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString& strArg = lstArgs.at(i);
        const bool bHasValue = i + 1 < lstArgs.size();
        const bool bHasTwo = i + 2 < lstArgs.size();
        if (strArg == QLatin1String("--size")) {
            if (!bHasValue || !readNumber(lstArgs.at(++i), 8, 8192, oSpec.nSize))
                return usageError("--size needs a number between 8 and 8192");
        } else if (strArg == QLatin1String("--fluorescent")) {
            oSpec.bFluorescent = true;
        } else if (strArg == QLatin1String("--saturated")) {
            oSpec.bSaturated = true;
        } else if (strArg == QLatin1String("--sequence") || strArg == QLatin1String("--multiview")) {
            const bool bMultiView = strArg == QLatin1String("--multiview");
            if (eMode != Mode::Acquisition)
                return usageError("choose one of --sequence, --multiview and --kinetic");
            if (!bHasTwo)
                return usageError(bMultiView ? "--multiview needs a name and a number of views"
                                             : "--sequence needs a name and a number of acquisitions");
            strName = lstArgs.at(++i);
            if (strName.isEmpty() || strName.startsWith(QLatin1Char('-')) || strName.contains(QLatin1Char('/')))
                return usageError("the sequence name must not be empty, start with \"-\" or hold \"/\"");
            if (!readNumber(lstArgs.at(++i), bMultiView ? 2 : 1, bMultiView ? 36 : 1000, nCount))
                return usageError(bMultiView ? "a multi-view sequence has 2 to 36 views"
                                             : "a sequence has 1 to 1000 acquisitions");
            eMode = bMultiView ? Mode::MultiView : Mode::Sequence;
        } else if (strArg == QLatin1String("--kinetic")) {
            if (eMode != Mode::Acquisition)
                return usageError("choose one of --sequence, --multiview and --kinetic");
            if (!bHasValue || !readNumber(lstArgs.at(++i), 1, 1000, nCount))
                return usageError("--kinetic needs a number of frames between 1 and 1000");
            eMode = Mode::Kinetic;
        } else if (strArg.startsWith(QLatin1Char('-'))) {
            return usageError(qPrintable(QStringLiteral("unknown option %1").arg(strArg)));
        } else if (!bClickGiven && !strArg.contains(QLatin1Char('/'))) {
            oSpec.strClickNumber = strArg;
            bClickGiven = true;
        } else {
            return usageError(qPrintable(QStringLiteral("unexpected argument %1").arg(strArg)));
        }
    }
    if (eMode == Mode::Kinetic && oSpec.bFluorescent)
        return usageError("a kinetic acquisition is luminescent");

    QString strRecord;
    switch (eMode) {
    case Mode::Sequence: {
        QList<hxacqgen::AcquisitionSpec> lstSpecs;
        for (int i = 0; i < nCount; ++i) {
            hxacqgen::AcquisitionSpec oMember = oSpec;
            oMember.strClickNumber = QStringLiteral("%1_%2").arg(oSpec.strClickNumber).arg(i + 1);
            lstSpecs << oMember;
        }
        const QString strFolder = hxacqgen::writeSequence(strParent, strName, lstSpecs);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/SequenceInfo.txt");
        break;
    }
    case Mode::MultiView: {
        const QString strFolder = hxacqgen::writeMultiViewSequence(strParent, strName, oSpec, nCount);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/SequenceInfo.txt");
        break;
    }
    case Mode::Kinetic:
        strRecord = hxacqgen::writeKineticAcquisition(strParent, oSpec, nCount);
        break;
    case Mode::Acquisition: {
        const QString strFolder = hxacqgen::writeAcquisition(strParent, oSpec);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/ClickInfo.txt");
        break;
    }
    }
    if (strRecord.isEmpty()) {
        std::fprintf(stderr, "hxacqgen: cannot write into %s\n", qPrintable(strParent));
        return 1;
    }
    std::printf("%s\n", qPrintable(strRecord));
    return 0;
}
