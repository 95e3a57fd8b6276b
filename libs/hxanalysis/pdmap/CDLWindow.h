#pragma once
/// \brief The dialog that compares, on the subject's surface mesh, the photon density (or NTF
/// efficiency) maps measured from the images with those a tomographic reconstruction simulated.
///
/// The tomography palettes build it without a parent, load one map per wavelength
/// (loadWavelengths) or per image source (loadSources) and run it modally; the mesh and both map
/// sets stay the caller's and must outlive the dialog. It shows all maps at once, or one map with
/// a horizontal and a vertical profile plot through the mesh (measured against simulated), turns
/// the meshes with a thumb wheel, switches a log colour scale, and exports the profiles as text,
/// its composite picture as an image file, to the clipboard or to the printer. GUI thread only.

#include "hxanalysis_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class C3DMesh;
class CDLView;
class CHXSGLXYPlot1;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QtThumbWheel;

class HXANALYSIS_EXPORT CDLWindow : public QDialog {
    Q_OBJECT
public:
    /// \a pName is accepted for the callers and not used.
    CDLWindow(QWidget* pParent = nullptr, const char* pName = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CDLWindow() override;

    /// The trans-illumination source positions per image-source name, as fractions of the mesh's
    /// extent (stored by value).
    void setTransIllumXPts(const QHash<QString, QList<float> >& xPts);
    void setTransIllumYPts(const QHash<QString, QList<float> >& yPts);
    /// The view's cross-hairs for map \a nIndex (none when either hash lacks its name).
    void updateTranIllumCrossHairPos(C3DMesh* pMesh, int nIndex);

    /// Whether \a suffix is one of the image extensions the export knows (without case).
    static bool isKnownExtension(const QString& suffix);
    /// The extension of an image filter text; a null string for an unknown filter.
    static QString getSelectedFilter(const QString& filter);
    /// The image filters of the export, in the order offered before the user's preference.
    static QStringList exportFilters();
    /// The composite picture: selector row and view, with the profile plots and their positions
    /// when one map is shown.
    QImage getPrintImage();

    /// Status of the last export (0 written or nothing to do, 7 not written, 19 cancelled or
    /// refused name, 64 not writable).
    ESTATUS lastExportStatus() const { return m_eLastExportStatus; }

    // Widgets, for the palettes and tests.
    CDLView* view() const { return m_pView; }
    CHXSGLXYPlot1* horizontalPlot() const { return m_pHorzPlot; }
    CHXSGLXYPlot1* verticalPlot() const { return m_pVertPlot; }
    QComboBox* selector() const { return m_pSelector; }
    QtThumbWheel* thumbWheel() const { return m_pThumbWheel; }
    QCheckBox* logScaleBox() const { return m_pLogScale; }
    QLabel* horizontalValueLabel() const { return m_pHorzValue; }
    QLabel* verticalValueLabel() const { return m_pVertValue; }
    QLabel* selectorCaption() const { return m_pSelectorCaption; }
    QToolButton* exportDataButton() const { return m_pExportData; }
    int mapCount() const { return m_nWavelengths > 0 ? m_nWavelengths : m_nSources; }
    /// The last profile's values, sorted by position (count = profileCount()).
    const double* measuredProfile() const { return m_pdMeasuredProfile; }
    const double* simulatedProfile() const { return m_pdSimulatedProfile; }
    unsigned long profileCount() const { return m_nProfileCount; }

    /// The loads with the names given by value (the palettes' direct calls); the slots below
    /// take them by pointer, as connections by text name them.
    void loadWavelengths(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                         std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList waveNames);
    void loadSources(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                     std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList srcName,
                     EDISPLAYUNIT eDisplayUnit = HXS_UNIT_RADIANCE);

signals:
    /// Asks the owner to save the photon density maps of \a pParent into the folder \a strPath.
    void savePhotonDensityMaps(QWidget* pParent, QString strPath);

public slots:
    void onRotateY(int deg);
    void onSelChangeWavelengthCombo(int nIndex);
    /// The same loads; a null name list counts as an empty one.
    void loadWavelengths(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                         std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList* pWaveNames);
    void loadSources(C3DMesh* p3DMesh, std::vector<std::vector<float> >* pMeasuredPhotonMaps,
                     std::vector<std::vector<float> >* pSimulatedPhotonMaps, QStringList* pSrcNames,
                     EDISPLAYUNIT eDisplayUnit = HXS_UNIT_RADIANCE);
    void updateProfileLocations(C3DMesh* p3DMesh, std::vector<std::vector<float> >& pPhotonMap, int nIndex);
    void updateProfileData(bool bHorizontal);
    void onProfileExportButtonClicked();
    void onExportGraphics();
    void onClickCopyGraphics();
    void onClickPrintGraphics();

private:
    enum class EAttempt { Done, AskAgain };
    void exportProfile();
    EAttempt exportProfileOnce();
    EAttempt exportGraphicsOnce();
    /// The too-long, not-writable and overwrite checks shared by both exports.
    EAttempt checkTarget(const QString& strName, bool& bStop);
    void showProfileWidgets(bool bShow);
    void loadCommon(const QStringList& lstNames, const QString& strAllEntry);

    CDLView* m_pView = nullptr;
    CHXSGLXYPlot1* m_pHorzPlot = nullptr;
    CHXSGLXYPlot1* m_pVertPlot = nullptr;
    QComboBox* m_pSelector = nullptr;
    QLabel* m_pHorzCaption = nullptr;
    QLabel* m_pVertCaption = nullptr;
    QLabel* m_pHorzValue = nullptr;
    QLabel* m_pVertValue = nullptr;
    QLabel* m_pSelectorCaption = nullptr;
    QtThumbWheel* m_pThumbWheel = nullptr;
    QCheckBox* m_pLogScale = nullptr;
    QToolButton* m_pExportData = nullptr;
    QFrame* m_pSeparator = nullptr;
    C3DMesh* m_pMesh = nullptr;
    std::vector<std::vector<float> >* m_pMeasured = nullptr;
    std::vector<std::vector<float> >* m_pSimulated = nullptr;
    int m_nWavelengths = 0;
    int m_nSources = 0;
    QStringList m_lstMapNames;
    double* m_pdMeasuredProfile = nullptr;
    double* m_pdSimulatedProfile = nullptr;
    unsigned long m_nProfileCount = 0;
    QToolButton* m_pExportGraphics = nullptr;
    QToolButton* m_pCopy = nullptr;
    QToolButton* m_pPrint = nullptr;
    QHash<QString, QList<float> > m_hashTransIllumX;
    QHash<QString, QList<float> > m_hashTransIllumY;
    ESTATUS m_eLastExportStatus = HXS_NO_PROBLEM;
};
