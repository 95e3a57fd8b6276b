#pragma once
/// \brief The description of one imaging instrument ("CameraInfo.txt") and its capabilities.
///
/// The description is a sectioned record whose "Camera System Info" section lists the
/// instrument's configuration keys, merged at load with the extension files "*.cfg" of the folder
/// "config" beside it and, for a removable filter wheel, the wheel's file in "emfilters". Loading
/// derives capability flags and numbers from the camera section. The instrument states that
/// outlive a run (accessories attached, filter wheel mounted) live in the settings store, group
/// "Current_Version"; the large-animal position lives in "UI_Status.txt" in the result-database
/// folder. The system never writes "CameraInfo.txt" or its extensions.
///
/// The record owns its sections (through its base); getCameraInfoSection() hands out the camera
/// section, valid until the record is emptied. Load a fresh object for each description: the
/// flags that a load does not reach keep what an earlier load left. Load failures are reported on
/// the debug output.

#include "hxformats_export.h"
#include "hxformats/records/PLClickInfo.h"

#include <QString>
#include <QStringList>

class HXFORMATS_EXPORT CPLCameraInfo : public CPLClickInfo {
public:
    CPLCameraInfo();
    ~CPLCameraInfo() override;

    /// Loads the description with its extensions and derives every field; true on success.
    bool loadCameraInfo(QString strPath);
    /// Reads the description text with its extensions into the record, deriving nothing.
    ESTATUS load(QString strPath);
    /// Collects into \a strExtensionText the camera keys of the extension files in \a strFolder
    /// that fit the instrument's system type; the status of the last file examined.
    ESTATUS loadCameraInfoExtensions(QString strFolder, QString& strExtensionText);
    /// Adds the key/value lines of a text file to the camera section.
    ESTATUS loadappend(QString strPath);
    /// Adds the key/value lines of a text to the camera section.
    ESTATUS addTextBuffer(QString strText);

    CPLSection* getCameraInfoSection();
    bool isWQV24Available();
    bool isLargeAnimalCapable();
    bool isLargeAnimalSelected();
    void setLargeAnimalState(bool bSelected);
    void setWQV24Attached(bool bAttached);
    void setZoomLensAttached(bool bAttached);
    /// Sets the mounted emission filter wheel. The name becomes a file name in "emfilters", so a
    /// name that is not a single path component is refused.
    void setCurrentFilterWheelName(QString& strName);
    void setVICChecked(bool bChecked);

    ESTATUS getKeyListWithSameKey(QString strKey, QStringList* plstKeys);
    ESTATUS getLensFStopStepList(QString strKey, QStringList* plstKeys);
    ESTATUS getKeylistFromKeyAndSubkey(QString strKey, QString strSubKey, QStringList* plstKeys);

    /// System type of a "System Configuration" text: 0, 1 or 2.
    static int systemTypeOf(const QString& strSystemConfiguration);

    int m_iSystemType = 0;
    CPLSection* m_pCameraInfoSection = nullptr;
    int m_iElectronicsTrayPartNumber = 0;
    int m_iLightsControlPolarity = -1;
    int m_iStructuredLightDelayCycles = 0;
    bool m_bFluorescenceKitInstalled = false;
    bool m_bFluorescenceXYMotors = false;
    bool m_bSophiaCamera = false;
    bool m_bFiducialPositions = false;
    bool m_bRotationStage = false;
    bool m_bEMCCDCamera = false;
    bool m_bOmegaController = false;
    bool m_bOmegaSecondOutput = false;
    bool m_bSecondFilterWheel = false;
    bool m_bOtherElectronicsTray = true;
    bool m_bUSBIOBoard = false;
    bool m_bUACBoard = false;
    bool m_bXrayController = false;
    bool m_bMultiViewSupport = false;
    bool m_bChipReader = false;
    bool m_bMultiViewImager = false;
    bool m_bDualFilterWheelSystem = false;
    bool m_bLargeAnimalCapable = false;
    bool m_bLargeAnimalSelected = false;
    bool m_bZoomLensSupported = false;
    bool m_bZoomLensAttached = false;
    bool m_bVICChecked = false;
    bool m_bCarreloEnabled = false;
    bool m_bSideViewMirror = false;
    bool m_bWQV24Attached = false;
    bool m_bFluorescenceKitMissing = false;
    QString m_strCurrentFilterWheelName = QStringLiteral("standard.xem");

private:
    void appendSelectedKeys(const QString& strKey, QStringList* plstKeys,
                            bool (*select)(const QString& key, const QString& strKey, const QString& strSubKey),
                            const QString& strSubKey);
    QString uiStatusFolder() const;
};
