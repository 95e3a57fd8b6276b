#pragma once
/// \brief One volume of the volume data viewer: a stack of grey frames from a DICOM series, a
/// multi-frame DICOM file or grey TIFF files, shown one frame at a time, stepped with a slider and
/// a spin box, played at 30 frames a second, with a page listing the DICOM header entries.
///
/// Files of the system's own volume export (version name with "HXS3D" or "Helvix") are read
/// through `CDicomReader`, every other DICOM file through `CHXDcmImage`.

#include "ui_CDicomViewer.h"

#include "hxdicom/reader/CDicomReader.h"

#include <QBasicTimer>
#include <QList>
#include <QStringList>
#include <QWidget>

class CDicomView;
class CHXDcmImage;
class CHXSSliderSpinCombo;
class CILImage;
class QDoubleSpinBoxEx;

class CDicomViewer : public QWidget, public Ui::CDicomViewer {
    Q_OBJECT

public:
    /// The widget starts without a parent: the window reparents it as a tab page.
    explicit CDicomViewer(QWidget* pParent = nullptr);
    ~CDicomViewer() override;

    /// Loads the volume of \a files and shows its first frame: 0 when ready (also for a raw
    /// volume, which loads nothing), 30 when the files are no supported volume, 65 when the first
    /// file cannot be read.
    int initWithData(QStringList files);
    int initWithTIFF(QStringList files);
    int initWithDICOM(QStringList files);
    /// Fills the information page from the DICOM header.
    void loadDICOMInfo();

    CILImage* getCurrentImage() { return m_pImage; }
    CDicomReader* getDicomReader() { return &m_oDicomReader; }
    void setViewerName(const QString& strName) { m_strViewerName = strName; }
    QString getViewerName() const { return m_strViewerName; }

    CDicomView* getDicomImageView() const { return m_pDicomImageView; }
    CHXSSliderSpinCombo* getSliderSpinCombo() const { return m_pSliderSpinCombo; }
    QDoubleSpinBoxEx* getFrameSpinBox() const { return m_pFrameSpinBox; }
    QStringList getFileList() const { return m_oFileList; }
    QList<int> getFrameEndList() const { return m_oFrameEndList; }
    int getFrameCount() const { return m_nFrameCount; }
    bool isImageRoad() const { return m_bDcmImage; }
    bool isTIFF() const { return m_bTIFF; }
    bool isRAW() const { return m_bRAW; }
    bool isPlaying() const { return m_oPreviewTimer.isActive(); }

public slots:
    void onInfoClicked();
    void onPreviewClicked();
    void onFrameChanged(int nFrame);
    void timerEvent(QTimerEvent* pEvent) override;
    /// Stops playback; the tab number is not used.
    void currentDicomViewerChanged(int nIndex);

private:
    void setFrameControls();
    void showFrame();
    void stopPlayback();
    /// Makes `m_pImage` from the image road's current pixel data; false without data.
    bool imageFromDcmImage(unsigned int nFrame);
    bool firstFileExists() const;

    QStringList m_oFileList;
    CDicomView* m_pDicomImageView = nullptr;
    CDicomReader m_oDicomReader;
    CILImage* m_pImage = nullptr;
    QString m_strViewerName;
    CHXSSliderSpinCombo* m_pSliderSpinCombo = nullptr;
    QDoubleSpinBoxEx* m_pFrameSpinBox = nullptr;
    QBasicTimer m_oPreviewTimer;
    int m_nFramesPerSecond = 30;
    bool m_bMultipleFiles = false;
    int m_nFrameCount = 0;
    QList<int> m_oFrameEndList;
    CHXDcmImage* m_pDcmImage = nullptr;
    bool m_bDcmImage = false;
    bool m_bTIFF = false;
    bool m_bRAW = false;
};
