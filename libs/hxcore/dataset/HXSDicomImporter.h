#pragma once
/// \brief Reader of the system's own dataset DICOM files: the embedded records, the click number,
/// one image of a kind or one kinetic frame, and the rewrite of the records.
///
/// A dataset file (written by `CDicomExporter`) holds every acquired image as a 16-bit frame, one
/// overlay group per image kind naming the kind and its size, and after the pixel data the
/// element (0040,A160) with the acquisition record, an item delimiter (FFFE,E0DD), the analysed
/// record and the trailing padding. The importer derives from `CDicomReader`, which parses the
/// header; it finds the records element (its position E) and the first delimiter after it
/// (position D), and reads images through the overlay groups.
///
/// Every position and size taken from the file is checked against the file's real size before it
/// is used; a file whose records are missing or malformed reports 71 and reads nothing outside the
/// file. Offsets are 64-bit. Every dataset holds one importer; GUI thread only.

#include "hxcore_export.h"

#include "hxdicom/reader/CDicomReader.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>

#include <vector>

class CILImage;
class CPLClickInfo;

class HXCORE_EXPORT CDicomImporter : public CDicomReader
{
public:
    /// An importer pointed at no file.
    CDicomImporter();
    /// Points the importer at \a strFileName and loads its information; success sets the
    /// information-loaded flag.
    explicit CDicomImporter(QString strFileName);
    ~CDicomImporter() override;

    /// Whether the file is DICOM (the reader's test).
    static bool isDicom(const QString& strPath);
    static bool isDicom(const char* pPath) = delete;
    /// True at once when the information is loaded and the records were found. Otherwise the
    /// reader's test for the importer's file; with \a bLoad the information is loaded when needed
    /// and the answer is whether the records were found.
    bool isDicom(bool bLoad) override;
    /// Parses the file and finds the records after the pixel data. 0; 29 when the file is shorter
    /// than its pixel data (the file is then closed); 71 when the records are missing or malformed;
    /// or the reader's status.
    int loadDicomInfo(const QString& strPath) override;

    /// Bytes of the acquisition record text (D - E - 12); 0 when the records were not found.
    int getClickInfoSize() const;
    /// Reads the acquisition record text into \a pBuffer (`getClickInfoSize` bytes). 0; 71 when the
    /// records were not found; 6 when the read fails.
    ESTATUS getClickInfo(char* pBuffer);
    /// Bytes of the analysed record: from after the first delimiter up to the record's own
    /// delimiter (or, in a file without one, up to the trailing padding), without the blanks that
    /// pad it; 0 when there is none or the records were not found.
    int getAnalyzeInfoSize() const;
    /// Reads `getAnalyzeInfoSize` bytes into \a pBuffer. 0; 71; 6 as `getClickInfo`.
    ESTATUS getAnalyzeInfo(char* pBuffer);
    /// The click number of the embedded acquisition record, remembered after the first read; a null
    /// text when the file cannot be loaded.
    QString getClickNumber();

    /// Reads the image of kind \a eType (kinds 0 to 12, through its overlay group) or, with
    /// \a bKinetic, frame \a nFrame whole, into \a pImage (16-bit). False, with the image
    /// untouched, when the label differs, the kind is above 12, the frame or the image size does
    /// not fit the file, or the read fails.
    bool readPixelInfo(CILImage* pImage, tag_eimagetype eType, unsigned long long nFrame, bool bKinetic);

    /// The frame that holds the image of kind \a eType (0 to 12): the file holds one frame per
    /// image kind that its overlay groups name, in ascending kind. -1 when the file names no image
    /// of that kind or cannot be read.
    int getFrameOfImageKind(tag_eimagetype eType);

    /// Rewrites the embedded records of the importer's file with the texts of the two records (and
    /// the pixel-data group elements before the frames). The file is rewritten as a copy that
    /// replaces it only when complete, so a failure leaves it byte for byte as it was. Nothing is
    /// written unless the elements stand where the file's information says. 0; 71 when the records were not
    /// found; 5 when an element is not where it is expected; 11 or 7 when the file cannot be
    /// opened or written.
    ESTATUS updateAnalyzeClickInfo(CPLClickInfo* pClickInfo, CPLClickInfo* pAnalyzedClickInfo);

    bool areRecordsFound() const { return recordsValid(); }
    qint64 getRecordElementPosition() const { return m_nRecordPos; }
    qint64 getDelimiterPosition() const { return m_nDelimiterPos; }

private:
    /// The records were found in the file the reader now refers to.
    bool recordsValid() const;
    /// Finds E and D after the end of the pixel data.
    int findRecords(qint64 nPixelEnd);
    /// The header block that holds the overlay groups (header offset to pixel-data element).
    bool readHeaderBlock(std::vector<char>& block);
    /// Whether the header block names an image of kind \a eType.
    bool hasImageKind(const std::vector<char>& block, tag_eimagetype eType) const;
    /// End of the analysed record that starts at \a nStart (see getAnalyzeInfoSize).
    qint64 analyzedEnd(qint64 nStart);
    /// Reads \a nSize bytes at \a nOffset of the importer's file.
    bool readAt(qint64 nOffset, char* pBuffer, qint64 nSize);

    QString m_strClickNumber;          ///< null until read
    bool m_bRecordsFound = false;
    QString m_strRecordsFile;          ///< the file in which the records were found
    bool m_bImageInfoPending = false;
    qint64 m_nRecordPos = 0;           ///< E: start of (0040,A160)
    qint64 m_nDelimiterPos = 0;        ///< D: first (FFFE,E0DD) after it
    qint64 m_nAnalyzedEnd = 0;         ///< end of the analysed record's text
};
