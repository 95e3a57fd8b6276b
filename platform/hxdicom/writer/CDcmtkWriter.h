#pragma once
/// \brief Writer of 8-bit grey secondary-capture DICOM files through DCMTK.
///
/// One writer makes one file: the caller sets the geometry, identifiers, dates and patient
/// details, calls `generateDicomFile` with the frame count and size, hands every frame to
/// `addFrameToDICOM` and ends with `saveDicomFileAs`. A single frame is written as a Secondary
/// Capture image, several frames as one Multi-frame Grayscale Byte Secondary Capture image;
/// both in explicit VR little endian, uncompressed, MONOCHROME2, 8 bits, one sample.
///
/// The file's implementation version name is "HXS3D_" followed by the version given to
/// `setImplementationVersion` (kept to 16 characters), so the volume viewer knows the file as
/// one of the system's own. Slice Location carries the same decimal text as the matching
/// component of Image Position. The file is written under a temporary name beside the target
/// and renamed over it only when the whole write succeeded: a failed save leaves no file and an
/// existing target unchanged. Status results are the system's status codes as plain ints (names
/// in `hxdicom::DicomStatus`). DCMTK stays private to this layer; neither copied nor assigned.

#include "hxdicom_export.h"

#include <QString>

#include <memory>

class HXDICOM_EXPORT CDcmtkWriter {
public:
    CDcmtkWriter();
    ~CDcmtkWriter();

    CDcmtkWriter(const CDcmtkWriter&) = delete;
    CDcmtkWriter& operator=(const CDcmtkWriter&) = delete;

    /// A new unique identifier: \a kind 0 for a study, 1 for a series, 2 for an SOP instance.
    static QString generateUniqueIdentifier(int kind);
    /// The decimal text (at most 16 characters) a value is written with.
    static QString decimalText(double value);
    /// The implementation version name for \a version: "HXS3D_" + version, cut to 16 characters.
    static QString implementationVersionName(const QString& version);

    void setImplementationVersion(const QString& version);
    /// Image Position (Patient) in mm.
    void setImagePosition(double x, double y, double z);
    /// Image Orientation (Patient): the row and column direction cosines.
    void setImageOrientation(double rowX, double rowY, double rowZ, double colX, double colY, double colZ);
    /// Pixel Spacing in mm: between rows, between columns.
    void setPixelSpacing(double rowSpacing, double columnSpacing);
    /// Spacing Between Slices (and Slice Thickness) in mm.
    void setSliceSpacing(double spacing);
    /// Slice Location in mm.
    void setAxialLocation(float location);
    /// Patient's Name, Patient ID, Patient's Birth Date and Patient's Sex.
    void setPatientDetails(const QString& name, const QString& id, const QString& birthDate, const QString& sex);
    /// Study, Series and SOP Instance UIDs.
    void setUniqueIdentifiers(const QString& study, const QString& series, const QString& instance);
    /// Study and Content Date (yyyyMMdd) and Time (hhmmss).
    void setDateTime(const QString& date, const QString& time);
    /// Instance Number.
    void setInstanceNumber(int number);

    /// Starts the image: \a frames frames of \a rows x \a columns 8-bit pixels; \a samples must be
    /// 19 for a count or size below 1, another sample count or a size whose pixel length DICOM
    /// cannot hold; 0 on success.
    int generateDicomFile(int frames, int rows, int columns, int samples);
    /// Appends one frame of rows x columns bytes. 33 before `generateDicomFile` or past the frame
    /// count, 16 for a null buffer; 0 on success.
    int addFrameToDICOM(const char* pFrame);
    /// Frames added so far.
    int framesAdded() const;

    /// Writes the file. 33 unless every frame was added, 7 when the file cannot be written or
    /// put in place; 0 on success.
    int saveDicomFileAs(const QString& path);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
