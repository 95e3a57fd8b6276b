#pragma once
/// \brief Writes one well-plate result XML file (`CHXSWPQuantResultWrapper`).
///
/// The caller opens and closes the elements in file order; the wrapper builds each tag's
/// attributes and hands them to the XML writer, which indents, orders and escapes them. The file
/// is written through a save file: nothing replaces the target until `finish` finds every byte
/// written, so a failed write leaves an existing file as it was.

#include "hxformats/xml/PLXMLWriter.h"

#include <QSaveFile>
#include <QString>

#include <memory>

class CHXSWPQuantResultWrapper {
public:
    CHXSWPQuantResultWrapper();
    ~CHXSWPQuantResultWrapper();

    CHXSWPQuantResultWrapper(const CHXSWPQuantResultWrapper&) = delete;
    CHXSWPQuantResultWrapper& operator=(const CHXSWPQuantResultWrapper&) = delete;

    /// Opens \a strPath for writing and writes the declaration and document type lines; false,
    /// with nothing written, when the file cannot be opened.
    bool createXMLFile(const QString& strPath);
    void openWellPlateQuantification();
    void setWPQuantDescription(const QString& strName, bool bBkgCorrected, bool bAppliedToSequence,
                               const QString& strSampleWells, const QString& strBkgWells, const QString& strTitleID,
                               int nRecords, const QString& strActiveClick, const QString& strMeasurementType,
                               const QString& strVersion);
    void openWPQuantClickInfo(int nRecords);
    void openWPQuantClickInfoClick(const QString& strClickNumber);
    void setWPQuantClickInfoClickROI(const QString& strROIID, const QString& strShape);
    void setWPQuantClickInfoClickResult(const QString& strExcitation, const QString& strEmission, float fBrightness,
                                        float fSlope);
    void openWPQuantClickInfoClickPlot(int nPoints);
    void setWPQuantClickInfoClickPlotValue(float fDilution, float fROIValue, float fFitValue);
    void closeWPQuantClickInfoClickPlot();
    void closeWPQuantClickInfoClick();
    void closeWPQuantClickInfo();
    void closeWellPlateQuantification();
    /// Commits the file; false (the target untouched) when any write failed.
    bool finish();
    /// The local time and date in the locale's short formats, time first.
    static QString getDateAndTime();

private:
    QSaveFile m_oFile;
    QString m_strPath;
    std::unique_ptr<CPLXMLWriter> m_pWriter;
};
