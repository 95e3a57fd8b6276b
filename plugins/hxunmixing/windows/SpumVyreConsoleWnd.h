#pragma once
/// \brief The unmixing console as the engine sees it: cube, spectra, unmixed pictures and the
/// state the engine reads and writes.
///
/// The console shows the image cube and the unmixed component pictures, holds the component
/// spectra and the note of a result, and signals Unmix (`finished` with 1) and Close (`finished`
/// with 0). Here it keeps that state plainly: its spectrum list and the copy saved when it was last
/// marked not modified, the wizard mode, the cube it was given and its RGB picture, the range boxes,
/// the colour palette settings, the Cherenkov decay-correction state and the click list of the
/// cube's slices. Its tool-bar frame (object name "ConsoleToolbar") holds the Export As Sequence,
/// Print and Copy buttons. The rows, plot and drawing tools are built by the palette's work on the
/// console.

#include "numerics/ImageCube.h"
#include "records/SpectrumRecords.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

#include <QDialog>
#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class CHXSDistributionView;
class CILImage;
class QFrame;
class QPushButton;

class SpumVyreConsoleWnd : public QDialog
{
    Q_OBJECT
public:
    SpumVyreConsoleWnd(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~SpumVyreConsoleWnd() override;

    void setSequenceID(const QString& strID) { m_strSequenceID = strID; }
    QString getSequenceID() const { return m_strSequenceID; }
    CHXSDistributionView* getMultiImageView() const { return m_pMultiImageView; }

    QList<SpectrumPlotParams> getSpectrumList() const { return m_lstSpectra; }
    void setSpectrumList(QList<SpectrumPlotParams>& lstSpectra) { m_lstSpectra = lstSpectra; }
    /// One spectrum row per probe name (named after it, coloured by position).
    void setProbeInfo(const QStringList& lstProbes);
    QStringList getProbeInfo() const { return m_lstProbes; }

    void setWizardMode(bool bWizard) { m_bWizardMode = bWizard; }
    bool isWizardMode() const { return m_bWizardMode; }

    void setImageCube(QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis, CImageCube* pCube);
    void setImageCubeImage(QImage* pImage);
    QImage getImageCubeImage() const { return m_oCubeImage; }
    QList<SSD_KeyPair> getCubeKeys() const { return m_lstCubeKeys; }
    ESD_AXIS getCubeAxis() const { return m_eCubeAxis; }

    void clearMultiImageView();
    void addImageToMultiImageView(CILImage* pImage, QString strName);
    QStringList getMultiImageNames() const { return m_lstImageNames; }
    void setColorBarAndMinMaxTagPositons() {}
    /// The two range boxes, percentages divided by 100.
    void getDataRange(double& dLow, double& dHigh) const;
    void setDataRange(double dLowPercent, double dHighPercent);
    void setColorPalette(tag_edisplayunit eUnit, bool bNTF, HXS_COLORTABLE_TYPES eTable, double dMin, double dMax,
                         bool bReverse, bool bLog);
    void focusImageCubeTab(bool bCube) { m_nCurrentTab = bCube ? 0 : 1; }
    int currentTab() const { return m_nCurrentTab; }

    /// false also takes the saved spectrum list (what a result save writes).
    void setModified(bool bModified);
    bool isModified() const { return m_bModified; }
    QList<SpectrumPlotParams> getSavedSpectrumList() const { return m_savedSpectrumList; }

    QString getNote() const { return m_strNote; }
    void setNote(const QString& strNote) { m_strNote = strNote; }
    /// The saved spectrum list as a "SpectrumList" element (one "Component" element per spectrum).
    QDomElement toXML(QDomDocument& oDoc) const;

    void setCherenkovCorrectionStatus(const QString& strIsotope, double dHalfLifeSeconds, bool bApplied);
    QString getUserSelectedIsotope() const { return m_strIsotope; }
    double getHalfLifeSeconds() const { return m_dHalfLife; }
    bool isDecayCorrectionApplied() const { return m_bDecayApplied; }

    void setClickList(const QVector<QString>& vClicks) { m_vClickList = vClicks; }
    QVector<QString> getClickList() const { return m_vClickList; }

    /// The picture the Print and Copy buttons hand on: the current tab's picture.
    QImage getPrintImage() const;

    QFrame* m_pToolbar = nullptr;
    QPushButton* m_pExportAsSequence = nullptr;
    QPushButton* m_pPrintButton = nullptr;
    QPushButton* m_pCopyToClipboardButton = nullptr;
    /// Cancel offers to save the existing result.
    bool m_bAskToSaveOnCancel = false;
    tag_edisplayunit m_eUnit = HXS_UNIT_COUNTS;
    bool m_bNTF = false;
    HXS_COLORTABLE_TYPES m_eColorTable = static_cast<HXS_COLORTABLE_TYPES>(1);
    double m_dPaletteMin = 0.0;
    double m_dPaletteMax = 1.0;
    bool m_bReverse = false;
    bool m_bLogScale = false;

public slots:
    void onTabSelected(QString strTab) { m_strSelectedTab = strTab; }

signals:
    void individualScaleSignal(bool bIndividual);
    void askToSaveExistingResult();
    void updateColorBarSize();

private:
    QString m_strSequenceID;
    CHXSDistributionView* m_pMultiImageView = nullptr;
    QList<SpectrumPlotParams> m_lstSpectra;
    QList<SpectrumPlotParams> m_savedSpectrumList;
    QStringList m_lstProbes;
    bool m_bWizardMode = false;
    QList<SSD_KeyPair> m_lstCubeKeys;
    ESD_AXIS m_eCubeAxis = SD_AXIS_EMISSION;
    QImage m_oCubeImage;
    QStringList m_lstImageNames;
    double m_dLowPercent = 0.0;
    double m_dHighPercent = 100.0;
    int m_nCurrentTab = 0;
    bool m_bModified = false;
    QString m_strNote;
    QString m_strIsotope = QStringLiteral("Undefined");
    double m_dHalfLife = 0.0;
    bool m_bDecayApplied = false;
    QVector<QString> m_vClickList;
    QString m_strSelectedTab;
};
