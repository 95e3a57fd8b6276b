// The auto-background list file and the binning and dark-background rules.

#include "hxtoolkit/acquisition/HXAutoBkgList.h"

#include "hxtoolkit/log/CHXSLog.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

ESTATUS readInfoFromAutoBkgList(QString path, QList<SAutoBkgListInfo>& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        postLogEntry(QStringLiteral("\n Error opening Auto background configuration file."), 3,
                     LogFallback::MessageHandler);
        return HXS_READ_FAILED;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        // Empty parts must be kept for the count to hold: "1,a,2,,x," splits into six fields, the
        // fourth and sixth empty, and is accepted. Without them it would give four and be dropped.
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() != 6)
            continue;
        bool firstIsNumber = false;
        bool thirdIsNumber = false;
        // Just the success flags matter here; the fields are stored below as the text they were. A
        // "#" line that happens to hold five commas also fails this test, because "#" cannot begin
        // a number.
        fields.at(0).toInt(&firstIsNumber, 10);
        fields.at(2).toInt(&thirdIsNumber, 10);
        if (!firstIsNumber || !thirdIsNumber || fields.at(4).isEmpty())
            continue;
        out.append(SAutoBkgListInfo{fields.at(0), fields.at(1), fields.at(2), fields.at(4)});
    }
    return HXS_NO_PROBLEM;
}

ESTATUS saveInfoToAutoBkgList(_tagAutoBkgListFileParam* data, QString separator, QString path)
{
    if (!data)
        return HXS_INVALID_POINTER;
    const QStringList* columns[6] = {&data->lstColumn1, &data->lstColumn2, &data->lstColumn3,
                                     &data->lstColumn4, &data->lstColumn5, &data->lstColumn6};
    // A negative count has to be refused on its own: it would pass every size test below, and the
    // file would then be replaced by one with headers and no rows.
    if (data->nRows < 0)
        return HXS_INVALID_ARGUMENT;
    for (const QStringList* column : columns) {
        if (column->size() < data->nRows)
            return HXS_INVALID_ARGUMENT;
    }

    // Must be asked before the commit, since afterwards the file exists in either case. The answer
    // limits the standard permissions to a file that this call created.
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return HXS_OPEN_FAILED;
    QTextStream out(&file);
    out << '#' << data->strTitle << '\n';
    out << '#' << QStringLiteral("Binning Key") << '\n';
    out << data->strHeader1 << '\n' << data->strHeader2 << '\n' << data->strHeader3 << '\n' << data->strHeader4 << '\n';
    for (int row = 0; row < data->nRows; ++row) {
        for (int c = 0; c < 5; ++c)
            out << columns[c]->at(row) << separator;
        out << columns[5]->at(row) << '\n';
    }
    // The stream buffers its text, so it is flushed before the status is read; otherwise a failed
    // write could go unnoticed and the commit could come before the last rows.
    out.flush();
    if (out.status() != QTextStream::Ok || !hxformats::commitSaveFile(file))
        return HXS_WRITE_FAILED;
    if (!existed)
        hxformats::applyStandardPermissions(path);
    return HXS_NO_PROBLEM;
}

int HXA_GetBinFromFOV(CPLSection* cameraSection, QString fieldOfView, QString binningChoice)
{
    if (!cameraSection)
        return 2;
    const bool spectral = (*cameraSection)[PLConstants::CAMERAINFO_SECTION_KEY].contains(QLatin1String("Spectral"),
                                                                                         Qt::CaseInsensitive);
    auto is = [](const QString& text, const char* wanted) {
        return text.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };
    // Binning on another camera, and on a spectral camera.
    auto pick = [spectral](int other, int spectralBinning) { return spectral ? spectralBinning : other; };
    // For "B" every choice other than "fine" counts as coarse: "medium" gives 2, or 4 on a
    // spectral camera.
    if (is(fieldOfView, "B"))
        return is(binningChoice, "fine") ? pick(1, 2) : pick(2, 4);
    if (is(fieldOfView, "C")) {
        if (is(binningChoice, "coarse"))
            return pick(2, 4);
        if (is(binningChoice, "medium"))
            return pick(1, 4);
        // Reached for "fine" and for any unknown choice. "C" with "medium" has already returned 1,
        // or 4 on a spectral camera.
        return pick(1, 2);
    }
    if (is(fieldOfView, "D"))
        return is(binningChoice, "fine") ? 0 : pick(1, 2);
    if (is(fieldOfView, "E")) {
        if (is(binningChoice, "fine"))
            return 0;
        if (is(binningChoice, "medium"))
            return 1;
        return pick(1, 2);
    }
    // Letters outside "B" to "E" end here. "D" and "E" with "fine" also answer 0, so the result
    // alone does not tell these cases apart.
    return 0;
}

bool HXA_CheckIfDarkBkgNeeded(int a, int b, float t)
{
    // The casts prevent integer division, which would turn 1 / 50 into 0. With a = 1, b = 50 the
    // square is 0.0004: t = 1 stays below the limit, t = 2 gives 0.0008 and reaches it.
    const float quotient = float(a) / float(b);
    return double(quotient) * double(quotient) * double(t) >= 0.00074;
}
