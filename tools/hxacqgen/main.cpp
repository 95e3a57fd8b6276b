// hxacqgen writes sample acquisitions that Helvix opens with File > Open and lists in File > Browse:
// an acquisition folder, a sequence of them, a multi-view sequence, a kinetic acquisition, a
// 3D-scene sequence or a spectral-unmixing sequence. It prints the path of the record to open. Run "hxacqgen --help" for
// the usage.

#include "HXAcquisitionGenerator.h"
#include "HXDataLibrary.h"
#include "HXFluoTomoGenerator.h"
#include "HXCTSeriesGenerator.h"
#include "HXSpectralGenerator.h"
#include "HXStructuredLightGenerator.h"
#include "HXTomographyGenerator.h"

#include "hxformats/util/PLPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <clocale>
#include <cstdio>

namespace {

// Printed to stdout for --help and to stderr after a usage error, both times through "%s", so a
// percent sign in it needs no escaping. The ranges and defaults quoted here are repeated by hand
// from the checks and specs, so a changed limit has to be changed in both places.
const char kUsage[] =
    "usage: hxacqgen <parent folder> [click number] [options]\n"
    "\n"
    "Writes a sample acquisition into <parent folder>/<click number>/ and prints the record to open\n"
    "with File > Open (the folder also shows in File > Browse).\n"
    "\n"
    "options:\n"
    "  --size N                 width and height of the images, 8 to 8192 (64)\n"
    "  --fluorescent            a fluorescent acquisition (counts, radiance, radiant efficiency)\n"
    "  --structured-light       with the structure and reference images that take a 3D surface\n"
    "  --saturated              the luminescent spot reaches the camera's saturation level\n"
    "  --plate N                a well-plate image of the plate type with N columns (4, 6, 8 or\n"
    "                           12: \"4 x 6\", \"6 x 4\", \"8 x 12\", \"12 x 8\"), one well where each\n"
    "                           cell of that type's grid falls, the wells of column k k times as\n"
    "                           bright as those of column 1: a dilution series along the columns\n"
    "  --sequence <name> <n>    a sequence of n acquisitions in <parent folder>/<name>/\n"
    "  --multiview <name> <n>   a multi-view sequence of n views (2 to 36) around one subject\n"
    "  --kinetic <n>            a kinetic acquisition of n frames (1 to 1000), one DICOM file\n"
    "  --filters <nm,nm,...>    with --sequence: member i is taken through the i-th emission filter\n"
    "                           (400 to 999 nm, with its 20 nm passband in the camera record) of a\n"
    "                           firefly source 2 mm deep in mouse tissue (the data library's muscle\n"
    "                           table) with a total flux of 5e12 photons/s, for the Planar Spectral\n"
    "                           Imaging palette (Advanced Option); the tissue table must list each\n"
    "                           wavelength (500 to 850 nm, 10 nm steps)\n"
    "  --scene3d <name>         an empty 3D-scene sequence in <parent folder>/<name>/, into which\n"
    "                           File > Import > 3D Surface loads a surface\n"
    "  --spectral <name>        a spectral-unmixing sequence with a known mixing; with it:\n"
    "      [--channels 20] [--components 3] [--size N] [--noise <seed>] [--truth <folder>]\n"
    "      [--temporal] [--excitations N] [--spots N]; the truth's spectrum library\n"
    "      <name>-truth.csv also goes into the program data's database/Spum folder, where the\n"
    "      unmixing palette's Load Spectrum Library window lists it\n"
    "  --structuredlight <name> a single-view structured-light sequence of a known dome in\n"
    "                           <parent folder>/<name>/, for the Surface Topography palette\n"
    "  --fluorescence-tomography <name> [--views 1|3]  a transillumination fluorescence sequence of\n"
    "                           a slab with one fluorophore, 3 x 3 spots, and its surface.xmh (3:\n"
    "                           with the side views of two mirrors, 128-pixel pictures over 21 cm\n"
    "                           and registration matrices in surface.xmh)\n"
    "  --ctseries <name>        a CT series of DICOM slices in <parent folder>/<name>/, for\n"
    "      File > Browse 3D Volumetric data...; with it: [--slices 60] [--size 128] (the subject's\n"
    "      height and width in voxels), [--orientation axial|sagittal|coronal] (the plane of the\n"
    "      pictures), [--patient-position HFS] (FFS: feet first), [--shuffled] (files named out of\n"
    "      position order), [--multiframe] (one multi-frame file <name>/CT.dcm with per-frame\n"
    "      positions instead) or [--tiff] (the same pictures as 16-bit TIFF files)\n"
    "  --rawvolume <name>       the CT series' subject as the raw voxel file <name>/<name>.raw with\n"
    "                           its text header, for File > Browse 3D Volumetric data...;\n"
    "                           [--slices] [--size] as above\n"
    "  --ctsequence <name>      a CT sequence in <parent folder>/<name>/ whose volume (one\n"
    "                           multi-frame file in \"CT Data\") loads when it opens, for the\n"
    "                           Surface Topography palette's CT page; [--slices 60] [--size 64]\n"
    "  --tomography <name>      a luminescence tomography sequence: a structured-light click, one\n"
    "      luminescent click per filter (600/620/640/660 nm) of a point source of 1e9 photons/s at\n"
    "      (0, 0, 15) mm, 5 mm inside a slab of Mouse Tissue, drawn with the Firefly spectrum (the\n"
    "      palette's defaults), and its surface.xmh; with it: [--size 120] [--views 1|3] (3: with\n"
    "      the side views of two mirrors 37 mm out, 480-pixel pictures over 21 cm and registration\n"
    "      matrices in surface.xmh)\n"
    "  -h, --help               this text\n";

// Returns 2 so that callers can write "return usageError(...)" and pass the code on to main's
// caller; a failure to write gives 1 instead. The message may come from qPrintable on a temporary
// string: that temporary lives until the end of the calling statement, and the text is printed
// before then.
int usageError(const char* pszMessage)
{
    std::fprintf(stderr, "hxacqgen: %s\n\n%s", pszMessage, kUsage);
    return 2;
}

/// Reads a whole number from \a strText into \a nValue; false when it is none or out of range.
bool readNumber(const QString& strText, int nMin, int nMax, int& nValue)
{
    // nValue is overwritten even when the check fails: "12x" leaves 0 in it, and an out-of-range
    // number stays as read. Callers pass fields of their spec directly, so they must give up on
    // false and not go on with the old default.
    bool bOk = false;
    nValue = strText.toInt(&bOk);
    return bOk && nValue >= nMin && nValue <= nMax;
}

// The --structuredlight mode: a single-view structured-light sequence of a known dome.
int runStructuredLight(const QString& strParent, const QStringList& lstArgs)
{
    // main calls this only when the option is present, so nAt is not negative. The option as the
    // last argument gives an empty name, which the check below refuses.
    const int nAt = lstArgs.indexOf(QStringLiteral("--structuredlight"));
    const QString strName = nAt + 1 < lstArgs.size() ? lstArgs.at(nAt + 1) : QString();
    // A leading "-" means that another option follows where the name should be, as in
    // "--structuredlight --size". A "/" would make the name a path instead of one folder below the
    // parent.
    if (strName.isEmpty() || strName.startsWith(QLatin1Char('-')) || strName.contains(QLatin1Char('/')))
        return usageError("--structuredlight needs a sequence name without \"/\"");
    // Nothing but the name is read from the arguments in this mode; the dome is written with the
    // spec's defaults.
    const QString strFolder = hxacqgen::writeStructuredLightSequence(strParent, strName, hxacqgen::StructuredLightSpec());
    if (strFolder.isEmpty()) {
        std::fprintf(stderr, "hxacqgen: cannot write into %s\n", qPrintable(strParent));
        return 1;
    }
    std::printf("%s\n", qPrintable(strFolder + QStringLiteral("/SequenceInfo.txt")));
    return 0;
}

// The --tomography mode: a luminescence tomography sequence with its surface.
int runTomography(const QString& strParent, const QStringList& lstArgs)
{
    // Arguments are applied to this spec one after another, in the order of the command line. An
    // option that lacks its value fails the bValue test in its branch and ends in the last one,
    // reported as unexpected.
    hxacqgen::TomographySpec oSpec;
    QString strName;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString& strArg = lstArgs.at(i);
        const bool bValue = i + 1 < lstArgs.size();
        int nViews = 1;
        if (strArg == QLatin1String("--tomography") && bValue)
            strName = lstArgs.at(++i);
        else if (strArg == QLatin1String("--size") && bValue) {
            if (!readNumber(lstArgs.at(++i), 16, 512, oSpec.nSize))
                return usageError("--size of a tomography sequence is 16 to 512");
        } else if (strArg == QLatin1String("--views") && bValue) {
            // readNumber can only check a range, and 1 to 3 lets 2 through, so that is refused on
            // its own.
            if (!readNumber(lstArgs.at(++i), 1, 3, nViews) || nViews == 2)
                return usageError("--views of a tomography sequence is 1 or 3");
            // withSideViews takes the spec as filled so far and returns it changed for three
            // views; a value of 1 leaves the spec as it is.
            if (nViews == 3)
                oSpec = hxacqgen::withSideViews(oSpec);
        } else
            return usageError(qPrintable(QStringLiteral("unexpected argument %1").arg(strArg)));
    }
    if (strName.isEmpty() || strName.startsWith(QLatin1Char('-')) || strName.contains(QLatin1Char('/')))
        return usageError("--tomography needs a sequence name without \"/\"");
    // Drawn from the name, and therefore set only once the loop has found it and the check has
    // accepted it. Two sequences with different names can then be open together without sharing a
    // prefix by default.
    oSpec.strClickPrefix = hxacqgen::sequenceClickPrefix(QStringLiteral("TOM"), strName);
    // The tissue optics and the source spectrum come from the optical data library: the user's,
    // or on a machine where Helvix never ran the one the build made.
    const hxacqgen::BuildDataLibrary oLibrary(QCoreApplication::applicationDirPath());
    // oLibrary is not mentioned again, but it has to be a named object declared before this call:
    // it then lives until the function returns, covering both the writing and the search for a
    // cause below. An unnamed temporary would be gone before the first table is read.
    const QString strFolder = hxacqgen::writeTomographySequence(strParent, strName, oSpec);
    if (strFolder.isEmpty()) {
        // The writer reports failure only as an empty folder name, so the cause is looked up
        // afterwards. A problem with the tissue or spectrum data is printed as such; without one
        // the message points to the parent folder.
        const QString strProblem = hxacqgen::opticalDataProblem(oSpec.strTissue, oSpec.strSpectrum);
        if (!strProblem.isEmpty())
            std::fprintf(stderr, "hxacqgen: the tomography sequence cannot be written: %s\n", qPrintable(strProblem));
        else
            std::fprintf(stderr, "hxacqgen: the tomography sequence could not be written into %s\n", qPrintable(strParent));
        return 1;
    }
    std::printf("%s\n", qPrintable(strFolder + QStringLiteral("/SequenceInfo.txt")));
    return 0;
}

// The modes that main's own option loop handles; the others have a run function and are sent there
// before that loop starts. Acquisition is the default and also means "no mode chosen yet", which
// is how a second mode option is detected.
enum class Mode { Acquisition, Sequence, MultiView, Kinetic, Scene3D };

// The --ctseries mode: a sample CT series, one DICOM file per slice.
int runCTSeries(const QString& strParent, const QStringList& lstArgs)
{
    // One parser serves three options: --ctseries, --rawvolume and --ctsequence differ in the flag
    // they set and in the writer chosen after the loop. The flags are tested there in a fixed
    // order, raw volume, sequence, multi-frame file, separate files, and the first that applies
    // decides the output.
    hxacqgen::CTSeriesSpec oSpec;
    QString strName;
    bool bSequence = false, bRaw = false, bSize = false, bMultiFrame = false, bTiff = false;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString& strArg = lstArgs.at(i);
        const bool bValue = i + 1 < lstArgs.size();
        // Tested apart from the branches below so that a missing name gets a message of its own
        // rather than "unexpected argument".
        const bool bNamed = strArg == QLatin1String("--ctseries") || strArg == QLatin1String("--rawvolume") ||
                            strArg == QLatin1String("--ctsequence");
        if (bNamed && !bValue)
            return usageError(qPrintable(QStringLiteral("%1 needs a name").arg(strArg)));
        if (strArg == QLatin1String("--ctseries") && bValue)
            strName = lstArgs.at(++i);
        else if (strArg == QLatin1String("--rawvolume") && bValue) {
            strName = lstArgs.at(++i);
            bRaw = true;
        }
        else if (strArg == QLatin1String("--ctsequence") && bValue) {
            strName = lstArgs.at(++i);
            bSequence = true;
        }
        else if (strArg == QLatin1String("--slices") && bValue) {
            if (!readNumber(lstArgs.at(++i), 1, 1000, oSpec.nSlices))
                return usageError("--slices needs a number between 1 and 1000");
        } else if (strArg == QLatin1String("--size") && bValue) {
            if (!readNumber(lstArgs.at(++i), 8, 1024, oSpec.nSize))
                return usageError("--size of a CT series is 8 to 1024");
            // Remembers that the size came from the user. The CT sequence has a default of its
            // own, and comparing nSize with the series' default could not tell an explicit --size
            // 128 from none.
            bSize = true;
        } else if (strArg == QLatin1String("--orientation") && bValue) {
            const QString strWord = lstArgs.at(++i);
            if (strWord == QLatin1String("axial"))
                oSpec.eOrientation = hxacqgen::CTOrientation::Axial;
            else if (strWord == QLatin1String("sagittal"))
                oSpec.eOrientation = hxacqgen::CTOrientation::Sagittal;
            else if (strWord == QLatin1String("coronal"))
                oSpec.eOrientation = hxacqgen::CTOrientation::Coronal;
            else
                return usageError("--orientation is axial, sagittal or coronal");
        } else if (strArg == QLatin1String("--patient-position") && bValue) {
            oSpec.strPatientPosition = lstArgs.at(++i);
            // The pattern finds any character outside A to Z, so "HFS" passes while "hfs" and
            // "HF-S" are refused. Sixteen characters is the limit of a DICOM code string.
            if (oSpec.strPatientPosition.isEmpty() || oSpec.strPatientPosition.size() > 16 ||
                oSpec.strPatientPosition.contains(QRegularExpression(QStringLiteral("[^A-Z]"))))
                return usageError("--patient-position is a code of capital letters such as HFS or FFS");
        } else if (strArg == QLatin1String("--shuffled")) {
            oSpec.bShuffled = true;
        } else if (strArg == QLatin1String("--multiframe")) {
            bMultiFrame = true;
        } else if (strArg == QLatin1String("--tiff")) {
            bTiff = true;
        } else
            return usageError(qPrintable(QStringLiteral("unexpected argument %1").arg(strArg)));
    }
    // Names the option in the error below as the user typed it, since the three share the same
    // check of the name.
    const char* pszOption = bRaw ? "--rawvolume" : (bSequence ? "--ctsequence" : "--ctseries");
    if (strName.isEmpty() || strName.startsWith(QLatin1Char('-')) || strName.contains(QLatin1Char('/')))
        return usageError(qPrintable(QStringLiteral("%1 needs a name that does not start with \"-\" or hold \"/\"")
                                         .arg(QLatin1String(pszOption))));
    const QString strFolder = QDir(strParent).absoluteFilePath(strName);
    // A folder that exists is refused whatever it holds, so the files of this run are not mixed
    // with those of an earlier one. Repeating a command therefore needs a new name or the old
    // folder removed.
    if (QFileInfo::exists(strFolder))
        return usageError(qPrintable(QStringLiteral("the folder %1 exists already").arg(strFolder)));
    if (bRaw) {
        const QString strFile = strFolder + QLatin1Char('/') + strName + QStringLiteral(".raw");
        if (!hxacqgen::writeRawVolume(strFile, oSpec)) {
            std::fprintf(stderr, "hxacqgen: the raw volume could not be written\n");
            return 1;
        }
        // encodeName gives the bytes that the file system uses for the name, and
        // toNativeSeparators the platform's own separators, so the printed path can be handed to
        // other programs as it is.
        std::printf("%s\n", QFile::encodeName(QDir::toNativeSeparators(strFile)).constData());
        return 0;
    }
    if (bSequence) {
        // The sequence's subject has no carrier to hold: a smaller field serves.
        if (!bSize)
            oSpec.nSize = 64;
        // The option parser accepts a single slice, which the plain series may have, but a
        // sequence is written only from two on. The test stands before the call, so with one slice
        // the writer is not started and the run ends with code 1.
        if (oSpec.nSlices < 2 || hxacqgen::writeCTSequence(QDir(strParent).absolutePath(), strName, oSpec).isEmpty()) {
            std::fprintf(stderr, "hxacqgen: the CT sequence could not be written\n");
            return 1;
        }
        std::printf("%s\n", QFile::encodeName(QDir::toNativeSeparators(strFolder + QStringLiteral("/SequenceInfo.txt"))).constData());
        return 0;
    }
    // The expected number of pictures is asked for and not taken from nSlices: that is the
    // subject's height in voxels, while --orientation may put the pictures in another plane.
    const int nPictures = hxacqgen::ctPictures(oSpec).nPictures;
    if (bMultiFrame) {
        const QString strFile = strFolder + QStringLiteral("/CT.dcm");
        // As for the sequence, at least two slices are needed; the short circuit keeps the writer
        // from running with fewer.
        if (oSpec.nSlices < 2 || !hxacqgen::writeCTMultiFrame(strFile, oSpec)) {
            std::fprintf(stderr, "hxacqgen: the multi-frame CT file could not be written\n");
            return 1;
        }
        std::printf("%s\n", QFile::encodeName(QDir::toNativeSeparators(strFile)).constData());
        return 0;
    }
    // Both writers return how many pictures they wrote, so a run that stops partway counts as a
    // failure too. Only the chosen one is called, and the folder path is printed only when its
    // count equals nPictures.
    if (bTiff ? hxacqgen::writeCTTiffStack(strFolder, oSpec) != nPictures
              : hxacqgen::writeCTSeries(strFolder, oSpec) != nPictures) {
        std::fprintf(stderr, "hxacqgen: the CT series could not be written\n");
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(QDir::toNativeSeparators(strFolder)).constData());
    return 0;
}

// The --spectral mode: a sample spectral-unmixing sequence with a known mixing.
int runSpectral(const QString& strParent, const QStringList& lstArgs)
{
    // Numbers are read here without a check and judged together after the loop. toInt gives 0 for
    // text that is no number, and 0 lies outside the ranges for size, channels, components and
    // excitations, so such a typing error is refused there. Unlike the CT parser, this one passes
    // over arguments it does not know.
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
            // The seed is what switches the noise on: --noise has no form without a value.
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
    // Checks the defaults as well as the given values, since it looks at the finished spec. No
    // name leads to the usage error here as well, because "--spectral" as the last argument
    // matches no branch.
    if (oSpec.nSize < 8 || oSpec.nSize > 4096 || oSpec.nChannels < 2 || oSpec.nChannels > 100
        || oSpec.nComponents < 2 || oSpec.nComponents > 3 || oSpec.nExcitations < 1 || oSpec.nExcitations > 4
        || oSpec.nSpots < 0 || oSpec.nSpots > 8 || oSpec.strName.isEmpty() || oSpec.strName.contains(QLatin1Char('/'))) {
        return usageError("--spectral needs a name, 2 to 100 channels, 2 or 3 components, a size of 8 to 4096");
    }
    if (!oSpec.strTruthFolder.isEmpty()) {
        // The truth's spectrum library also goes where the unmixing palette's library window
        // lists the libraries: the "Spum" folder of the program data's database folder.
        const QString strDatabase = getHXPath(HX_DATABASE_PATH, true);
        // A path of "/" counts as a failure like an empty one: the library would otherwise land in
        // "/Spum" at the root of the file system.
        if (strDatabase.isEmpty() || strDatabase == QLatin1String("/")) {
            std::fprintf(stderr, "hxacqgen: the program data's database folder cannot be made\n");
            return 1;
        }
        // Joined without a separator, so the database path has to end in "/" already. The folder
        // is set only together with a truth folder; without --truth the program data is left
        // alone.
        oSpec.strLibraryFolder = strDatabase + QStringLiteral("Spum");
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

/// --fluorescence-tomography <name> [--views 1|3]: a transillumination fluorescence sequence of a
/// slab with its surface "surface.xmh".
int runFluorescenceTomography(const QString& strParent, const QStringList& lstArgs)
{
    // Index of the name, one past the option. main has found the option before calling, so the
    // result is at least 1, and the size test must come first because at() may not go beyond the
    // end of the list.
    const int nName = lstArgs.indexOf(QStringLiteral("--fluorescence-tomography")) + 1;
    if (nName >= lstArgs.size() || lstArgs.at(nName).startsWith(QLatin1Char('-')) || lstArgs.at(nName).contains(QLatin1Char('/')))
        return usageError("--fluorescence-tomography needs a sequence name");
    hxacqgen::FluorescenceTomographySpec oSpec;
    // --views is looked up by its name, so it may stand before or after the sequence name. Other
    // arguments are not examined in this mode.
    const int nViews = lstArgs.indexOf(QStringLiteral("--views"));
    if (nViews >= 0) {
        int n = 0;
        // The order of the three tests counts: the first keeps at() inside the list, the second
        // fills n, and the third refuses the 2 that the range lets through.
        if (nViews + 1 >= lstArgs.size() || !readNumber(lstArgs.at(nViews + 1), 1, 3, n) || n == 2)
            return usageError("--views of a fluorescence tomography sequence is 1 or 3");
        if (n == 3)
            oSpec = hxacqgen::withFluorescenceSideViews(oSpec);
    }
    // Six digits follow the prefix, so the name gives only four of its own.
    oSpec.strClickPrefix = hxacqgen::sequenceClickPrefix(QStringLiteral("QTM"), lstArgs.at(nName)).left(11);
    const QString strFolder = hxacqgen::writeFluorescenceTomography(strParent, lstArgs.at(nName), oSpec);
    if (strFolder.isEmpty()) {
        std::fprintf(stderr, "hxacqgen: cannot write into %s\n", qPrintable(strParent));
        return 1;
    }
    std::printf("%s\n", qPrintable(strFolder + QStringLiteral("/SequenceInfo.txt")));
    return 0;
}

// Exit codes are 0 for success, 1 when something could not be written and 2 for wrong usage. Error
// messages go to stderr, so on success stdout holds the path and a script can take it from there.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Must follow the QCoreApplication, whose constructor on Unix sets the C library's locale from
    // the environment. Without this line a German setting, for example, would make printf and
    // strtod use a decimal comma in numbers meant for files.
    std::setlocale(LC_NUMERIC, "C");
    QStringList lstArgs = app.arguments();
    // The first entry is the program's own name.
    lstArgs.removeFirst();
    // Looked for anywhere in the list and before every other check, so help also appears without a
    // parent folder or beside wrong options.
    if (lstArgs.contains(QStringLiteral("--help")) || lstArgs.contains(QStringLiteral("-h"))) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (lstArgs.isEmpty())
        return usageError("no parent folder given");
    const QString strParent = lstArgs.takeFirst();
    // Catches a command line that begins with an option; otherwise "--size" would be taken as the
    // folder and its number as the click number.
    if (strParent.startsWith(QLatin1Char('-')))
        return usageError("the parent folder must come first (a name that starts with \"-\" is taken for an option)");

    // The modes with a parser of their own are picked out before the general loop, which would
    // report their options as unknown. Each receives the whole list after the parent folder, its
    // own option included. If two are given, the first one tested here wins.
    if (lstArgs.contains(QStringLiteral("--spectral")))
        return runSpectral(strParent, lstArgs);
    // Not to be confused with --structured-light, a flag of the ordinary acquisition that the loop
    // below handles.
    if (lstArgs.contains(QStringLiteral("--structuredlight")))
        return runStructuredLight(strParent, lstArgs);
    if (lstArgs.contains(QStringLiteral("--ctseries")) || lstArgs.contains(QStringLiteral("--ctsequence")) ||
        lstArgs.contains(QStringLiteral("--rawvolume")))
        return runCTSeries(strParent, lstArgs);
    if (lstArgs.contains(QStringLiteral("--fluorescence-tomography")))
        return runFluorescenceTomography(strParent, lstArgs);
    if (lstArgs.contains(QStringLiteral("--tomography")))
        return runTomography(strParent, lstArgs);

    // Filled by the loop and used by nearly all modes below: directly for one acquisition, as the
    // pattern for the members of a sequence, and in part for a filter series. Options may come in
    // any order, so rules that link two of them are checked after the loop.
    hxacqgen::AcquisitionSpec oSpec;
    Mode eMode = Mode::Acquisition;
    QString strName;
    int nCount = 0;
    bool bClickGiven = false;
    QStringList lstFilters;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString& strArg = lstArgs.at(i);
        const bool bHasValue = i + 1 < lstArgs.size();
        // True when two more arguments follow, as --sequence and --multiview need for their name
        // and count.
        const bool bHasTwo = i + 2 < lstArgs.size();
        if (strArg == QLatin1String("--size")) {
            if (!bHasValue || !readNumber(lstArgs.at(++i), 8, 8192, oSpec.nSize))
                return usageError("--size needs a number between 8 and 8192");
        } else if (strArg == QLatin1String("--fluorescent")) {
            oSpec.bFluorescent = true;
        } else if (strArg == QLatin1String("--structured-light")) {
            oSpec.bStructuredLight = true;
        } else if (strArg == QLatin1String("--saturated")) {
            oSpec.bSaturated = true;
        } else if (strArg == QLatin1String("--plate")) {
            // The range also admits numbers such as 5 or 7 that belong to no plate type; a
            // plateRows result of 1 marks those and they are refused here.
            if (!bHasValue || !readNumber(lstArgs.at(++i), 4, 12, oSpec.nPlateColumns)
                || hxacqgen::plateRows(oSpec.nPlateColumns) == 1)
                return usageError("--plate needs the columns of a plate type: 4, 6, 8 or 12");
        } else if (strArg == QLatin1String("--sequence") || strArg == QLatin1String("--multiview")) {
            const bool bMultiView = strArg == QLatin1String("--multiview");
            // Any mode but the initial one means that a mode option came earlier, so the second is
            // refused, even when it repeats the first.
            if (eMode != Mode::Acquisition)
                return usageError("choose one of --sequence, --multiview and --kinetic");
            if (!bHasTwo)
                return usageError(bMultiView ? "--multiview needs a name and a number of views"
                                             : "--sequence needs a name and a number of acquisitions");
            strName = lstArgs.at(++i);
            if (strName.isEmpty() || strName.startsWith(QLatin1Char('-')) || strName.contains(QLatin1Char('/')))
                return usageError("the sequence name must not be empty, start with \"-\" or hold \"/\"");
            // The lower and upper limits depend on the mode: 2 to 36 views, but 1 to 1000
            // acquisitions. The count is the second value, which the test of bHasTwo has made sure
            // of.
            if (!readNumber(lstArgs.at(++i), bMultiView ? 2 : 1, bMultiView ? 36 : 1000, nCount))
                return usageError(bMultiView ? "a multi-view sequence has 2 to 36 views"
                                             : "a sequence has 1 to 1000 acquisitions");
            eMode = bMultiView ? Mode::MultiView : Mode::Sequence;
        } else if (strArg == QLatin1String("--scene3d")) {
            if (eMode != Mode::Acquisition)
                return usageError("choose one of --sequence, --multiview and --kinetic");
            if (!bHasValue)
                return usageError("--scene3d needs a sequence name");
            strName = lstArgs.at(++i);
            if (strName.isEmpty() || strName.startsWith(QLatin1Char('-')) || strName.contains(QLatin1Char('/')))
                return usageError("the sequence name must not be empty, start with \"-\" or hold \"/\"");
            eMode = Mode::Scene3D;
        } else if (strArg == QLatin1String("--kinetic")) {
            if (eMode != Mode::Acquisition)
                return usageError("choose one of --sequence, --multiview and --kinetic");
            if (!bHasValue || !readNumber(lstArgs.at(++i), 1, 1000, nCount))
                return usageError("--kinetic needs a number of frames between 1 and 1000");
            eMode = Mode::Kinetic;
        } else if (strArg == QLatin1String("--filters")) {
            if (!bHasValue)
                return usageError("--filters needs wavelengths such as 560,580,600,620");
            // Empty pieces are kept by split, so "600,,620" or a trailing comma yields an entry
            // that is no number and is refused below. Every entry that survives converts without
            // error when the sequence is built.
            lstFilters = lstArgs.at(++i).split(QLatin1Char(','));
            for (const QString& strFilter : lstFilters) {
                int nWavelength = 0;
                if (!readNumber(strFilter, 400, 999, nWavelength))
                    return usageError("--filters needs wavelengths between 400 and 999 nm");
            }
        } else if (strArg.startsWith(QLatin1Char('-'))) {
            // Has to stay behind the branches of all known options, since it takes everything that
            // starts with "-". Before the bare words it keeps a misspelt option from becoming the
            // click number.
            return usageError(qPrintable(QStringLiteral("unknown option %1").arg(strArg)));
        } else if (!bClickGiven && !strArg.contains(QLatin1Char('/'))) {
            // The first bare word is the click number, wherever it stands between the options. It
            // names a folder, so one with "/" goes to the last branch, as does a second bare word.
            oSpec.strClickNumber = strArg;
            bClickGiven = true;
        } else {
            return usageError(qPrintable(QStringLiteral("unexpected argument %1").arg(strArg)));
        }
    }
    // Possible only now, because --filters may stand before --sequence. "--sequence A 2 --filters
    // 600,620" passes; a count of 3 with the same two filters does not.
    if (!lstFilters.isEmpty() && (eMode != Mode::Sequence || nCount != lstFilters.size()))
        return usageError("--filters needs --sequence with one acquisition per filter");
    if (eMode == Mode::Kinetic && oSpec.bFluorescent)
        return usageError("a kinetic acquisition is luminescent");

    // Stays empty unless a writer succeeds; that is the sign of failure the check after the switch
    // relies on. A new mode must therefore leave it empty when its writer fails.
    QString strRecord;
    switch (eMode) {
    case Mode::Sequence: {
        if (!lstFilters.isEmpty()) {
            // A filter series has a spec type of its own. Only the click number and the image size
            // are carried over from oSpec; tissue and source keep that type's defaults.
            hxacqgen::PlanarSpectralSpec oPlanar;
            oPlanar.strClickPrefix = oSpec.strClickNumber;
            oPlanar.nSize = oSpec.nSize;
            // The spec may arrive with filters of its own, and the loop appends, so without this
            // they would stand before those the user gave.
            oPlanar.lstFilters.clear();
            for (const QString& strFilter : lstFilters)
                oPlanar.lstFilters << strFilter.toInt();
            // The tissue optics and the source spectrum come from the optical data library: the
            // user's, or on a machine where Helvix never ran the one the build made.
            const hxacqgen::BuildDataLibrary oLibrary(QCoreApplication::applicationDirPath());
            // oLibrary must still be alive here and during the search for a cause below, so it is
            // declared in the same block as both.
            const QString strFolder = hxacqgen::writePlanarSpectralSequence(strParent, strName, oPlanar);
            if (strFolder.isEmpty()) {
                const QString strProblem = hxacqgen::opticalDataProblem(oPlanar.strTissue, oPlanar.strSource);
                if (!strProblem.isEmpty())
                    std::fprintf(stderr, "hxacqgen: the sequence cannot be written: %s\n", qPrintable(strProblem));
                else
                    std::fprintf(stderr,
                                 "hxacqgen: the sequence could not be written into %s (or the tissue table \"OptProp-%s.txt\"\n"
                                 "has no row at a filter's wavelength)\n",
                                 qPrintable(strParent), qPrintable(oPlanar.strTissue));
                return 1;
            }
            // Returns from inside the switch because this branch has printed its own, more exact
            // error messages and does not use strRecord.
            std::printf("%s\n", qPrintable(strFolder + QStringLiteral("/SequenceInfo.txt")));
            return 0;
        }
        QList<hxacqgen::AcquisitionSpec> lstSpecs;
        // The members are equal copies of oSpec apart from the click number, which gets the
        // position from 1 on: "ABC" with three acquisitions gives ABC_1, ABC_2 and ABC_3. The
        // suffix keeps the numbers, and with them the members, apart.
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
        // Gets one spec and the number of views, not a list of members as writeSequence does.
        const QString strFolder = hxacqgen::writeMultiViewSequence(strParent, strName, oSpec, nCount);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/SequenceInfo.txt");
        break;
    }
    case Mode::Kinetic:
        // The writer returns the path of the record itself, so nothing is appended, and its empty
        // string on failure reaches the check below unchanged.
        strRecord = hxacqgen::writeKineticAcquisition(strParent, oSpec, nCount);
        break;
    // Needs only the name: options such as --size or a click number are parsed but have no effect
    // on an empty scene.
    case Mode::Scene3D: {
        const QString strFolder = hxacqgen::write3DSceneSequence(strParent, strName);
        if (!strFolder.isEmpty())
            strRecord = strFolder + QStringLiteral("/SequenceInfo.txt");
        break;
    }
    case Mode::Acquisition: {
        const QString strFolder = hxacqgen::writeAcquisition(strParent, oSpec);
        // A single acquisition is opened by its "ClickInfo.txt", a sequence by "SequenceInfo.txt".
        // The name is appended only to a folder that was written, since "/ClickInfo.txt" alone
        // would pass for success below.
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
