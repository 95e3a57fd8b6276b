#pragma once
/// \brief The image object: pixels of one of five types with their operations, a colour palette
/// and a display buffer for OpenGL.
///
/// A value type: copies and assignments are deep (pixels, size, type, palette, statistics mask,
/// flags and display buffer); assignment keeps the target object. The 26 virtual operations below
/// are declared in a fixed order so that a derived composite image (an overlay of a foreground on
/// a background) can override some of them. See CILImageBase for statistics and thread use.
///
/// Conventions of every operation:
///  - pixel (column x, row y) is element y * width + x, row 0 at the top;
///  - results stored into integer pixel types are rounded to nearest (halves up) and clamped to
///    the type's range (8-bit arithmetic saturates), NaN becomes 0;
///  - a division by a zero pixel or by a zero scalar gives 0;
///  - operations that change pixels invalidate the cached statistics and mark the display buffer
///    dirty; operations that change the size also drop the statistics mask;
///  - status results are 0 (or true) on success; a failed operation leaves the image unchanged.

#include "hximage/CILImageBase.h"
#include "hximage/CILPalette.h"

#include <QString>

#include <vector>

class CILHistogram;
class CILLineProfile;

class HXIMAGE_EXPORT CILImage : public CILImageBase
{
public:
    CILImage();
    CILImage(const CILImage& other);
    /// A copy of \a other (palette, display settings, file details and every setting of the base)
    /// whose pixels are left uninitialised: see CILImageBase. Its display buffer is rebuilt
    /// before it is drawn.
    CILImage(const CILImage& other, UninitialisedPixels);
    CILImage(CILImage&& other) noexcept;
    CILImage& operator=(const CILImage& other);
    CILImage& operator=(CILImage&& other) noexcept;

    // ==== virtual operations, in their fixed order ============================================
    ~CILImage() override;

    /// Fills \a histogram over its range (ImageMin/ImageMax; the image's own minimum and maximum
    /// when the histogram has no range yet, which are then stored in it) with MaxBins() bins,
    /// counting only the pixels of the statistics mask. False without pixels, with 0 bins or with
    /// a maximum below the minimum.
    virtual bool Histogram(CILHistogram& histogram) const;

    /// Fills \a histogram over its range (which must be set) with MaxBins() bins, counting the
    /// pixels of the inclusive rectangle (x1, y1) - (x2, y2), cut to the image, whatever the
    /// statistics mask: the counts of Histogram with a mask of that rectangle, without making one.
    /// False as Histogram, and without a range.
    bool HistogramOfRect(CILHistogram& histogram, long x1, long y1, long x2, long y2) const;

    /// Computes the profile's values (see CILLineProfile); 1 on success, 0 without pixels, for a
    /// row or column outside the image or an empty line.
    virtual int lineProfile(CILLineProfile& profile) const;

    /// Cached maximum and minimum as float.
    virtual float getMax() const;
    virtual float getMin() const;
    /// Cached maximum, minimum.
    virtual double Max() const;
    virtual double Min() const;
    /// The pixel maximum, the value CILImage::Max() gives, for a caller that needs nothing else:
    /// from the cached statistics when they are filled, else from a pass over the pixels that
    /// finds only the maximum (8- and 16-bit images; the others fill the cache as Max() does).
    double Maximum() const;
    /// Cached largest and smallest non-zero value (0 when every counted pixel is 0).
    virtual double getNonZeroMax() const;
    virtual double getNonZeroMin() const;
    virtual double nonZeroMax() const;
    virtual double nonZeroMin() const;
    /// Cached mean.
    virtual double Mean() const;

    /// Fills fields 1 to 10 of \a info from the pixels whose byte in \a maskBytes (width x height
    /// bytes) equals 1, or, for null mask bytes, from the statistics mask's pixels (all pixels
    /// without one). The deviation is the sample standard deviation (N - 1), 0 below two pixels;
    /// fields 5 to 8 hold the row and column of the first minimum and of the first maximum. The flag and the two ints are accepted for the callers and not used. Returns
    /// 0; 1 for a null record or no pixels; 2 when no pixel counts.
    virtual int imageStats(tagImageStatsInfo* info, bool flag, const char* maskBytes, int reserved1, int reserved2) const;

    /// Every pixel takes the value (converted to the pixel type).
    virtual void setConstData(long value);
    virtual void setConstData(double value);

    /// False for a plain image.
    virtual bool isOverlay() const;

    /// The display buffer must be rebuilt before the next draw.
    virtual bool isGLBufferDirty() const;
    virtual void setGLBufferDirty();
    /// Whether the display buffer exists.
    virtual bool isGLRgbBuf() const;

    /// The palette's kind and display range (CILPalette::SetColorTable).
    virtual void setColorTable(HXS_COLORTABLE_TYPES kind, double min, double max);
    /// The palette's kind only (the display range is kept).
    virtual void setColorTable(HXS_COLORTABLE_TYPES kind);
    /// A custom colour table spanning the palette's display range.
    virtual void setCustomColorTable(SColorTable& table);

    /// The display buffer: width x height pixels of 3 (RGB) or 4 (RGBA) bytes, rows stored from
    /// the bottom row up (upright for glDrawPixels at the raster position) with no row padding.
    /// An image with pixels rebuilds it first when it is dirty or missing: each pixel's colour
    /// through the palette, then the gamma (c' = 255 * (c / 255)^(1 / gamma)) on the colour
    /// channels. An image without pixels (a composite drawn by overlay or blend) returns its
    /// buffer as it stands. The argument is accepted for the callers; the row order is always the
    /// same. Null when there is no buffer and nothing to build it from.
    virtual unsigned char* getPixelsForGL(int flipped);

    /// Gives the image a copy of \a palette and marks the display buffer dirty.
    virtual void setPalette(CILPalette palette);
    /// The image's own palette (owned by the image); changes show after setGLBufferDirty or the
    /// next setPalette.
    virtual CILPalette* getPalette();

    /// Draws the display buffer with glDrawPixels at the current raster position and pixel zoom
    /// (unpack alignment 1, restored). The argument goes to getPixelsForGL. Needs a current
    /// compatibility context.
    virtual void display(int flipped);

    // ==== files ===============================================================================
    /// Loads page \a page (0 = first) of a TIFF file; the pixel type follows the file: 8-bit
    /// unsigned -> 1, 16-bit unsigned -> 2, 32/64-bit integer -> 3, 8/16-bit signed -> 4, 32-bit
    /// float -> 4, 64-bit float -> 5; RGB and palette-colour files load as 8- or 16-bit gray
    /// luminance (11 R + 16 G + 5 B) / 32 and set the colour flag. Remembers the file and its page
    /// count for getImageCount and getFrameData. Sizes are checked against the file and sane
    /// bounds before anything is allocated; the pixels (and the decoded samples of a page that is
    /// converted) stay within the library's allocation cap. False (image unchanged) when the file
    /// cannot be read. The byte-path forms take the name as the file system spells it (UTF-8,
    /// QFile::encodeName), never Latin-1.
    bool LoadFromTIFFFile(const QString& path, int page = 0);
    bool LoadFromTIFFFile(const char* path, int page = 0);

    /// Writes the pixels in their type (uncompressed, one sample per pixel, minimum is black;
    /// 8/16-bit unsigned, 64-bit signed, 32/64-bit float) with the resolution tags when set. The
    /// file is written to a temporary file and renamed over \a path only when complete; an
    /// existing file is replaced and keeps its mode (a new one gets 0644), and a failed save
    /// leaves it as it was. A read-only file (no write permission for its owner, or none for this
    /// process) is refused before anything is written. False without pixels, for a read-only
    /// file or when writing fails.
    bool saveAsTIFF(const QString& path) const;
    bool saveAsTIFF(const char* path) const;

    /// Whether the file is a TIFF whose first page this library can load (within its bounds).
    static bool isImage(const QString& path);
    static bool isImage(const char* path);
    static bool canInitFromFile(const QString& path);
    static bool canInitFromFile(const char* path);

    /// Pages of the TIFF file last loaded (0 when none).
    int getImageCount() const { return m_pageCount; }
    /// Loads page \a page of the TIFF file last loaded and returns the pixels (null on failure,
    /// image unchanged); the statistics then describe that page.
    void* getFrameData(int page);

    /// Builds the image from one raw frame: \a rows x \a cols pixels of 16 bits (type 2), 8 bits
    /// (type 1) or unsigned 32 bits (held as 64-bit integers, type 3), rows without gap. False for
    /// another depth, a null buffer or a bad size.
    bool InitFromDICOMFile(const void* buffer, long rows, long cols, int bits);

    // ==== arithmetic ==========================================================================
    /// Element-wise with an image of the same size (any pixel type); the result keeps this
    /// image's type. Images of different sizes, or without pixels, leave this image unchanged.
    /// Dividing by a zero pixel gives 0 (so mask / mask is 1 inside the mask and 0 outside);
    /// 8- and 16-bit results saturate.
    CILImage& operator+=(const CILImage& other);
    CILImage& operator-=(const CILImage& other);
    CILImage& operator*=(const CILImage& other);
    CILImage& operator/=(const CILImage& other);
    /// With a number; dividing by 0 sets every pixel to 0.
    CILImage& operator+=(double value);
    CILImage& operator-=(double value);
    CILImage& operator*=(double value);
    CILImage& operator/=(double value);

    /// Every pixel r becomes c[0] + c[1] r + c[2] r^2 + ... (\a terms coefficients, 1 to 16).
    /// Returns 0; 1 without pixels, a null array or a bad term count.
    int polynomialAdd(const double* coefficients, int terms);
    int polynomialAdd(const float* coefficients, int terms);

    // ==== geometry, resampling, binning ========================================================
    /// Resamples in place to \a width x \a height with a mode of IL_RESAMPLEMODES (both functions
    /// accept either direction). Mode 3 (area sum) turns 8- and 16-bit images into float (type 4)
    /// so that sums do not overflow; the other modes keep the type. Returns 0; 1 without pixels, a
    /// size below 1 or an unknown mode; 34 without memory.
    int downSample(int width, int height, IL_RESAMPLEMODES mode);
    int upSample(int width, int height, IL_RESAMPLEMODES mode);

    /// The image re-binned from its binning b to \a newBinning into \a out (binning newBinning):
    /// with f = newBinning / b, out is (int)(width / f) x (int)(height / f) and each output pixel
    /// is the sum of the source area it covers (f x f blocks when f is a whole number; a pixel
    /// split into parts gives each part its share), so totals are kept; a remainder at the right
    /// and bottom edges is dropped. 8- and 16-bit images give float (type 4) output, 64-bit
    /// integers give double. Returns 0; 1 without pixels, for a binning below 1 or an empty output.
    int changeBinning(int newBinning, CILImage& out) const;
    /// As changeBinning, but each output pixel is the mean of the area it covers (levels kept);
    /// the pixel type is kept.
    int changeBinningAvg(int newBinning, CILImage& out) const;

    /// A separate image of the inclusive rectangle (x1, y1)-(x2, y2) (columns, rows; corners in any
    /// order), clipped to the image; the source stays intact. Returns 0; 1 without pixels or when
    /// the rectangle misses the image.
    int crop(CILImage& out, long x1, long y1, long x2, long y2) const;

    /// Copies \a source (converted to this image's type) in with its top-left corner at column
    /// \a col, row \a row; what falls outside is dropped. Embed type 1 is the only one. Returns 0;
    /// 1 without pixels on either side, 2 for another type.
    int embed(const CILImage& source, long col, long row, int type = 1);

    /// Rotates the picture by \a angle degrees about the image centre ((W - 1) / 2, (H - 1) / 2),
    /// counter-clockwise as seen on screen (row 0 at the top) for a positive angle, keeping the
    /// size; bilinear interpolation, pixels from outside the source become 0. The flag is accepted
    /// for the callers and not used. Returns 0; 1 without pixels.
    int Rotate(double angle, bool flag = false);

    /// A quarter turn counter-clockwise / clockwise as seen on screen; width and height swap.
    /// RotateLeft followed by Flip transposes: pixel (x, y) moves to (y, x).
    void RotateLeft();
    void RotateRight();
    /// Vertical flip: the order of the rows is reversed.
    void Flip();
    /// A vertically flipped copy into \a out; returns 0, 1 without pixels.
    int Flip(CILImage& out) const;
    /// Horizontal mirror: the order of the columns is reversed.
    void Mirror();

    /// Sets the four triangular corners to \a value: pixel (x, y) is in the top-left corner when
    /// x + y < n, and likewise from the other corners. Returns 0; 1 without pixels or for n < 0.
    int clipCorners(double value, int n);

    // ==== filters, morphology, segmentation ====================================================
    /// Smoothing with a width x width kernel of \a kind (eSmoothFilterTypes: 1 box mean, 3 binomial
    /// Gaussian); edge pixels are replicated outside the image. Returns 0; 1 without pixels, for a
    /// width below 1 or another kind. Width 1 changes nothing.
    int filter(int width, int kind);

    /// Median of the size x size neighbourhood (edge pixels replicated outside the image; an even
    /// size reaches one pixel further right and down). Returns 0; 1 without pixels or for a size
    /// below 1; 34 without memory.
    int medianFilter(int size);

    /// Erosion (minimum) and dilation (maximum) over a width x height window centred on the pixel
    /// (an even size reaches one further right or down); neighbours outside the image are
    /// ignored. On 0/1 masks of any type this is binary morphology. Returns 0; 1 without pixels or
    /// for a size below 1.
    int Erode(int width, int height);
    int Dilate(int width, int height);

    /// The image becomes an 8-bit (type 1) mask: 1 where the value is strictly above \a level,
    /// else 0. False without pixels or memory.
    bool Threshold(float level);
    /// The same into \a target (made type 1 of this image's size, its statistics mask removed; its
    /// other settings such as the binning are kept); this image unchanged.
    bool Threshold(float level, CILImage& target) const;

    /// Every pixel where \a mask (same size, any type) is non-zero takes \a source's value (same
    /// size, converted to this image's type); the others keep theirs. Returns 0; 1 for missing
    /// pixels or different sizes.
    int selectImageByMask(const CILImage& mask, const CILImage& source);

    /// \a target becomes an 8-bit image of this size that holds \a fillValue (clamped to 0..255)
    /// on the region of non-zero pixels connected to the seed (\a row, \a col, truncated) and 0
    /// elsewhere. \a connectivity 4 fills four-connected, any other value eight-connected. A seed on
    /// a zero pixel gives an all-zero target. Returns 0; 1 without pixels; 4 for a seed outside the
    /// image; 34 without memory.
    int ImageSeedFill(double row, double col, CILImage& target, int fillValue = 1, int connectivity = 8) const;

    /// Traces the outer outline of the eight-connected region of non-zero pixels that contains the
    /// start pixel (row \a startRow, column \a startCol; normally the region's first pixel in row
    /// order) clockwise as seen on screen, into \a info: points (x column, y row) from the start
    /// pixel, each once per visit, and one chain code per point (see tagContourTraceInfo). Mode 1
    /// is the only mode. \a capacity is the size of the caller's lists (width x height when
    /// negative). A single pixel gives one point. Returns 0; 1 for bad arguments or a zero start
    /// pixel; 2 for another mode; 3 when the lists are too short.
    int ContourTrace(tagContourTraceInfo* info, long startRow, long startCol, int mode = 1, long capacity = -1) const;

    /// Area and moment sums of the non-zero pixels (x column, y row). Returns 0; 1 for a null
    /// record or no pixels.
    int getImageParticleAnalysisStats(tagImageParticleAnalyzeInfo* info) const;

    // ==== display =============================================================================
    /// Display format: HX_GL_RGB (0x1907) or HX_GL_RGBA (0x1908), nothing else (false, unchanged).
    /// Sizes the display buffer to width x height x 3 or 4 bytes (kept when the size is unchanged)
    /// and marks it dirty.
    bool setGLFormat(unsigned int format);
    unsigned int getGLFormat() const { return m_glFormat; }

    /// Gamma of the display of gray images (1 = linear); a change shows after setGLBufferDirty.
    float getGamma() const { return m_gamma; }
    void setGamma(float gamma) { m_gamma = gamma; }

    /// Writes 3 bytes per pixel into \a buffer (rows of exactly 3 x width bytes, bottom row first
    /// like getPixelsForGL). With \a encodeValue the bytes are the value's position between the
    /// image's minimum and maximum as a 24-bit fixed-point fraction, red the most significant
    /// byte: t = (R * 65536 + G * 256 + B) / 16777215, clamped to 0..1 (0 for a flat image).
    /// Without it they are the display colours (the palette's RGB, as getPixelsForGL). Returns 0;
    /// 1 for a null buffer or no pixels.
    int getPixelsForShader(unsigned char* buffer, bool encodeValue);

    /// Lays the foreground's RGBA display pixels (its getPixelsForGL with \a flipped) over this
    /// image's display buffer, which holds the background: out = a * fg + (1 - a) * bg with
    /// a = foreground alpha / 255. A foreground of another size is sampled at the nearest pixel.
    /// The buffer is left clean. False without a buffer of this image or an RGBA foreground.
    bool overlay(CILImage* foreground, int flipped);
    /// As overlay with a = fraction * foreground alpha / 255 (fraction clamped to 0..1).
    bool blend(CILImage* foreground, float fraction, int flipped);

protected:
    /// For composites: sets the size and frees the pixels; the display buffer is then what
    /// overlay and blend draw into (setGLFormat sizes it).
    void setCompositeSize(long width, long height);
    void onPixelsChanged() override;

private:
    /// A copy of everything but the pixels (size 0 x 0, no statistics mask).
    CILImage withoutPixels() const;
    /// An output buffer for \a w x \a h pixels of \a type: the buffer of \a out when it has that
    /// type and size (taken from it, so that a repeated operation into the same target keeps its
    /// memory) and \a out is not this image, else a new one. Null without memory.
    Buffer outputBuffer(CILImage& out, HXSDataTypes type, long w, long h) const;
    /// Puts a buffer taken by outputBuffer back into \a out after a failure.
    static void restoreBuffer(CILImage& out, Buffer buffer);
    int rebin(int newBinning, CILImage& out, bool average) const;
    void quarterTurn(bool clockwise);
    void buildDisplayBuffer();
    /// Bytes of a display buffer for the present size and format.
    std::size_t displayBufferBytes() const;
    /// Sizes the buffer for the present size and format (a new size starts as zeros); false
    /// when that size is 0.
    bool ensureDisplayBufferSize();
    /// The display buffer's bytes, allocated (zeroed) on first use; null without a buffer or memory.
    unsigned char* displayBytes();

    // The constructor that leaves the pixels uninitialised copies these members one by one.
    CILPalette m_palette;
    unsigned int m_glFormat = HX_GL_RGB;
    /// The display buffer has m_glBufferBytes bytes (0: no buffer). Its storage is allocated on first
    /// use: until then m_glBuffer is empty and the buffer reads as zeros, so sizing a buffer that is
    /// rebuilt before it is drawn, or copying an image whose buffer was never drawn, costs nothing.
    std::vector<unsigned char> m_glBuffer;
    std::size_t m_glBufferBytes = 0;
    bool m_glDirty = true;
    float m_gamma = 1.f;
    QString m_tiffPath;  ///< path of the TIFF file last loaded
    int m_pageCount = 0;
};

/// New images: the pixel-wise sum, difference and product; the result has the left operand's
/// type (an empty image when the sizes differ).
HXIMAGE_EXPORT CILImage operator+(const CILImage& a, const CILImage& b);
HXIMAGE_EXPORT CILImage operator-(const CILImage& a, const CILImage& b);
HXIMAGE_EXPORT CILImage operator*(const CILImage& a, const CILImage& b);
/// value - image pixel by pixel (1 - mask), in the image's type.
HXIMAGE_EXPORT CILImage operator-(long value, const CILImage& image);
