#pragma once
/// \brief The volume import dialog "Browse 3D Volumetric Data…": a folder tree is scanned in the
/// background and every folder holding a volume (DICOM series or multi-frame file, TIFF stack or
/// multi-page file, raw voxel file) becomes a row of nine columns; the current row's frames play in
/// a preview, the user narrows them to a start and an end frame, and Load hands the choice to the
/// multimodality palette.
///
/// The dialog owns the scan thread, the rows' records and the preview's images. The scan reaches
/// it only through its posted events 1100 to 1103; while it runs the dialog processes events in
/// `browse`, so its slots run nested there.

#include "browser/CVolBrowseManager.h"
#include "browser/CVolBrowseTreeItem.h"

#include "ui_C3DMMImportDialog.h"

#include "hxdicom/reader/CDicomReader.h"
#include "hxformats/common/HXSTypes.h"

#include <QBasicTimer>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class CHXDcmImage;
class CHXSSimpleImageView;
class CHXSStyledItemDelegate;
class CILImage;

class C3DMMImportDialog : public QDialog, public Ui::C3DMMImportDialog {
    Q_OBJECT

public:
    C3DMMImportDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~C3DMMImportDialog() override;

    virtual void init();
    /// Nothing to release beyond what the destructor frees.
    virtual void destroy() {}
    /// Asks for a folder, starting at the last one chosen in this run; empty or null on cancel.
    virtual QString getBrowsePath();
    /// Asks for a folder and browses it when it is readable.
    virtual void browseFolder();

    /// Shows the dialog; without listed data it asks for a folder first.
    void display();
    /// Full paths of the data to load: the one file, the selected frames' files, or the files of
    /// the start to the end frame.
    QStringList getUpdateFileDataSelection() const;
    bool isLoadInNewWindow() const { return m_bLoadInNewWindow->isChecked(); }
    QString getFolderPathToData() const { return m_strFolderPathToData; }
    /// Stops the preview and a running scan.
    void onCloseBrowseDialog();

    CVolBrowserTree* entryList() const { return m_pCompatibleDataList; }
    CVolBrowseListItemModel* listModel() const { return m_pListModel; }
    CHXSSimpleImageView* previewView() const { return m_pPreviewView; }
    CILImage* previewImage() const { return m_pPreviewImage.get(); }
    int frameCount() const { return m_nFrameCount; }
    bool isPreviewPlaying() const { return m_oPreviewTimer.isActive(); }
    bool isScanning() const { return m_pBrowseManager && m_pBrowseManager->isRunning(); }

    bool m_bCTDataSelected = false; ///< the current entry is a sequence's "CT Data" folder

signals:
    void emitLoadDataSignal();

public slots:
    void updateStatusMessage();
    void onSpanSliderValueChanged(int nLower, int nUpper);
    void onAutoPreviewClicked();
    /// One step of the automatic preview.
    void timerEvent(QTimerEvent* pEvent) override;
    virtual void onClickBrowse();
    /// Scans \a strFolderPath and waits for the scan, handling its events.
    virtual ESTATUS browse(QString strFolderPath);
    void onChangeCurrentFolderSelection(QModelIndex index);
    void onDoubleClickFolderSelection(QModelIndex index);
    void onExpandCurrentFolder(QModelIndex index);
    void onChangeCurrentFileSelection(int nRow);
    void onLoadButtonClicked();
    virtual void onSignalWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

protected slots:
    void aboutToActivateWindow();
    void onClickBrowsePath();
    void onClickAccButton();
    // The preview follows the frame slider; nothing else redraws it.
    void updatePreview() {}
    /// Whether the current entry can be loaded; prepares and shows its first frame.
    ESTATUS initData();
    ESTATUS initWithTIFF();
    /// A raw file: nothing to prepare.
    ESTATUS initWithRAW();
    ESTATUS initWithDICOM();
    void onFrameChanged(int nFrame);
    void onRangeChanged(int nFrame);
    void onStartFrameButtonClicked();
    void onEndFrameButtonClicked();
    void stopBrowsing();

protected:
    bool event(QEvent* pEvent) override;
    void customEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    /// The entry's rows and their records go; with \a bHeader also the column headers.
    void clearList();
    /// The nine cells of \a pInfo's row.
    QList<CVolBrowseTreeItem*> rowOf(CVolBrowserInfo* pInfo);
    /// Gray display of the preview image with the automatic range, then the view redraws.
    void showPreviewImage();
    /// The preview image from the \a nBytes pixel bytes of one DICOM frame.
    bool previewFromPixels(const void* pData, int nWidth, int nHeight, int nBytes, int nBits);
    void setFrameRange(int nFrames);
    QString firstFilePath() const;

    QString m_strFolderPathToData;
    QStringList m_lstDataFiles;
    CHXSSimpleImageView* m_pPreviewView = nullptr;
    QWidget* m_pParentWidget = nullptr;
    QString m_strBrowseRoot;
    CVolBrowseManager* m_pBrowseManager = nullptr;
    CVolBrowseListItemModel* m_pListModel = nullptr;
    CHXSStyledItemDelegate* m_pItemDelegate = nullptr;
    bool m_bAddToList = false;
    CVolBrowserTree* m_pCompatibleDataList = nullptr;
    QBasicTimer m_oPreviewTimer;
    bool m_bEntryChanging = false;
    QStringList m_lstListedFolders;
    QList<CVolBrowserInfo*> m_lstRecords; ///< the records of the rows listed
    int m_nProgressStep = 0;
    bool m_bBusyCursor = false;

    // The preview.
    bool m_bTIFFData = false;
    bool m_bRawData = false;
    bool m_bMultiFileData = false;
    bool m_bDcmImageData = false;
    std::unique_ptr<CHXDcmImage> m_pDcmImage;
    std::unique_ptr<CILImage> m_pPreviewImage;
    CDicomReader m_oDicomReader;
    int m_nFrameCount = 0;
};
