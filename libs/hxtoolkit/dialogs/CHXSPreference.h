#pragma once
/// \brief The "Preferences" dialog (`CHXSPreference`): the active user's general settings, default
/// units and label set, colour tables, ROI line colours, 2D and 3D view colours and sizes, and the
/// pages that other parts of the program add.
///
/// One dialog serves the whole run. Its built-in pages are "General", "Options" and "Theme" (with
/// "Image View" and "3D View"); other pages join with `addPreferenceTab` / `insertPreferenceTab`
/// before the first show, when every control of every page is connected to the change tracking
/// that enables Apply. Apply (and OK) tells the pages through the preference signal object, stores
/// the dialog's choices in the active user's records, writes the files of every user that needs
/// it and announces the new settings. Pages never write files. The sources are split by concern:
/// the frame and change tracking, the General and Options pages, the Image View page and the 3D
/// View page.

#include "hxtoolkit_export.h"

#include "hxtoolkit/preferences/CHXPreference.h"

#include <QDialog>

#include <memory>

namespace hxprefs {
struct SColorPreset;
}

class CHXSPalettePixmapView;
class CPLPreferenceUser;
class QKeyEvent;
class QLabel;
class QShowEvent;
class QTabWidget;

namespace Ui {
class CHXSPreference;
}

class HXTOOLKIT_EXPORT CHXSPreference : public QDialog {
    Q_OBJECT

public:
    CHXSPreference(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSPreference() override;

    /// The generated form: callers and tests reach the page widgets through it.
    Ui::CHXSPreference* form() const { return m_pUi.get(); }

    void addPreferenceTab(QString strTitle, QWidget* pPage);
    void insertPreferenceTab(int nIndex, QString strTitle, QWidget* pPage);
    void addChildTab(QTabWidget* pTabs, QString strTitle, QWidget* pPage, bool bConnectPage);
    void insertChildTab(QTabWidget* pTabs, int nIndex, QString strTitle, QWidget* pPage, bool bConnectPage);
    QTabWidget* getMainTabWidget() const;
    /// The "General" page, which every opening brings to the front.
    QWidget* generalPage() const;

    /// Reads the user's section "General User Setting" into the settings' record.
    void loadGeneralSettings(CPLPreferenceUser* pUser);
    /// Shows the record of the settings on the "General" page.
    virtual void setCustomizeToolStates();
    /// Copies the "General" page into the record and has it written.
    virtual void saveCustomizeToolStates();
    /// Shows the active user's "3D View Preferences" on both "Theme" pages.
    void loadThemeSettings();
    /// Fills the 3D view record from both "Theme" pages and stores it in the active user's file when
    /// it differs from the stored one; true when stored or nothing had to be stored.
    bool save3DViewSettings();

    /// The dialog's working copy of the 3D view record.
    S3DViewSettings m_s3DViewSettings;
    CHXSPalettePixmapView* m_pLuminPixmapView = nullptr;
    CHXSPalettePixmapView* m_pFluorPixmapView = nullptr;
    CHXSPalettePixmapView* m_p3DVolumePixmapView = nullptr;

signals:
    void preferenceChanged();
    void loadPreferences();
    void advancedOptionChanged(bool);

public slots:
    virtual void updateGeneralUserSetting();
    virtual void onDefaultPushBtnClicked();
    virtual void onClickSolidColorButton();
    virtual void onClickGradientTopColorButton();
    virtual void onClickGradientBottomColorButton();
    void onClickLoadDefaultsButton();
    virtual void onClickLoadPaletteDefaultsButton();
    virtual void onClick3DViewRadioButtons();
    virtual void onTabChange();
    virtual void updateLuminPixmap(int nIndex = 0);
    virtual void updateFluorPixmap(int nIndex = 0);
    void onClickLuminROILineColorButton();
    void onClickFluorescentROILineColorButton();
    void onClickROILineColorDefaultsButton();
    void onSelChangeColorTableCombo(int nIndex);
    void onClick3DSettingsDefaultsButton();
    void onClick2DBackgroundDefaultsButton();
    void onChange3DPresetColorCombo(int);
    void update3DVolumeCTPixmap(int nIndex);
    void onAdvancedOptionChanged(bool bFlag);
    void onClickResetButton();
    void onClickResetCTTargetTypeButton();
    virtual void onClickCancel();
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    virtual void onChange3DTextSizeCombo(int index);
    virtual void onChange2DTextSizeCombo(int index);
    void loadUserPreferences(QString strUserID);
    void onClickApplyButton();

protected slots:
    virtual void languageChange();
    void enableApplyButton();
    virtual void onClickEditLabelChoices();
    virtual void onClickOK();
    virtual void onClickTPCheckBox();
    virtual void onClickSaveList();
    virtual void onClick2DSolidColorButton();
    virtual void onClick2DTextColorButton();
    virtual void onClick3DTextColorButton();
    virtual void onClick3DSurfaceColorButton();
    virtual void onClick3DVolumeColorPaletteDefaultButton();

protected:
    virtual void enableUI();
    virtual void init();
    void showEvent(QShowEvent* pEvent) override;

private:
    void connectTabControls();
    void connectChildren(QWidget* pWidget);
    void makeConnection(QWidget* pWidget);
    /// The General and Options combos filled at construction.
    void fillGeneralCombos();
    /// The Image View page's share of the construction before and after the 3D page's.
    void initImageViewPage();
    void finishImageViewPage();
    /// The 3D View page's share of the construction.
    void init3DViewPage();
    /// Shows the 3D record on the 3D View page (theme loading).
    void show3DViewRecord(bool bAtConstruction);
    /// Shows the 3D record's background kind and its five colour swatches.
    void show3DBackgroundAndSwatches();
    /// Appends the customised mark to the current preset item.
    void markPreset();
    /// Opens the colour chooser on \a pSwatch; true when a colour was chosen (and painted).
    bool chooseSwatchColor(QLabel* pSwatch, const QString& strCaption);
    /// Opens the colour chooser on \a pSwatch and marks the preset customised when the chosen
    /// colour differs from the current preset's colour \a pPresetColor.
    void choosePresetSwatchColor(QLabel* pSwatch, const QString& strCaption,
                                 QColor hxprefs::SColorPreset::*pPresetColor);
    /// Selects \a strText in the size box, or puts it on the current item.
    static void selectTextSize(class QComboBox* pCombo, int nSize);

    std::unique_ptr<Ui::CHXSPreference> m_pUi;
    bool m_bTabControlsConnected = false;
    bool m_bApplying = false;
};

/// Paints \a pSwatch with \a oColor (the background brush of every colour group).
HXTOOLKIT_EXPORT void setSwatchColor(QLabel* pSwatch, const QColor& oColor);
/// The colour a swatch shows.
HXTOOLKIT_EXPORT QColor swatchColor(const QLabel* pSwatch);
