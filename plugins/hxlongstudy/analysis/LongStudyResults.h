#pragma once
/// \brief The saved tomography results the longitudinal study browser reads: which sequence
/// folders hold them, and the source volume of one result.
///
/// A sequence folder holds results of a kind when its "XML" folder has the index "BTOM.txt" or
/// "QTOM.txt" (names matched without regard to case). A result file is read when its version is
/// "1.0" or "2.0"; its source volume lies under "HX3.0.<kind>.Data".

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

namespace HXLongStudy {

/// The two result kinds, in the order the browser lists them.
const QStringList& resultKinds();

/// One sequence folder with results.
struct SSequenceEntry {
    QString strSequenceID; ///< the folder's name
    QString strPath;       ///< the folder, ending with "/"
    QStringList lstKinds;  ///< "BTOM" and/or "QTOM"
};

/// The result kinds of the sequence folder \a strFolder (empty when it holds none).
QStringList resultKindsOf(const QString& strFolder);
/// The sequence folders directly inside \a strFolder that hold results, sorted by name; the
/// folder itself comes first when it is such a sequence.
QList<SSequenceEntry> sequencesWithResults(const QString& strFolder);

/// One result file as read: what the browser shows and checks of it.
struct SLoadedResult {
    QString strSequenceID; ///< the file's SequenceID, empty when it has none
    QString strKind;
    QString strName; ///< the menu name in the index
    QString strVersion; ///< the program version the file names, "N/A" when none
    C3DVolume oVolume{QString()};
    C3DMesh oMesh{QString()};
    int nMapVertices = 0; ///< values per photon density map
    QStringList lstMapNames; ///< wavelengths (BTOM) or image sources (QTOM)
    std::vector<std::vector<float>> vecMeasuredMaps;
    QStringList lstResultNames;
    QStringList lstResultValues;
    CWPQuantData oQuant; ///< measure type and quantification factor among others
};

/// What a read tells on its way: the progress steps of the 15 of a load, activity-log entries,
/// status hints and the map names as soon as they are read. The defaults tell nothing.
class CResultReadReport {
public:
    virtual ~CResultReadReport();
    virtual void progress(const QString& strText, int nStep);
    /// An activity-log entry of \a nLevel (1 information, 2 warning, 3 error).
    virtual void log(const QString& strText, long nLevel);
    virtual void hint(const QString& strText);
    /// The wavelengths (BTOM) or image sources (QTOM) of the file, once read.
    virtual void mapNamesRead(const QStringList& lstNames);
    /// The analysis name some progress texts hold (the browser leaves it empty).
    virtual QString analysisName() const;
};

/// Reads the result \a strName of kind \a strKind of the sequence folder \a strSequenceFolder.
/// False, with the reason in \a strError and \a oResult unchanged, when the index has no such
/// result, its file is missing, of another version, or any block it needs cannot be read (counts
/// beyond the data, maps that do not match the wavelength count).
bool loadResult(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                SLoadedResult& oResult, QString& strError, CResultReadReport* pReport = nullptr,
                const QString* pSelectedUnit = nullptr);

/// The menu names of the kind's saved results in the index of the "XML" folder \a strXml: those of
/// the sections whose name holds the kind text, in index order; empty without a readable index.
QStringList savedResultNames(const QString& strXml, const QString& strKind);

/// Whether the index in the sequence folder \a strSequenceFolder lists the result \a strName of
/// kind \a strKind (without regard to case); when it cannot be read or does not, the reason is
/// logged through \a pReport.
bool isSavedResult(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                   CResultReadReport* pReport = nullptr);
/// The file of the result \a strName of kind \a strKind in the sequence folder
/// \a strSequenceFolder (an empty folder names the bare "XML" folder), found in the index without
/// regard to case; empty, with the reason logged through \a pReport and the failure in
/// \a strError, when the index cannot be read, has no such result or names no file inside the
/// results folder. A file the index names but that is gone is still returned: its reader says
/// that it cannot read it.
QString resultFilePath(const QString& strSequenceFolder, const QString& strKind, const QString& strName,
                       QString& strError, CResultReadReport* pReport = nullptr);
/// Reads the result file \a strPath of kind \a strKind (the index is not consulted), telling its
/// steps through \a pReport. With \a pSelectedUnit the file's quantification unit must be that
/// unit (see resultUnitOf).
bool readResultFile(const QString& strPath, const QString& strKind, SLoadedResult& oResult, QString& strError,
                    CResultReadReport* pReport = nullptr, const QString* pSelectedUnit = nullptr);

/// The value of a result entry (first exact match), 0 when absent or not a number.
double resultValue(const SLoadedResult& oResult, const QString& strName);

/// The kind of the sequence whose record file is \a strRecordPath, by its acquisitions:
/// "BTOM" for a 3D luminescent sequence without trans-illumination spots, "QTOM" for a 3D
/// fluorescent one with a single spot, a null string otherwise.
QString sequenceKindOfRecord(const QString& strRecordPath);

/// The common intensity range of \a lstResults; min == max when there is one value or none.
void commonRange(const QList<const C3DVolume*>& lstVolumes, float& fMin, float& fMax);

/// The colour of \a fValue on the scale from \a fMin to \a fMax (blue, cyan, green, yellow, red);
/// a scale without span gives its top colour.
void scaleColor(float fValue, float fMin, float fMax, float rgb[3]);

} // namespace HXLongStudy
