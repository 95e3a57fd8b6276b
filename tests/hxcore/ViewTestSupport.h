#pragma once
// Helpers shared by the image-view tests (offscreen and GL suites): views that expose their
// protected state, generated images, and the view preferences the tests draw with.

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/views/HXSTag.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QAction>
#include <QColor>
#include <QMenu>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace hxviewtest {

/// The single-image view with its protected state reachable from the tests.
class ProbeView : public CHXSSimpleImageView {
public:
    explicit ProbeView(QWidget* pParent = nullptr)
        : CHXSSimpleImageView(pParent)
    {
    }
    /// Lays the view out for a widget of w x h without a GL context (as resizeGL does).
    void layoutFor(int w, int h)
    {
        m_nWidth = w;
        m_nHeight = h;
        onLayoutChange();
    }
    using CHXSSimpleImageView::calculateLineProfile;
    using CHXSSimpleImageView::getImage;
    tag_hxscord zoomRect() const { return m_zoomRect; }
    tag_hxscord lastZoomRect() const { return m_lastZoomRect; }
    float zoomX() const { return m_fZoomFactorX; }
    float zoomY() const { return m_fZoomFactorY; }
    float panX() const { return m_fPanX; }
    float panY() const { return m_fPanY; }
    float pixelZoomX() const { return m_fPixelZoomX; }
    float pixelZoomY() const { return m_fPixelZoomY; }
    float originX() const { return m_fOriginX; }
    float originY() const { return m_fOriginY; }
    bool colorBarPanel() const { return m_bColorBarPanel; }
    tag_hxscord colorBarViewport() const { return m_colorBarViewport; }
    bool firstDraw() const { return m_bFirstDraw; }
    int tagCounter() const { return m_nTagCounter; }
    int pickedTag() const { return m_nPickedTag; }
    int lastPick() const { return m_nLastPick; }
    void setLastPick(int n) { m_nLastPick = n; }
    void setPickedTag(int n) { m_nPickedTag = n; }
    CHXSTag* messageTag() const { return m_pMessageTag; }
    void setRightClick(float x, float y)
    {
        m_fRightClickX = x;
        m_fRightClickY = y;
    }
    tag_hxscord& cropRect() { return m_cropRect; }
    tag_hxscord& profileLine() { return m_profileLine; }
    tag_hxscord& distanceLine() { return m_distanceLine; }
    /// Switches the distance line or the horizontal line profile on, as a view with those tools
    /// does before it draws.
    void showDistance(const tag_hxscord& line)
    {
        m_bDistance = true;
        m_distanceLine = m_drawnDistanceLine = line;
    }
    void showHorizontalProfile(bool b)
    {
        m_bLineProfile = b;
        m_nProfileType = 0;
    }
    void setCropShown(bool b) { m_bCropShown = b; }
    void setNewCrop(bool b) { m_bNewCrop = b; }
    void setDrawScaleFlag(bool b) { m_bDrawScale = b; }
    int heldHandle() const { return m_nHeldHandle; }
    tag_hxscord zoomAreaRect() const { return m_zoomAreaRect; }
    void drawMessage() { drawImageMessageTag(); }
    QAction* action(const QString& strText) const
    {
        for (QAction* a : getContextMenu()->actions())
            if (a->text() == strText)
                return a;
        return nullptr;
    }
};

/// A float image of \a nW x \a nH whose pixels come from \a value(x, y).
template <typename F>
CILImage floatImage(int nW, int nH, F value)
{
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, nW, nH);
    auto* p = static_cast<float*>(image.get_data());
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
            p[y * nW + x] = float(value(x, y));
    image.RefreshImageStats();
    return image;
}

/// The 64 x 32 test picture: four constant blocks of 16 columns, values 10, 40, 70 and 100, under a
/// rainbow palette from 0 to 100.
inline CILImage blocksImage()
{
    CILImage image = floatImage(64, 32, [](int x, int) { return 10 + 30 * (x / 16); });
    image.setColorTable(HXS_CT_RAINBOW, 0.0, 100.0);
    return image;
}

/// View preferences with colours no picture uses, put back when the object goes.
class ViewPreferences {
public:
    ViewPreferences()
        : m_saved(CHXPreference::getDefault3DViewSettings())
    {
        S3DViewSettings settings = m_saved;
        settings.m_o2DViewBkgColor = QColor(10, 200, 30);
        settings.m_o2DViewTextColor = QColor(0, 0, 0);
        settings.m_n2DTextSize = 9;
        CHXPreference::setDefault3DViewSettings(settings);
    }
    ~ViewPreferences() { CHXPreference::setDefault3DViewSettings(m_saved); }
    static QColor background() { return QColor(10, 200, 30); }

private:
    S3DViewSettings m_saved;
};

} // namespace hxviewtest

#include "DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/HXSImageView.h"

#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace hxviewtest {

/// A loaded acquisition with a photograph and a luminescent image whose 16-bit pixels the test
/// chooses (both \a nW x \a nH). Registered while it lives, as the program does.
class Acquisition {
public:
    Acquisition(int nW, int nH, std::function<int(int, int)> lumin, std::function<int(int, int)> photo,
                hxtest::DatasetKind eKind = hxtest::DatasetKind::Spectral,
                const QString& strClick = QStringLiteral("V1"))
    {
        hxtest::ClickSpec spec = hxtest::makeClick(eKind, strClick, nW);
        for (hxtest::ClickImage& image : spec.lstImages) {
            image.nWidth = nW;
            image.nHeight = nH;
        }
        m_strFolder = hxtest::writeClickFolder(m_dir.path(), spec);
        writeImage(m_strFolder + QStringLiteral("luminescent.TIF"), nW, nH, lumin, 4.0f);
        writeImage(m_strFolder + QStringLiteral("photograph.TIF"), nW, nH, photo, 1.0f);
        m_eStatus = m_pDataset->loadDataset(m_strFolder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
        if (m_eStatus == HXS_NO_PROBLEM)
            CHXSDataset::addDataset(m_pDataset.get());
    }
    ~Acquisition() { CHXSDataset::removeDataset(m_pDataset.get()); }
    CHXSDataset* dataset() const { return m_pDataset.get(); }
    ESTATUS status() const { return m_eStatus; }
    QString folder() const { return m_strFolder; }

private:
    static void writeImage(const QString& strPath, int nW, int nH, const std::function<int(int, int)>& value,
                           float fBinning)
    {
        CILImage image;
        image.InitWithType(HXS_DT_UINT16, nW, nH);
        auto* p = static_cast<uint16_t*>(image.get_data());
        for (int y = 0; y < nH; ++y)
            for (int x = 0; x < nW; ++x)
                p[y * nW + x] = uint16_t(value(x, y));
        image.setBinningFactor(fBinning);
        image.RefreshImageStats();
        image.saveAsTIFF(QFile::encodeName(strPath).constData());
    }

    QTemporaryDir m_dir;
    QString m_strFolder;
    std::unique_ptr<CHXSDataset> m_pDataset = std::make_unique<CHXSDataset>();
    ESTATUS m_eStatus = HXS_NO_PROBLEM;
};

/// The dataset view with its protected state reachable from the tests.
class ProbeImageView : public CHXSImageView {
public:
    explicit ProbeImageView(CHXSDataset* pDataset)
        : CHXSImageView(nullptr, pDataset)
    {
    }
    void layoutFor(int w, int h)
    {
        m_nWidth = w;
        m_nHeight = h;
        onLayoutChange();
    }
    tag_hxscord zoomRect() const { return m_zoomRect; }
    /// The colour-map program the view builds at its first overlay paint.
    CGLProgram* shaderProgram() const { return m_pShaderProgram; }
    tag_hxscord distanceLine() const { return m_distanceLine; }
    tag_hxscord profileLine() const { return m_profileLine; }
    tag_hxscord colorBarViewport() const { return m_colorBarViewport; }
    bool colorBarPanel() const { return m_bColorBarPanel; }
    int unitTextWidth() const { return m_nUnitTextWidth; }
    float zoomX() const { return m_fZoomFactorX; }
    void setRightClick(float x, float y)
    {
        m_fRightClickX = x;
        m_fRightClickY = y;
    }
    void setPick(int nLastPick, int nPickedTag)
    {
        m_nLastPick = nLastPick;
        m_nPickedTag = nPickedTag;
    }
    void insertTag() { insertTagAtRightClick(); }
    /// A comment with \a strText at the right-click point, as the comment dialog leaves it.
    void insertComment(const QString& strText)
    {
        m_bCommentInsert = true;
        m_pCommentEditor->setPlainText(strText);
        onEditTag();
    }
    void removeAll(bool bComments) { removeAllTagsOfKind(bComments); }
    void removePicked() { removePickedTag(); }
    void openEditor() { openEditorOnPickedTag(); }
    tag_hxscord& cropRect() { return m_cropRect; }
    bool cropShown() const { return m_bCropShown; }
    int heldHandle() const { return m_nHeldHandle; }
    tag_hxscord zoomAreaRect() const { return m_zoomAreaRect; }
    float panX() const { return m_fPanX; }
    void setCropShown(bool b) { m_bCropShown = b; }
    tag_hxscord& distanceLine() { return m_distanceLine; }
    tag_hxscord freeDrawRect() const { return tag_hxscord{float(m_dFreeDrawX1), float(m_dFreeDrawY1), float(m_dFreeDrawX2), float(m_dFreeDrawY2)}; }
    int freeDrawType() const { return m_nFreeDrawROIType; }
    void setFreeDrawType(int n) { m_nFreeDrawROIType = n; }
};

} // namespace hxviewtest
