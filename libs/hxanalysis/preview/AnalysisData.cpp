/*
 * Builds and copies the records of candidate images and reads the click number by which the views
 * key their stored ranges. Copies share the dataset pointer and nothing here frees it, so the
 * dataset has to outlive each record through which it is used.
 */
#include "AnalysisData.h"

#include "hxcore/dataset/HXSDataset.h"

ImageData::ImageData() = default;

ImageData::ImageData(QString strExcitation, QString strEmission, float fSourcePhotons, float fSourceX, float fSourceY,
                     float fSourceZ, CHXSDataset* pDataset, float fDynamicRange, float fPeak, QString strImageKind)
    : m_strExcitation(std::move(strExcitation)),
      m_strEmission(std::move(strEmission)),
      m_fSourcePhotons(fSourcePhotons),
      m_fSourceX(fSourceX),
      m_fSourceY(fSourceY),
      m_fSourceZ(fSourceZ),
      m_fDynamicRange(fDynamicRange),
      m_fPeak(fPeak),
      m_pDataset(pDataset),
      m_strImageKind(std::move(strImageKind))
{
}

ImageData::ImageData(const ImageData& other) = default;

// The fields are listed by hand, while the defaulted copy constructor follows the class by itself:
// a field added to the class must be added here too, or assignment drops it.
ImageData& ImageData::operator=(const ImageData& other)
{
    if (this != &other) {
        m_bSelected = other.m_bSelected;
        m_strExcitation = other.m_strExcitation;
        m_strEmission = other.m_strEmission;
        m_fSourcePhotons = other.m_fSourcePhotons;
        m_fSourceX = other.m_fSourceX;
        m_fSourceY = other.m_fSourceY;
        m_fSourceZ = other.m_fSourceZ;
        m_fDynamicRange = other.m_fDynamicRange;
        m_fPeak = other.m_fPeak;
        m_pDataset = other.m_pDataset;
        m_strImageKind = other.m_strImageKind;
    }
    return *this;
}

ImageData::~ImageData() = default;

QString previewClickNumber(CHXSDataset* pDataset)
{
    QString strClick;
    if (pDataset)
        pDataset->getClickInfo()->getClickNumber(&strClick);
    return strClick;
}
