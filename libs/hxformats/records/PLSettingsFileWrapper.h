#pragma once
/// \brief An index file of saved items: each section pairs a menu name with a file name.
///
/// The result palettes keep one such file per result kind in a sequence's "XML" folder
/// ("BTOM.txt" and the like); the user preferences keep ROI menus and named presets the same way.
/// The wrapper is an acquisition record (it loads and saves through CPLClickInfo) that adds: the
/// choice of which sections belong to the index (their key contains the section-name tag), the
/// menu name of a section (a key, or the section name itself), look-ups from menu name to file
/// name and section, fresh section keys and automatic menu names, and a folder mode in which the
/// text files of a folder stand in for the sections.
///
/// File names read from an index are handed out only when they stay inside the index's folder:
/// a relative path without ".." steps. A wrapper lives for one operation of its user; changes stay
/// in memory until save().

#include "hxformats_export.h"
#include "hxformats/records/PLClickInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class HXFORMATS_EXPORT CPLSettingsFileWrapper : public CPLClickInfo {
public:
    /// Where menu names come from: the text files of a folder, or the sections of one file.
    enum LOAD_MODE { FOLDER_MODE = 0, FILE_MODE = 1 };

    CPLSettingsFileWrapper();
    explicit CPLSettingsFileWrapper(QString const& strSectionNameTag);
    CPLSettingsFileWrapper(QString const& strSectionNameTag, QString const& strAutoMenuNameTag);
    ~CPLSettingsFileWrapper() override;

    void setSectionNameTag(QString const& strTag);
    void setSettingsFileName(QString const& strPath);
    void setMenuNameTag(QString const& strTag);
    void setFileNameTag(QString const& strTag);
    void setAutoMenuNameTag(QString const& strTag);
    void setUseSectionNameForMenuName(bool bUse);
    QString getSettingsFileName() const;
    QString getMenuNameTag() const;
    QString getFileNameTag() const;
    QString getAutoMenuNameTag() const;
    QString getFolderPath() const;
    bool isUsingSectionNameForMenuName() const;
    void setFolderPath(QString const& strFolder);
    void setLoadMode(LOAD_MODE eMode);
    LOAD_MODE getLoadMode() const;

    ESTATUS load(QString const& strPath);
    ESTATUS load();
    ESTATUS save(QString const& strPath);
    ESTATUS save();

    /// The sections of the index, in file order (owned by the record).
    QList<CPLSection*> getSections();
    QList<CPLSection*> getSections(QString const& strText);
    QStringList getMenuNames();
    QStringList getMenuNames(QString const& strPrefix);
    /// The file name of the menu name, checked: each component one plain name and, for an index
    /// read from a file, inside the index's folder with links followed; empty otherwise.
    QString getFileNameForMenuName(QString const& strMenuName, QString const& strPrefix);
    /// The file name of the menu name as stored (index sections only), for readers of an older
    /// form that place and check the file themselves; empty when there is none.
    QString getStoredFileNameForMenuName(QString const& strMenuName);
    ESTATUS setFileNameForMenuName(QString const& strMenuName, QString const& strFileName);
    bool isUnique(QString const& strMenuName);
    CPLSection* getSectionByMenuName(QString const& strMenuName);
    QString getNextAvailableSectionName();
    QString getNextAvailableSectionName(QString const& strBase);
    QString getNextAvailableSectionName_core(QList<CPLSection*> const& sections, QString const& strBase);
    QString getNextAutoMenuName();
    QString getNextAutoMenuName(QString const& strText);
    QString getNextAutoMenuName_core(QList<CPLSection*> const& sections);

    ESTATUS addSection(QString const& strBase, QString const& strMenuName);
    ESTATUS addSection(QString const& strBase, QString const& strMenuName, QString const& strFileName);
    ESTATUS addSection(CPLSection* pSection) override;
    /// Sections are removed with removeSection(); these change nothing and return 31.
    ESTATUS deleteSection(QString const& strSectionKey);
    ESTATUS deleteSection(int nIndex);
    ESTATUS initFromSections(QList<CPLSection*>& sections);
    ESTATUS initFromROISections(QList<CPLSection*>& sections);

private:
    bool menuNameOf(CPLSection* pSection, QString& strMenuName);
    ESTATUS copySectionsIn(QList<CPLSection*>& sections, bool bROIOnly);
    QStringList textFilesOfFolder() const;

    QString m_strSectionNameTag;
    QString m_strSettingsFileName;
    QString m_strMenuNameTag = QStringLiteral("MenuName");
    QString m_strFileNameTag = QStringLiteral("FileName");
    QString m_strAutoMenuNameTag;
    LOAD_MODE m_eLoadMode = FILE_MODE;
    QString m_strFolderPath;
    bool m_bUseSectionNameForMenuName = false;
};
