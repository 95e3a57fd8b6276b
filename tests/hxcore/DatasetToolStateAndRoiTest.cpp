// The tool-state record of a dataset, and the ROI records that the dataset saves and loads through
// its ROI manager.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

// The first half reads the defaults a new record is constructed with; the second changes values
// and calls the two init methods to show what each puts back and what it leaves alone.
TEST(ToolInfo, NewRecord_DefaultsAndResets)
{
    CHXSToolInfo info;
    const SImageAdjust* a = info.getImageAdjust();
    EXPECT_TRUE(a->bAutoScale);
    // One EXPECT_FALSE over an or requires each flag to be off, so a failure here does not tell
    // which one was on.
    EXPECT_FALSE(a->bFullScale || a->bManualScale);
    EXPECT_EQ(a->nOpacity, 100);
    EXPECT_EQ(a->nOpacityMin, 0);
    EXPECT_EQ(a->nOpacityMax, 100);
    EXPECT_EQ(a->nBrightness, 100);
    EXPECT_EQ(a->nBrightnessMin, 10);
    EXPECT_EQ(a->nBrightnessMax, 500);
    EXPECT_FLOAT_EQ(a->fContrast, 1.5f);
    EXPECT_FLOAT_EQ(a->fContrastMax, 5.0f);
    EXPECT_EQ(a->nBinning, 1);
    EXPECT_EQ(a->nSmoothing, 0);
    EXPECT_TRUE(info.getLayout()->bPanEnabled);
    EXPECT_FALSE(info.getLayout()->bZoomRect || info.getLayout()->bCrop || info.getLayout()->bDistance);
    const SCorrections* c = info.getCorrection();
    EXPECT_TRUE(c->bBlemish);
    EXPECT_FALSE(c->bBackground || c->bFlatField || c->bCosmic || c->bAdaptiveFLBkg);
    EXPECT_EQ(c->nNormThreshold, 100);
    EXPECT_FLOAT_EQ(c->fXRayScale, 1.0f);
    EXPECT_EQ(info.getRoiToolsControl()->nAutoROIMode, -1);

    // The reset is partial: the position unit chosen by the user must survive initImageAdjust,
    // while the brightness goes from 250 back to its default of 100.
    info.getImageAdjust()->strPositionUnit = QStringLiteral("Cm");
    info.getImageAdjust()->nBrightness = 250;
    info.initImageAdjust();
    EXPECT_EQ(info.getImageAdjust()->strPositionUnit, QStringLiteral("Cm"));
    EXPECT_EQ(info.getImageAdjust()->nBrightness, 100);

    // Here the reset does reach an existing entry: the colour stored under "Original" is replaced
    // by the default brown, not kept as the unit was above.
    info.get3DControls()->m_oSourceControls[QStringLiteral("Original")].oColor = QColor(1, 2, 3);
    info.init3DControls();
    EXPECT_EQ(info.get3DControls()->m_oSourceControls.value(QStringLiteral("Original")).oColor, QColor(139, 69, 19));
}

TEST(RoiRecords, ReadEntries_KeysKindsAndLists)
{
    CHXSDataset d;
    CROIManager* m = d.roiManager();
    // Keys and values match whatever their case ("XC", "measurement", "circle"). 32512 is
    // 0x007F00, hence green 127, and Locked=3 counts as true because it is not zero. The label
    // ends at the first semicolon, so it is "a"; the unknown key "b" and the bare "tail" must not
    // upset the fields already read.
    m->loadROIData(QStringLiteral("ROI 2"), QStringLiteral("XC=12.5;ROI Type=measurement;Shape=circle;ROIColor=32512;"
                                                             "FracPeak=0.4;Locked=3;Label=a;b=c;tail"));
    m->loadROIData(QStringLiteral("ROI 3 Frame12"), QStringLiteral("Shape=Square;"));
    // An empty name makes the reader supply one, "BKG 1" for this background ROI.
    m->loadROIData(QString(), QStringLiteral("ROI Type=Average Bkg;Shape=Square;Master Bkg Type=click master;"));
    QList<tagROIInfo*>* pList = m->getCreatedROIInfoList();
    ASSERT_EQ(pList->size(), 2); // the frame record goes to the kinetic list
    const tagROIInfo* r = pList->at(0);
    EXPECT_DOUBLE_EQ(r->dXc, 12.5);
    EXPECT_EQ(r->lROIType, 0x10010001L); // FracPeak above 0 brings back the automatic kind
    EXPECT_EQ(r->oColor, QColor(0, 127, 0));
    EXPECT_TRUE(r->bSizeLocked);
    EXPECT_EQ(r->strLabel, QStringLiteral("a"));
    EXPECT_EQ(pList->at(1)->strName, QStringLiteral("BKG 1"));
    EXPECT_EQ(pList->at(1)->eMasterBkgType, 1);
    m->clearROIInfoList();
    EXPECT_TRUE(m->getCreatedROIInfoList()->isEmpty());

    // The -1 values show whether a call wrote anything: neither of the first two types may touch
    // the column count. The third gives 12 columns and 8 rows, columns being the first output
    // argument.
    int nColumns = -1, nRows = -1;
    CROIManager::getGridRowCols(0x10000002L, nColumns, nRows);
    CROIManager::getGridRowCols(0xa3L, nColumns, nRows);
    EXPECT_EQ(nColumns, -1);
    CROIManager::getGridRowCols(0x10000053L, nColumns, nRows);
    EXPECT_EQ(nColumns, 12);
    EXPECT_EQ(nRows, 8);
}

TEST(RoiRecords, WrittenEntry_FieldOrderColourAndRecordPixels)
{
    CHXSDataset d;
    d.getImageList()->addNewImage(HXS_IMAGE_PHOTOGRAPHIC, new CILImage(hxtest::makeImage(181, 181, 0, 0, 2.0f)), QString());
    auto* pSection = new CPLSection(QStringLiteral("photographic image"), QStringLiteral("p.TIF"));
    // 3.62 across 181 pixels is 0.02 per image pixel, twice the 0.01 of the ROI record below. The
    // two scales differ on purpose, so an entry written in image pixels would not match the
    // expected 100 and 50.
    pSection->addKeyValue(QStringLiteral("Field of View"), QStringLiteral("3.62"));
    d.getClickInfo()->addSection(pSection);
    d.setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    // Centre (100, 50) and size (20, 10) in record pixels at 0.01 cm per pixel.
    d.roiManager()->loadROIData(QStringLiteral("ROI 1"),
                                QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=100;Yc=50;Width=20;Height=10;"
                                               "cm per pixel=0.01;ROIColor=16711680;Label=ROI 1;"));
    d.roiManager()->createROIFromFile(d.roiManager()->getCreatedROIInfoList(), false, false);
    // Clearing the records leaves the ROI built from them in place, as the count of 1 shows.
    d.roiManager()->clearROIInfoList();
    ASSERT_EQ(d.roiManager()->roiCount(), 1);
    // The test never calls setModified, so the steps above must have marked the dataset
    // themselves.
    EXPECT_TRUE(d.isModified());

    CPLClickInfo record;
    d.roiManager()->saveROIData(&record);
    CPLSection* pROIs = record[QStringLiteral("ROIs")];
    ASSERT_NE(pROIs, nullptr);
    const QString strEntry = (*pROIs)[QStringLiteral("ROI 1")];
    QStringList keys;
    // The entry ends with a semicolon, so splitting leaves an empty last part, which is skipped
    // here; the ending itself is checked separately below.
    for (const QString& field : strEntry.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.append(field.section(QLatin1Char('='), 0, 0));
    // The order is the writer's own, not that of the loaded text: Label now comes before "cm per
    // pixel", and fields the input lacked, such as Angle, are written too.
    EXPECT_EQ(keys, (QStringList{"zColorIndex", "ROI Type", "ColorTable", "Subject ROI", "Subject ID", "Subject Label",
                                 "Bkg ROI", "LineSize", "Locked", "PositionLocked", "Shape", "Xc", "Yc", "Width",
                                 "Height", "Angle", "Label", "cm per pixel", "ROIColor"}));
    EXPECT_TRUE(strEntry.endsWith(QLatin1Char(';')));
    EXPECT_TRUE(strEntry.contains(QStringLiteral("ROI Type=Measurement;")));
    EXPECT_TRUE(strEntry.contains(QStringLiteral("Shape=Circle;")));
    EXPECT_TRUE(strEntry.contains(QStringLiteral("Xc=100.000000000000;Yc=50.000000000000;")));
    EXPECT_TRUE(strEntry.contains(QStringLiteral("Width=20.000000000000;Height=10.000000000000;")));
    EXPECT_TRUE(strEntry.contains(QStringLiteral("cm per pixel=0.010000000000;")));
    EXPECT_TRUE(strEntry.contains(QStringLiteral("ROIColor=16711680;")));
}

TEST(RoiRecords, ChainCode_DecodedFromStart)
{
    uint32_t xs[4] = {0}, ys[4] = {0}, dirs[4] = {0, 2, 4, 0};
    // The start is given as row 20, then column 10. Code 0 steps x up, 2 steps y up and 4 steps x
    // down: (10,20), (11,20), (11,21), (10,21). Four points need three moves, so the last code is
    // not applied. The decoder writes into xs and ys through the trace's pointers.
    tagContourTraceInfo trace{4, xs, ys, 20, 10, dirs};
    CROIAuto::getXYPointsFromDirectionPts(&trace, 100, 100);
    EXPECT_EQ((std::vector<uint32_t>(xs, xs + 4)), (std::vector<uint32_t>{10, 11, 11, 10}));
    EXPECT_EQ((std::vector<uint32_t>(ys, ys + 4)), (std::vector<uint32_t>{20, 20, 21, 21}));
}
