#pragma once
/// \brief The "Image Information" window (`CHXSClickPalette`): a read-only browser of the
/// acquisition, analysed and sequence records behind the loaded data.
///
/// The user picks a sequence (or "Individual Images") and an image; the section table lists the
/// sections of the chosen record and the key table the entries of the section clicked. The tab
/// "Image Info" shows the image's acquisition and analysed records, "Sequence Info" the
/// sequence's record. The window keeps no copy of any record: every choice reads the records of
/// the loaded datasets and sequences again, and it never changes one. The application owns the
/// one instance; its widgets are Qt children. GUI thread only.

#include "hxformats/common/HXSTypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CHXSSortingTable;
class CPLClickInfo;
class CPLSection;
class CPLSequenceInfo;
class QCheckBox;
class QComboBox;
class QSizeGrip;
class QSplitter;
class QTabBar;
class QTableWidgetItem;

class CHXSClickPalette : public QDialog {
    Q_OBJECT

public:
    /// The name, when given, becomes the object name.
    CHXSClickPalette(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSClickPalette() override;

    /// Appends the record's click number to the image list when it belongs to what the list shows.
    /// 16 for a null record or a click number without a loaded dataset.
    virtual ESTATUS appendClickInfo(CPLClickInfo* pInfo);
    virtual ESTATUS removeClickInfo(CPLClickInfo* pInfo);
    virtual void showListView(bool bShow);
    /// Puts the sequence's identifier on top of the sequence list; 34 without one.
    virtual ESTATUS appendSequenceClickInfo(CPLSequenceInfo* pInfo);
    virtual ESTATUS appendClickInfo(CPLClickInfo* pInfo, CPLClickInfo* pUnused);

    QComboBox* sequenceCombo() const { return m_pSequenceCB; }
    QComboBox* clickCombo() const { return m_pClickCB; }
    QCheckBox* allSectionsCheckBox() const { return m_pAllSectionsCheckBox; }
    CHXSSortingTable* sectionTable() const { return m_pDatasetView; }
    CHXSSortingTable* keyTable() const { return m_pSectionListView; }
    QTabBar* tabBar() const { return m_pTabBar; }
    QString rememberedSectionKey() const { return m_strSectionKey; }

public slots:
    virtual void onClickDataListView(QTableWidgetItem* pItem);
    virtual void onActivatedSequenceCB(int nIndex);
    virtual void onActivatedClickCB(int nIndex);
    virtual void updateClickInfoEntries();
    bool createSizeGrip();
    void onTabChanged(int nIndex);

protected slots:
    virtual void languageChange();
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    virtual void onCheckAllSections(int nState);

protected:
    bool event(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    virtual void destroy() {}

private:
    void setupForm();
    void init();
    bool isImageInfoView() const;
    void clearTables();
    /// Adds a row for the section; false when its key or name cannot be read.
    bool addSectionRow(CPLSection* pSection);
    void selectRememberedRow();
    void listFiltered(const QString& strClickNumber);
    void listAll(const QString& strClickNumber);

    QComboBox* m_pSequenceCB = nullptr;
    QComboBox* m_pClickCB = nullptr;
    QCheckBox* m_pAllSectionsCheckBox = nullptr;
    QSplitter* m_pSplitter = nullptr;
    CHXSSortingTable* m_pDatasetView = nullptr;
    CHXSSortingTable* m_pSectionListView = nullptr;
    QTabBar* m_pTabBar = nullptr;
    QSizeGrip* m_pSizeGrip = nullptr;
    QString m_strSectionKey;
    QStringList m_lstFixedSections;
};
