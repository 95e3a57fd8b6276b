#pragma once
/// \brief The overview of a trans-illumination sequence: the photograph of the subject with the
/// average of the luminescent images laid over it in colour and a yellow cross at every source
/// spot, for all excitation/emission filter pairs or one, restricted to the acquisitions taken
/// with the sequence's most frequent field of view.
///
/// `CHXSTransIllumOverviewView` builds the picture and draws the crosses; it owns the overlay and
/// the averaged luminescent image it made. `CHXSTransIllumOverviewWindow` owns a small control
/// widget (filter pair, export, snapshot) and the view, fills the filter list and chooses the
/// field of view. A host places the control widget and the view. GUI thread only.

#include "hxcore_export.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxformats/common/HXSTypes.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSOverlayImage;
class CHXSSequenceDataset;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

class HXCORE_EXPORT CHXSTransIllumOverviewView : public CHXSSimpleImageView {
    Q_OBJECT

public:
    explicit CHXSTransIllumOverviewView(QWidget* pParent = nullptr, const char* pszName = nullptr,
                                        CILImage* pImage = nullptr);
    ~CHXSTransIllumOverviewView() override;

    void setSeqDataset(CHXSSequenceDataset* pSequence) { m_pSequence = pSequence; }
    CHXSSequenceDataset* getSeqDataset() const { return m_pSequence; }
    void setMajorFOV(QString strFOV) { m_strMajorFOV = strFOV; }
    QString getMajorFOV() const { return m_strMajorFOV; }
    void setExEmPair(QString strPair);
    QString getExEmPair() const { return m_strPair; }
    void setTransIlluminationPointsVisible(bool bVisible);
    bool arePointsVisible() const { return m_bPointsVisible; }

    /// Builds the picture: the photograph of the major field of view with the averaged luminescent
    /// image over it.
    void createOverview();
    /// The average of the qualifying acquisitions' luminescent images at binning 8 (a new image
    /// the caller owns).
    CILImage* findAvgLuninImage();
    void showTransilluminationPoints(QString strPair);
    void renderTransIlluminationSource(CHXSDataset* pDataset);
    CHXSOverlayImage* getOverlay() const { return m_pOverlay; }

    /// The filter-pair text ("excitation / emission") and the field-of-view text of an acquisition.
    static QString pairText(CHXSDataset* pDataset);
    static QString fovText(CHXSDataset* pDataset, tag_eimagetype eKind);
    /// The acquisitions of the sequence that qualify for \a strPair and the major field of view.
    QList<CHXSDataset*> qualifyingDatasets(const QString& strPair) const;

protected:
    void paintGL() override;

private:
    bool m_bPointsVisible = false;
    QString m_strPair = QStringLiteral("All");
    QString m_strMajorFOV;
    CHXSSequenceDataset* m_pSequence = nullptr;
    CHXSOverlayImage* m_pOverlay = nullptr;
    CILImage* m_pAverage = nullptr;
};

class HXCORE_EXPORT CHXSTransIllumOverviewWindow : public QObject {
    Q_OBJECT

public:
    CHXSTransIllumOverviewWindow();
    ~CHXSTransIllumOverviewWindow() override;

    void createOverview(CHXSSequenceDataset* pSequence);
    /// The most frequent field-of-view text; among equal counts the one seen first latest, unless
    /// one of them equals the shelf text.
    static QString majorFieldOfView(const QStringList& lstFOVs, const QString& strShelf);

    QWidget* controlWidget() const { return m_pControl; }
    CHXSTransIllumOverviewView* view() const { return m_pView; }
    QComboBox* filterPairs() const { return m_pCombo; }
    QString windowName() const { return m_strName; }
    QIcon windowIcon() const { return m_oIcon; }

    /// The steps of an export to a chosen name: the folder path, known extensions, the chosen
    /// filter's extension.
    static QString getFolderPath(const QString& strPath);
    static bool isKnownExtension(const QString& strSuffix);
    static QString getSelectedFilter(const QString& strFilter);
    /// Completes a chosen file name with the filter's extension when its own is not a known one.
    static QString completedFileName(QString strPath, const QString& strFilter);
    /// Writes the view's frame to \a strPath (completed with the filter's extension). 0 written;
    /// 64 folder not writable; -1 the name is too long or the user chose not to overwrite (ask
    /// again); -2 cancelled; other values the exporter's status. Messages are shown here.
    int exportTo(const QString& strPath, const QString& strFilter, QString* pWritten = nullptr);
    /// Saves the frame as "Transillumination_Overview.PNG" in the sequence folder; the status.
    ESTATUS saveSnapshot();

public slots:
    void onExportButtonClicked();
    void onSnapShotButtonClicked();
    void onChangeWavelenghCB(QString strPair);

private:
    QString m_strName;
    QIcon m_oIcon;
    QWidget* m_pControl = nullptr;
    QLabel* m_pLabel = nullptr;
    QComboBox* m_pCombo = nullptr;
    QToolButton* m_pExportButton = nullptr;
    QToolButton* m_pSnapshotButton = nullptr;
    CHXSTransIllumOverviewView* m_pView = nullptr;
};
