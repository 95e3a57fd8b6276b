#pragma once
/// \brief The menu names of an optical-property settings file: tissue sets and source models.
///
/// The settings file is a sectioned record with sections "Tissue Properties 1", "Tissue
/// Properties 2", ... and "Source Model 1", ...; each may name itself for menus by its "MenuName"
/// key. The numbering stops at the first missing section.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

class HXFORMATS_EXPORT CPLOptPropInfo {
public:
    CPLOptPropInfo();
    virtual ~CPLOptPropInfo();

    /// Refills both name lists from the settings file; 0 or the status of loading the file.
    ESTATUS readSettingFile(QString strPath);
    QStringList getTissueMenuNames() const;
    QStringList getSourceModelMenuNames() const;

private:
    QStringList m_lstTissueMenuNames;
    QStringList m_lstSourceModelMenuNames;
};
