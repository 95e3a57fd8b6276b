#pragma once
/// \brief The movie types that the system offers (`CHXSMovieExporter`).
///
/// Callers construct an exporter to fill a save dialog: the filters ("QuickTime Movie (*.mov)",
/// "MPEG-4 Movie (*.mp4)", "MPG Movie (*.mpg)") and their extensions, in that order. AVI is a type
/// of the enumeration but is never offered. The movie itself is written by VideoEncoderMAC.

#include "hxcore_export.h"

#include <QStringList>

class VideoEncoderMAC;

/// The offered movie types: extensions first, filters second, in the same order.
struct HXCORE_EXPORT sMovieTypes {
    QStringList lstExtensions;
    QStringList lstFilters;
};

class HXCORE_EXPORT CHXSMovieExporter {
public:
    /// Movie kinds; 0 (AVI) is never offered.
    enum MovieType { MovieAVI = 0, MovieMOV = 1, MovieMP4 = 2, MovieMPG = 3 };

    CHXSMovieExporter();
    virtual ~CHXSMovieExporter();

    CHXSMovieExporter(const CHXSMovieExporter&) = delete;
    CHXSMovieExporter& operator=(const CHXSMovieExporter&) = delete;

    static sMovieTypes populateMovieTypes();
    static QStringList getFilterList() { return populateMovieTypes().lstFilters; }
    static QStringList getExtensionList() { return populateMovieTypes().lstExtensions; }

    QStringList filters() const { return m_lstMovieFilters; }
    QStringList extensions() const { return m_lstMovieExtensions; }
    unsigned int currentMovieType() const { return m_nCurrentMovieType; }
    /// The FFmpeg encoder of the exporter; nothing sets it, so it is null.
    VideoEncoderMAC* getFFMpegExporter() const { return m_pFFMpegEncoder; }

private:
    QStringList m_lstMovieFilters;
    QStringList m_lstMovieExtensions;
    unsigned int m_nCurrentMovieType = MovieAVI;
    VideoEncoderMAC* m_pFFMpegEncoder = nullptr;
};
