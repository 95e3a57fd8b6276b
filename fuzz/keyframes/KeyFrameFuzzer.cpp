// libFuzzer entry for key-frame files (".xkf"): the file read into key frames, the frames between
// them generated as a playback does, and the key frames written back and read again, which must
// give as many key frames.
#include "common_input.h"

#include "rules/HXAnimationRules.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzzinput::bytes(data, size);
    const SSpKeyFrameAttributes start;
    QList<SSpKeyFrameAttributes> keys;
    QString why;
    if (!HXAnimationRules::readKeyFrameFile(text, start, &keys, &why))
        return 0;
    if (keys.isEmpty())
        std::abort();
    QList<SSpKeyFrameAttributes> ordered = keys;
    std::stable_sort(ordered.begin(), ordered.end(), [](const SSpKeyFrameAttributes& a, const SSpKeyFrameAttributes& b) {
        return a.m_dTimeStamp < b.m_dTimeStamp;
    });
    const QList<SSpKeyFrameAttributes> frames =
        HXAnimationRules::generateFrames(ordered, 2 * HXAnimationRules::kMovieFrameRate, HXAnimationRules::kTimeScaleMax, 0.0, 100.0);
    for (int i = 0; i < frames.size(); ++i)
        (void)HXAnimationRules::movieRepeat(i, frames.size(), 3 * frames.size());
    QStringList sources;
    for (const SSpKeyFrameAttributes& key : qAsConst(keys))
        for (auto it = key.m_s3DControls.m_oSourceControls.cbegin(); it != key.m_s3DControls.m_oSourceControls.cend(); ++it)
            if (!sources.contains(it.key()))
                sources << it.key();
    std::sort(sources.begin(), sources.end());
    const QByteArray written = HXAnimationRules::writeKeyFrameFile(keys, sources);
    QList<SSpKeyFrameAttributes> again;
    if (!HXAnimationRules::readKeyFrameFile(written, start, &again) || again.size() != keys.size())
        std::abort();
    return 0;
}
