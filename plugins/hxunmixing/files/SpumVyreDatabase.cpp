/*
 * Reads and writes spectrum libraries as comma-separated text, with settings lines marked by "$"
 * followed by a table of excitation, emission and one value column per spectrum. Columns are
 * matched by position alone, so the i-th colour, origin, selection flag, name and value column
 * belong to the same spectrum on writing and on reading. The reader depends on the writer's order:
 * the spectrum count comes before the other per-spectrum settings, and the name row comes before
 * the points. Reading by name only builds a path and hands over to the reader that takes a path.
 */
#include "files/SpumVyreDatabase.h"

#include "engine/SpumVyreLog_p.h"

#include "hxformats/util/PLPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// A library holds a few spectra; a count beyond this is a damaged file.
constexpr int kMaxSpectra = 256;

} // namespace

SpumVyreDatabase::~SpumVyreDatabase() = default;

QString SpumVyreDatabase::libraryFolder()
{
    const QString strDatabase = getHXPath(HX_DATABASE_PATH, true);
    // A bare "/" counts as no database folder, since the library would otherwise be looked for at
    // the root, in "/Spum/".
    if (strDatabase.isEmpty() || strDatabase == QLatin1String("/"))
        return QString();
    // No separator is inserted here, so the database path has to end in one already.
    return strDatabase + QStringLiteral("Spum/");
}

QStringList SpumVyreDatabase::getDatabaseNames()
{
    const QString strFolder = libraryFolder();
    if (strFolder.isEmpty()) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: cannot find the database folder path"), hxunmix::LogError);
        return {};
    }
    QDir oDir(strFolder);
    if (!oDir.exists())
        return {};
    QStringList lstNames = oDir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (QString& strName : lstNames)
        strName.remove(QStringLiteral(".csv"));
    return lstNames;
}

bool SpumVyreDatabase::addDatabase(QString strPath, QList<SpectrumPlotParams>& lstSpectra, QString strNote)
{
    if (lstSpectra.isEmpty())
        return false;
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to open the spum database file to save."), hxunmix::LogWarning);
        return false;
    }
    QTextStream oOut(&oFile);
    oOut.setCodec("UTF-8");
    // The four lists are filled in one pass over the spectra, which keeps their entries in the
    // same order as the value columns written further down.
    QStringList lstColors, lstOrigins, lstSelect, lstNames;
    for (SpectrumPlotParams& oSpectrum : lstSpectra) {
        const SSD_SpectrumCtrl& sCtrl = oSpectrum.getCurCtrl();
        lstColors << sCtrl.strColor;
        lstOrigins << oSpectrum.Origin;
        lstSelect << (sCtrl.bSelected ? QStringLiteral("1") : QStringLiteral("0"));
        lstNames << sCtrl.strName;
    }
    oOut << "$,Note," << strNote << "\n";
    oOut << "$,NumSpec," << lstSpectra.size() << "\n";
    oOut << "$,Color," << lstColors.join(QLatin1Char(',')) << "\n";
    oOut << "$,Origin," << lstOrigins.join(QLatin1Char(',')) << "\n";
    oOut << "$,Select," << lstSelect.join(QLatin1Char(',')) << "\n";
    oOut << "Excitation,Emission," << lstNames.join(QLatin1Char(',')) << "\n";
    // The first spectrum supplies the excitation and emission keys and the number of rows; the
    // other spectra contribute only their values at the same position.
    const auto& vFirst = lstSpectra.first().Points;
    for (int m = 0; m < vFirst.size(); ++m) {
        QStringList lstFields{vFirst.at(m).first.first, vFirst.at(m).first.second};
        // A spectrum with fewer points than the first writes an empty field there (reads as 0).
        for (const SpectrumPlotParams& oSpectrum : qAsConst(lstSpectra))
            lstFields << (m < oSpectrum.Points.size() ? QString::number(oSpectrum.Points.at(m).second, 'g', 6) : QString());
        oOut << lstFields.join(QLatin1Char(',')) << "\n";
    }
    // The stream buffers its text, so it has to be flushed before its status and the file's commit
    // can tell whether everything was written.
    oOut.flush();
    // A bad stream status skips the commit, and an uncommitted QSaveFile leaves a file that
    // already exists at the path as it was.
    if (oOut.status() != QTextStream::Ok || !oFile.commit()) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to open the spum database file to save."), hxunmix::LogWarning);
        return false;
    }
    return true;
}

bool SpumVyreDatabase::getDatabase(QString strName, QList<SpectrumPlotParams>& lstSpectra, QString& strNote)
{
    if (strName.isEmpty())
        return false;
    // A library name is one file of the library folder.
    if (strName.contains(QLatin1Char('/')) || strName.contains(QLatin1Char('\\')) || strName == QLatin1String("..")) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to open the spectrum library file."), hxunmix::LogError);
        return false;
    }
    return readFile(libraryFolder() + strName + QStringLiteral(".csv"), lstSpectra, strNote);
}

bool SpumVyreDatabase::readFile(const QString& strPath, QList<SpectrumPlotParams>& lstSpectra, QString& strNote)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        hxunmix::logEntry(QStringLiteral("SpumVyre: Unable to open the spectrum library file."), hxunmix::LogError);
        return false;
    }
    QTextStream oIn(&oFile);
    oIn.setCodec("UTF-8");
    // The count stays 0 until a valid NumSpec line is read and is fixed from then on; it decides
    // how wide the following lines must be.
    int n = 0;
    bool bHeader = false;
    while (!oIn.atEnd()) {
        QString strLine = oIn.readLine();
        if (strLine.endsWith(QLatin1Char('\r')))
            strLine.chop(1);
        const QStringList lstFields = strLine.split(QLatin1Char(','), Qt::KeepEmptyParts);
        // The shortest useful line has three fields: "$", key and value, or two keys and the value
        // of a single spectrum.
        if (lstFields.size() < 3)
            continue;
        if (lstFields.at(0).compare(QLatin1String("$"), Qt::CaseInsensitive) == 0) {
            const QString strKey = lstFields.at(1).toLower();
            if (strKey == QLatin1String("note")) {
                strNote = lstFields.at(2);
            } else if (n == 0) {
                if (strKey == QLatin1String("numspec")) {
                    bool bOk = false;
                    const int nCount = lstFields.at(2).toInt(&bOk);
                    if (!bOk || nCount <= 0 || nCount > kMaxSpectra)
                        return false;
                    // The list is emptied and filled with n blank spectra at once, so later lines
                    // can address them by index. A second NumSpec line finds n set and is ignored.
                    n = nCount;
                    lstSpectra.clear();
                    for (int i = 0; i < n; ++i)
                        lstSpectra.append(SpectrumPlotParams());
                }
            } else if (strKey == QLatin1String("color") || strKey == QLatin1String("select")
                       || strKey == QLatin1String("origin")) {
                // A settings line has "$", its key and one field per spectrum: 3 spectra need
                // exactly 5 fields. Another width would shift values to the wrong spectrum, so the
                // read fails.
                if (lstFields.size() != n + 2)
                    return false;
                for (int i = 0; i < n; ++i) {
                    const QString& strField = lstFields.at(i + 2);
                    if (strKey == QLatin1String("color")) {
                        lstSpectra[i].Ctrl.strColor = strField;
                        lstSpectra[i].Points.reserve(1000);
                    } else if (strKey == QLatin1String("select")) {
                        lstSpectra[i].Ctrl.bSelected = strField.toInt() != 0;
                    } else {
                        lstSpectra[i].Origin = strField;
                    }
                }
            }
            continue;
        }
        // Unlike a settings line of the wrong width, a table line of the wrong width is skipped
        // and reading goes on.
        if (n == 0 || lstFields.size() != n + 2)
            continue;
        // Until the row starting with Excitation and Emission has supplied the names, table lines
        // are not taken as points.
        if (!bHeader) {
            if (lstFields.at(0).compare(QLatin1String("Excitation"), Qt::CaseInsensitive) == 0
                && lstFields.at(1).compare(QLatin1String("Emission"), Qt::CaseInsensitive) == 0) {
                for (int i = 0; i < n; ++i)
                    lstSpectra[i].Ctrl.strName = lstFields.at(i + 2);
                bHeader = true;
            }
            continue;
        }
        const SSD_KeyPair oKey(lstFields.at(0), lstFields.at(1));
        // Each row adds one point to every spectrum, so all of them end with the same keys and
        // length; an empty field converts to 0.
        for (int i = 0; i < n; ++i)
            lstSpectra[i].Points.append(qMakePair(oKey, lstFields.at(i + 2).toDouble()));
    }
    return true;
}
