#pragma once
/// \brief The organ-atlas import dialog: the organ mesh files of a reference subject, the skin
/// among them, the skin's implicit polynomial (fitted on a worker thread) and the ".atlas" file
/// saved into the active sequence's "organs" folder.
///
/// The atlas holds the chosen organ files in their chosen order, then one "implicit_mesh.xml" of
/// the last generation. That document is written beside the skin file (or, where that folder is
/// not writable, into a temporary folder of the dialog), so the entry always carries this
/// generation's document. Every entry must be readable before the atlas is written, and a failed
/// save leaves an existing atlas as it was. GUI thread only, but for the fit.

#include "ui_CHXSImportOrganAtlas.h"

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>

class C3DMesh;
class QTemporaryDir;

class CHXSImportOrganAtlas : public QDialog, public Ui::CHXSImportOrganAtlas {
    Q_OBJECT

public:
    CHXSImportOrganAtlas(QWidget* pParent = nullptr, const QString& strName = QString(), bool bModal = false,
                         Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CHXSImportOrganAtlas() override;

    void init();
    /// The entries the atlas would hold now, in order.
    QStringList atlasEntries() const;
    /// The implicit mesh document of the last generation, empty before one.
    QString implicitMeshPath() const { return m_strImplicitPath; }
    C3DMesh* skinMesh() const { return m_pSkinMesh; }

    bool m_bFilesAdded = false;
    bool m_bBusy = false;
    bool m_bCoefficientsGenerated = false;
    bool m_bAtlasSaved = false;

public slots:
    void onActivateSkinFileCombo();
    void onClickAddFiles();
    void onClickCalculate();
    void onClickSave();
    void onClickClose();
    virtual void languageChange();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;

private:
    /// True when the dialog may close now (asks when work would be lost).
    bool mayClose();
    /// The writer's entries: the organ files in order, then this generation's document.
    void rebuildWriterList();
    bool askSkinName();
    /// Writes the document of the last fit; the path written, empty when nothing could be.
    QString writeImplicitMesh(const QString& strSkinPath, const QByteArray& oDocument);

    CHXSDatabaseFileWriter m_oAtlasWriter;
    QMap<QString, QString> m_mapOrganFiles;
    C3DMesh* m_pSkinMesh = nullptr;
    QStringList m_lstOrganPaths;
    QString m_strImplicitPath;
    std::unique_ptr<QTemporaryDir> m_pFallbackDir;
};
