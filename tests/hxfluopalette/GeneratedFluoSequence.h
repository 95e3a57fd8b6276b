#pragma once
// A generated transillumination fluorescence sequence of the slab, opened as the program opens
// it (member windows made on request) and given the slab's surface, for the palette tests.

#include "SequenceFixture.h"
#include "ToolkitTestSupport.h"

#include "HXFluoTomoGenerator.h"

#include "hxtest/ProgramData.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <gtest/gtest.h>

#include <QFile>

namespace fluotest {

/// Writes the sequence \a strName of \a oSpec below \a strParent, opens it into \a oSequence and
/// imports its "surface.xmh"; the sequence's folder in \a strFolder (a test failure otherwise).
inline void openGeneratedSequence(const QString& strParent, const QString& strName,
                                  const hxacqgen::FluorescenceTomographySpec& oSpec,
                                  hxtest::OpenedSequence& oSequence, QString& strFolder)
{
    // The palette reads its tissue tables from the program's data library.
    ASSERT_TRUE(hxtest::installProgramData());
    strFolder = hxacqgen::writeFluorescenceTomography(strParent, strName, oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    ASSERT_EQ(oSequence.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    hxtest::serveMemberWindows(oSequence.pWindow);
    C3DMesh oSurface(QStringLiteral("3DMesh"));
    ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
    oSequence.pSequence->update3DMesh(oSurface);
    ASSERT_NE(oSequence.pSequence->get3DMesh(), nullptr);
}

} // namespace fluotest
