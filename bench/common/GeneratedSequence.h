#pragma once
/// \brief A sequence written by the tests' generator into a folder of its own and opened with its
/// window the way the program's loader opens one, for the benchmarks that drive a sequence window
/// under an X server. Benchmarks that use it add GeneratedSequenceFiles.cpp (the file writer of
/// the generator) to their sources and the tests' helper folders to their include paths.

#include "SequenceFixture.h"

#include <QTemporaryDir>

namespace hxbench {

/// The folder of a generated sequence; a base of GeneratedSequence so that it goes after the
/// sequence and its window.
struct GeneratedFolder {
    QTemporaryDir dir;
};

class GeneratedSequence : public GeneratedFolder, public hxtest::OpenedSequence
{
public:
    using hxtest::OpenedSequence::open;

    /// Writes the sequence of \a spec into the folder and opens it; the status of the record read.
    ESTATUS open(const hxtest::SequenceSpec& spec)
    {
        return hxtest::OpenedSequence::open(hxtest::writeSequenceFolder(dir.path(), spec));
    }
};

} // namespace hxbench
