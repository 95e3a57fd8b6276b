#pragma once
// The fixture of the save and export tests of sequences: a generated sequence of two members
// opened as the program opens it, an empty target folder beside it, and the folder dialog's
// answer given by the test and taken back at the end.

#include "SequenceFixture.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace hxtest {

class SequenceFoldersFixture : public ::testing::Test {
protected:
    /// Writes "<temp>/source/<strID>/" with the members \a strFirst and \a strSecond and the file
    /// \a strExtra (below the sequence folder) holding \a baExtra, opens it, and makes the empty
    /// "<temp>/target". Call through ASSERT_NO_FATAL_FAILURE.
    void openSequence(const QString& strID, const QString& strFirst, const QString& strSecond, const QString& strExtra,
                      const QByteArray& baExtra)
    {
        SequenceSpec spec;
        spec.strID = strID;
        spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, strFirst),
                          makeClick(DatasetKind::LuminescentWithPhoto, strSecond)};
        QDir().mkpath(m_oDir.path() + QStringLiteral("/source"));
        m_strFolder = writeSequenceFolder(m_oDir.path() + QStringLiteral("/source"), spec);
        QDir().mkpath(QFileInfo(m_strFolder + strExtra).path());
        writeFile(m_strFolder + strExtra, baExtra);
        ASSERT_EQ(m_oOpened.open(m_strFolder), HXS_NO_PROBLEM);
        m_strTarget = m_oDir.path() + QStringLiteral("/target");
        QDir().mkpath(m_strTarget);
    }
    void TearDown() override { CHXSFileDialog::setExistingDirectoryAnswer(nullptr); }

    /// The folder dialog answers \a strFolder from now on.
    void answerFolder(const QString& strFolder)
    {
        CHXSFileDialog::setExistingDirectoryAnswer([strFolder](const QString&) { return strFolder; });
    }

    QTemporaryDir m_oDir;
    QString m_strFolder;
    QString m_strTarget;
    OpenedSequence m_oOpened;
};

} // namespace hxtest
