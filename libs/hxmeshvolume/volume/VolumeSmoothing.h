#pragma once
/// \brief Smoothers of the valued grid (box average, median, Gaussian), smoothers of the 8-bit
/// scalar volume (the same three) and the scalar volume's down-sampler. A width w means the
/// centred cube of 2 (w / 2) + 1 voxels per axis.

#include "hxmeshvolume_export.h"

class fVolumeGrid;
class ScalarVolume;

class HXMESHVOLUME_EXPORT VolumeSmoothingBase {
public:
    explicit VolumeSmoothingBase(fVolumeGrid& grid) : m_grid(grid) {}
    virtual ~VolumeSmoothingBase();
    virtual bool process(long width) = 0;

protected:
    fVolumeGrid& m_grid;
};

/// Box average clipped at the faces; the grid's total is kept and its statistics refreshed.
class HXMESHVOLUME_EXPORT VolumeSmoothingAverage : public VolumeSmoothingBase {
public:
    using VolumeSmoothingBase::VolumeSmoothingBase;
    bool process(long width) override;
};

/// Median; false (grid untouched) when the width is not below every extent or all medians are 0.
class HXMESHVOLUME_EXPORT VolumeSmoothingMedian : public VolumeSmoothingBase {
public:
    using VolumeSmoothingBase::VolumeSmoothingBase;
    bool process(long width) override;
};

/// Gaussian of full width at half maximum e / 2; false when the kernel exceeds an extent.
class HXMESHVOLUME_EXPORT VolumeSmoothingGaussian : public VolumeSmoothingBase {
public:
    using VolumeSmoothingBase::VolumeSmoothingBase;
    bool process(long width) override;
};

class HXMESHVOLUME_EXPORT ScalarFieldSmoothingBase {
public:
    explicit ScalarFieldSmoothingBase(ScalarVolume& volume) : m_volume(volume) {}
    virtual ~ScalarFieldSmoothingBase();
    virtual bool process(long width, bool flag) = 0;

protected:
    ScalarVolume& m_volume;
};

class HXMESHVOLUME_EXPORT ScalarFieldSmoothingAverage : public ScalarFieldSmoothingBase {
public:
    using ScalarFieldSmoothingBase::ScalarFieldSmoothingBase;
    bool process(long width, bool flag) override;
};

/// Asks the long-process bracket for an abort before each voxel; false when aborted.
class HXMESHVOLUME_EXPORT ScalarFieldSmoothingMedian : public ScalarFieldSmoothingBase {
public:
    using ScalarFieldSmoothingBase::ScalarFieldSmoothingBase;
    bool process(long width, bool flag) override;
};

class HXMESHVOLUME_EXPORT ScalarFieldSmoothingGaussian : public ScalarFieldSmoothingBase {
public:
    using ScalarFieldSmoothingBase::ScalarFieldSmoothingBase;
    bool process(long width, bool flag) override;
};

/// Reduces by integer factors per axis (means of the blocks, remainders dropped). The new block
/// belongs to the volume's owner (array delete); the previous block is not released.
class HXMESHVOLUME_EXPORT ScalarFieldDownSample {
public:
    explicit ScalarFieldDownSample(ScalarVolume& volume) : m_volume(volume) {}
    virtual ~ScalarFieldDownSample();
    virtual bool downSample(unsigned long fx, unsigned long fy, unsigned long fz);

private:
    ScalarVolume& m_volume;
};
