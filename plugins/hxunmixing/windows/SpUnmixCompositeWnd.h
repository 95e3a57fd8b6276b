#pragma once
/// \brief The composite window as the engine sees it: its layers and its current picture.
///
/// The composite window blends the component images into one colour picture per image set, with
/// one control per component (`SCompositeImageControl`). The engine hands it the layers with
/// `SetupImageList` and an X-ray image with `AddXray`; it keeps its current RGB picture and
/// announces a change with `updateImageCubeRGB`. Its tool bar ("SpUnmixCompositeWndToolbar") holds
/// the Print and Copy buttons. The rendering and controls come with the palette's work on it.

#include "engine/SpumVyreTypes.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <vector>

class CILImage;
class QFrame;
class QPushButton;

class SpUnmixCompositeWnd : public QDialog
{
    Q_OBJECT
public:
    SpUnmixCompositeWnd(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~SpUnmixCompositeWnd() override;

    QPushButton* getPrintButton() const { return m_pPrintButton; }
    QFrame* getCompositeToolbar() const { return m_pToolbar; }
    void setCurrentView(int nView) { m_nCurrentView = nView; }
    int getCurrentView() const { return m_nCurrentView; }
    void SetupImageList(CILImage* pPhoto, VTNT::Matrix<double>& oConcentrations, int nUnit, std::vector<int> vMask,
                        int nWidth, int nHeight, QList<SCompositeImageControl> lstControls, int nSets);
    void AddXray(CILImage* pXray) { m_pXray = pXray; }
    /// The current RGB picture; setting it announces the change.
    QImage getRGBImage() const { return m_oRGBImage; }
    void setRGBImage(const QImage& oImage);
    QImage getPrintImage() const { return m_oRGBImage; }
    QList<SCompositeImageControl> getControls() const { return m_lstControls; }
    int getSetCount() const { return m_nSets; }

    QPushButton* m_pCopyToClipboardButton = nullptr;

public slots:
    void onTabSelected(QString strTab) { m_strSelectedTab = strTab; }

signals:
    void updateImageCubeRGB();

private:
    QFrame* m_pToolbar = nullptr;
    QPushButton* m_pPrintButton = nullptr;
    int m_nCurrentView = 0;
    CILImage* m_pPhoto = nullptr;
    CILImage* m_pXray = nullptr;
    VTNT::Matrix<double> m_oConcentrations;
    int m_nUnit = 0;
    std::vector<int> m_vMask;
    int m_nWidth = 0;
    int m_nHeight = 0;
    QList<SCompositeImageControl> m_lstControls;
    int m_nSets = 1;
    QImage m_oRGBImage;
    QString m_strSelectedTab;
};
