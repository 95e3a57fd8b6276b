#pragma once
// What the result pictures in the console were made from: showing the same result again with the
// same settings (the scale choice clicked again, the preferences applied again, the result shown
// after a save) keeps the pictures and their blends instead of making them anew.

#include "engine/CHXSSpumVyre.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct CHXSSpumVyre::SShownPictures {
    VTNT::Matrix<double> oConcentrations;
    int bUseMask = 0;
    std::vector<int> vMask;
    int nWidth = 0;
    int nHeight = 0;
    int nSets = 1;
    std::unique_ptr<CILImage> pPhoto;  ///< the photograph as it was (null when compared before a build)
    QStringList lstNames;              ///< per component its name and its colour text
    QStringList lstColours;
    QList<SImageMinMaxControl> lstRanges;
    double dLow = 0.0;
    double dHigh = 1.0;
    int nColorTable = 1;
    bool bIndividualScale = true;
    bool bReverse = true;
    bool bLogScale = false;
    int nOverlayLevel = 100;
    /// The images of the view's records in their order, and their foregrounds' palettes once blended.
    QList<CILImage*> lstShown;
    QList<CILPalette> lstPalettes;
};
