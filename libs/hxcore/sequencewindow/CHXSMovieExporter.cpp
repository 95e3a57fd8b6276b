/*
 * Builds the parallel lists of movie extensions and dialog filters, of which each exporter keeps
 * its own copy.
 */
#include "hxcore/sequencewindow/CHXSMovieExporter.h"

#include "hxcore/sequencewindow/VideoEncoderMAC.h"

CHXSMovieExporter::CHXSMovieExporter()
{
    const sMovieTypes types = populateMovieTypes();
    m_lstMovieFilters = types.lstFilters;
    m_lstMovieExtensions = types.lstExtensions;
}

CHXSMovieExporter::~CHXSMovieExporter()
{
    delete m_pFFMpegEncoder;
}

sMovieTypes CHXSMovieExporter::populateMovieTypes()
{
    sMovieTypes types;
    // MovieAVI falls into the default case and adds nothing, so list index 0 is MovieMOV (1): the
    // type is the index plus one. Each case must append to both lists to keep them aligned.
    for (int nType = MovieAVI; nType <= MovieMPG; ++nType) {
        switch (nType) {
        case MovieMOV:
            types.lstExtensions << QStringLiteral("mov");
            types.lstFilters << QStringLiteral("QuickTime Movie (*.mov)");
            break;
        case MovieMP4:
            types.lstExtensions << QStringLiteral("mp4");
            types.lstFilters << QStringLiteral("MPEG-4 Movie (*.mp4)");
            break;
        case MovieMPG:
            types.lstExtensions << QStringLiteral("mpg");
            types.lstFilters << QStringLiteral("MPG Movie (*.mpg)");
            break;
        default:
            break;
        }
    }
    return types;
}
