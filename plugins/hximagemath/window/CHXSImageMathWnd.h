#pragma once
/// \brief The image math window: images A and B of one loaded sequence, an operation and a factor
/// k, the three images one under the other in one view, and the result written as a new
/// acquisition that the host loads.
///
/// The class is split by concern: construction and set-up (CHXSImageMathWnd.cpp), combination
/// and result display (HXImageMathCombine.cpp), list selection and colour ranges
/// (HXImageMathSelection.cpp), k (HXImageMathK.cpp), click numbers, folders and notes
/// (HXImageMathFolders.cpp) and the result records (HXImageMathRecords.cpp).

#include "ui_CHXSImageMathWnd.h"

#include "hxcore/views/HXSMultiImageView.h"
#include "hxformats/common/HXSTypes.h"
#include "hximage/CILImage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class CHXSDataset;
class CHXSSequenceDataset;
class CHXSTextTag;
class QAction;
class QCloseEvent;
class QMenu;
class QResizeEvent;
struct downloaded_save_data;

/// The multi-image view of the window, with the cell geometry the window sets.
class CHXSImageMathView : public CHXSMultiImageView {
    Q_OBJECT

public:
    explicit CHXSImageMathView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    void setCellMargin(int nMargin) { m_nMargin = nMargin; }
    int cellMargin() const { return m_nMargin; }
    void setCellSize(int nWidth, int nHeight);
    int thumbnailWidth() const { return static_cast<int>(m_fBoxWidth); }
    int thumbnailHeight() const { return static_cast<int>(m_fBoxHeight); }
    double imageOriginX() const { return m_gridArea.x1; }
    double imageOriginY() const { return m_gridArea.y1; }
};

class CHXSImageMathWnd : public QWidget, public Ui_CHXSImageMathWnd {
    Q_OBJECT

public:
    CHXSImageMathWnd(QWidget* pParent = nullptr, const char* pszName = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CHXSImageMathWnd() override;

    virtual void init();
    virtual void destroy();
    virtual bool initWindow(QString strSequenceID);
    virtual void calculateResultForChange();
    virtual void updatePhotoSelection();
    virtual bool getImageTypeFromClickNumber(QString strClickNumber, tag_eimagetype eType);
    virtual void adjustExpValue(QString& strText);
    virtual void addKeyValPairToIWN(QString* pstrNote, QString strKey, QString strValue);
    virtual void removeKeyValPairFrmIWN(QString* pstrNote, QString strKey);
    virtual void replaceKeyValInIWN(QString* pstrNote, QString strKey, QString strValue);
    virtual QString generateUniqueClickNumber(QString strClickNumber);
    virtual QString removeClickNumberSuffix(QString strClickNumber);
    virtual QString userIDFromClickNumber(QString strClickNumber);
    virtual int extractClickNumberSuffix(QString strClickNumber);
    virtual QString clickNumberSuffix(int nValue);
    virtual ESTATUS createNewFolder();
    virtual ESTATUS createClickInfo(QString strPathA, QString strPathB);
    virtual ESTATUS createAnalyzedClickInfo(QString strPathA, QString strPathB);
    virtual ESTATUS checkRotationAngles(QString strPathA, QString strPathB);

    /// Puts the picture of the image view on the system clipboard.
    void copyToClipBoard();

    // What the tests and the plug-in read.
    float kValue() const { return m_fK; }
    const CILImage& resultImage() const { return m_oResultImage; }
    const QList<CILImage*>& images() const { return m_lstImages; }
    QStringList messages() const { return m_lstMessages; }
    bool cannotCombine() const { return m_bCannotCombine; }
    QString resultFolder() const { return m_strResultFolder; }
    QString resultClickNumber() const { return m_strResultClickNumber; }
    CHXSImageMathView* imageView() const { return m_pImageView; }
    CHXSTextTag* resultTextTag() const { return m_pResultTextTag; }

signals:
    void colorRangeABChanged();
    void colorRangeResultChanged();
    void signalLoadImageMathReuslt(QString strPath, bool bFlag, ESTATUS* pStatus,
                                   downloaded_save_data* pDownloadData = nullptr);

public slots:
    virtual void onClickDisplayResultForMeasuring();
    virtual void onChangeStatusOfWithPhotoFrom(int nState);
    virtual void onChangeMathOperation(int nIndex);
    virtual void onSelectClickNumberFromList();
    virtual void onChangeValueK();
    virtual void refreshImages();
    virtual QString getSequenceID();
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    virtual void setHandleClose(bool bHandle);
    virtual void onChangeColorRangeAB();
    virtual void onChangeColorRangeResult();
    virtual void onChangeMinZeroStatus(bool bOn);
    virtual void doSettings();
    virtual void updateImageMathWindow();
    void onShowROIListPopupMenu();
    void onSelectROIFromMenu(QAction* pAction);
    virtual void languageChange();

public:
    /// Measures the ROI \a strROIName in A and B and sets k to the ratio of the totals.
    void calculateKForROI(QString strClickNumber, QString strROIName);

private:
    /// The automatic range of one image; \a bFull adds the efficiency scan and the radiant
    /// efficiency factor. Non-zero when the range could not be computed.
    ESTATUS automaticRange(CILImage* pImage, CHXSDataset* pDataset, const QString& strUnit, bool bFull, double* pdMin,
                           double* pdMax);
    /// The folder of click \a strClickNumber for the result records (ending in "/").
    QString clickFolder(const QString& strClickNumber);
    /// Shows "Need two images." over the result after an invalid pair.
    void showInvalidPair();
    /// Puts the colour bar of A and B and the one of the result at the right edge of the image
    /// column, beside the cells they belong to.
    void placeColorbars();
    bool photographIncluded() const;
    /// The mask of photograph \a oPhoto at \a nWidth x \a nHeight (see hximagemath::photographMask,
    /// at the photograph's Otsu threshold), or null when none can be cut. The mask is kept with the
    /// photograph's change stamp and cut again only when the photograph (its pixels, type, size or
    /// statistics mask) or the size asked for changes.
    const CILImage* photographMaskFor(const CILImage& oPhoto, long nWidth, long nHeight);
    QString versionText() const;

    QMenu* m_pROIListMenu = nullptr;
    SColorbar* m_pResultColorbar = nullptr;
    SColorbar* m_pABColorbar = nullptr;
    QList<QString> m_lstMessages;
    bool m_bCannotCombine = false;
    CILImage m_oImageA;
    CHXSDataset* m_pDatasetB = nullptr;
    CHXSDataset* m_pDatasetA = nullptr;
    QList<CILImage*> m_lstImages;
    float m_fKMax = 1e12f;
    float m_fKMin = -1e12f;
    float m_fK = 0.0f;
    QString m_strSequenceID;
    CHXSSequenceDataset* m_pSequence = nullptr;
    CHXSImageMathView* m_pImageView = nullptr;
    CILImage m_oImageB;
    CILImage m_oResultImage;
    /// B in counts, at the binning of the combination (operation 4); empty while m_bCountsAreB.
    CILImage m_oCountsB;
    /// Whether B's counts are B itself (counts shown, B's working image in counts).
    bool m_bCountsAreB = false;
    /// What A, B and B's counts were last made from (see calculateResultForChange); no source
    /// when they cannot be kept.
    struct OperandKey {
        QString strA, strB;
        tag_edisplayunit eUnit = HXS_UNIT_COUNTS;
        CHXSDataset* pSource[2] = {nullptr, nullptr};
        uint64_t nStamp[2] = {0, 0};
        bool operator==(const OperandKey& o) const
        {
            return strA == o.strA && strB == o.strB && eUnit == o.eUnit && pSource[0] == o.pSource[0]
                   && pSource[1] == o.pSource[1] && nStamp[0] == o.nStamp[0] && nStamp[1] == o.nStamp[1];
        }
    };
    OperandKey m_oOperandKey;
    /// Whether m_oImageA, m_oImageB and m_oCountsB are the operands m_oOperandKey names.
    bool m_bOperandsPrepared = false;
    uint64_t m_nMaskSourceStamp = 0; ///< the change stamp of the photograph m_oPhotoMask was cut from
    CILImage m_oPhotoMask;
    bool m_bPhotoMaskValid = false;
    CHXSTextTag* m_pImageATextTag = nullptr;
    CHXSTextTag* m_pImageBTextTag = nullptr;
    CHXSTextTag* m_pResultTextTag = nullptr;
    QString m_strResultFolder;
    QString m_strResultClickNumber;
    bool m_bRefreshOnColorRange = true;
    bool m_bComputingK = false;
    bool m_bSavedOnOpen = false;
};
