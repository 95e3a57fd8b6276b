#pragma once
/// \brief Background summaries and the structured-light and fluorescent reference indexes.
///
/// A background summary is a sectioned record whose sections are renumbered on reading
/// ("Background Click1", "Background Click2", ... in file order) and whose "Time" values are
/// brought to two digits per part. A reference index holds one line per reference: a "***" marker
/// followed by ";"-separated key:value fields; each line that names a reference becomes one
/// section keyed by the reference kind and its number. The record owns its sections (through its
/// base) and saves in the base's form.

#include "hxformats_export.h"
#include "hxformats/records/PLClickInfo.h"

#include <QList>

class HXFORMATS_EXPORT CPLBkgSummaryInfo : public CPLClickInfo {
public:
    CPLBkgSummaryInfo();
    ~CPLBkgSummaryInfo() override;

    ESTATUS loadSectionData(QString& strSectionText, QString strSectionKey) override;
    ESTATUS addSection(CPLSection* pSection) override;
    ESTATUS removeSection(QString strSectionKey) override;
    ESTATUS loadTextBuffer(QString const& strText) override;

    /// Reads a background summary: 11 when the file cannot be opened, otherwise 0.
    virtual ESTATUS load(QString strPath);
    /// Reads a structured-light reference index ("Structure reference" lines).
    virtual ESTATUS SLload(QString strPath);
    /// Writes the record in the base's form; the status of the write.
    virtual ESTATUS save(QString strPath);
    virtual CPLSection* getSection(QString const& strSectionKey);
    virtual ESTATUS getSectionList(QList<CPLSection*>& sections);
    /// Reads a fluorescent reference index ("Fluorescent reference" lines).
    virtual ESTATUS FLload(QString strPath);

private:
    ESTATUS loadIndex(const QString& strPath, const QString& strReferenceKey);
};
