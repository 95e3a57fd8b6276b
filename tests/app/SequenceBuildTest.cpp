// Building a sequence from acquisitions: its name from the user and the time, unique among the
// loaded sequences, its window and members, and a build where nothing loads.

#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSSequenceRules.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QDateTime kSecond(QDate(2025, 3, 3), QTime(14, 5, 9));

class SequenceBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        hxapp::setSequenceClock([] { return kSecond; });
        // No log-in prompt comes up when a name is built without a user.
        CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
        CHXPreference::loadPreferences();
    }
    void TearDown() override
    {
        hxapp::setSequenceClock(nullptr);
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        apptest::closeAllDataWindows();
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }

    static void logIn(const QString& strUser)
    {
        CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
        users->addUser(strUser, QString());
        users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(strUser)));
    }

    QString acquisition(const QString& strClick)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 16;
        return hxacqgen::writeAcquisition(m_oDir.path(), spec) + QStringLiteral("/ClickInfo.txt");
    }

    QTemporaryDir m_oDir;
};

} // namespace

TEST(SequenceRules, SequenceName_UserAndSecond_UniqueSuffixes)
{
    EXPECT_EQ(hxapp::sequenceName(QStringLiteral("ABC"), kSecond), QStringLiteral("ABC20250303140509_SEQ"));
    EXPECT_EQ(hxapp::sequenceName(QString(), kSecond), QStringLiteral("20250303140509_SEQ"));
    const QString name = QStringLiteral("ABC20250303140509_SEQ");
    const struct {
        QStringList loaded;
        const char* expected;
    } cases[] = {
        {{}, "ABC20250303140509_SEQ"},
        {{"ABC20250303140509_SEQ"}, "ABC20250303140509_SEQ_2"},
        {{"abc20250303140509_seq", "ABC20250303140509_SEQ_2"}, "ABC20250303140509_SEQ_3"},
        {{"ABC20250303140509_SEQ_2"}, "ABC20250303140509_SEQ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hxapp::uniqueSequenceName(name, c.loaded), QString::fromLatin1(c.expected))
            << c.loaded.join(',').toStdString();
}

TEST_F(SequenceBuild, CreateSequence_SameSecondTwice_NamedByUserAndTimeThenSuffixed)
{
    logIn(QStringLiteral("ABC"));
    const QStringList first = {acquisition(QStringLiteral("BLDA00000000000001")),
                               acquisition(QStringLiteral("BLDA00000000000002"))};
    ASSERT_TRUE(menu()->createSequence(first, false, QString()));
    ASSERT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDB00000000000001"))}, false, QString()));

    CHXSSequenceDataset* a = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("ABC20250303140509_SEQ"));
    CHXSSequenceDataset* b = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("ABC20250303140509_SEQ_2"));
    ASSERT_NE(a, nullptr) << CHXSSequenceDataset::loadedSequenceList().join(',').toStdString();
    ASSERT_NE(b, nullptr) << "a second sequence in the same second gets its own name";
    EXPECT_EQ(a->getDatasetCount(), 2);
    EXPECT_EQ(b->getDatasetCount(), 1);
    for (CHXSDataset* member : a->getDatasets()) {
        EXPECT_EQ(member->getSequenceDataset(), a);
        EXPECT_TRUE(member->isModified()) << "a built sequence has not been saved yet";
    }
    CHXSSequenceWindow* window = CHXSSequenceWindow::getSequenceWindow(a);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(getApp()->getWorkSpace()->getSequenceWindowList().size(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ABC20250303140509_SEQ"));
}

TEST_F(SequenceBuild, CreateSequence_NoUser_NameStartsWithTheTime)
{
    ASSERT_TRUE(CHXPreference::getActiveUserName().isEmpty());
    ASSERT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDC00000000000001"))}, false, QString()));
    EXPECT_NE(CHXSSequenceDataset::getSequenceDataset(QStringLiteral("20250303140509_SEQ")), nullptr)
        << CHXSSequenceDataset::loadedSequenceList().join(',').toStdString();
}

TEST_F(SequenceBuild, CreateSequence_NothingLoads_FalseAndNoSequenceLeft)
{
    logIn(QStringLiteral("ABC"));
    const QString missing = m_oDir.path() + QStringLiteral("/nothing/ClickInfo.txt");
    EXPECT_FALSE(menu()->createSequence({missing, QString()}, false, QString()));
    EXPECT_TRUE(CHXSSequenceDataset::loadedSequences().isEmpty());
    EXPECT_TRUE(getApp()->getWorkSpace()->getSequenceWindowList().isEmpty());
    EXPECT_FALSE(menu()->createSequence({}, false, QString()));

    // A path that fails among good ones is skipped; the others make the sequence.
    EXPECT_TRUE(menu()->createSequence({acquisition(QStringLiteral("BLDD00000000000001")), missing}, false,
                                       QStringLiteral("Given name")));
    CHXSSequenceDataset* given = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("Given name"));
    ASSERT_NE(given, nullptr) << "a given name is used as it is";
    EXPECT_EQ(given->getDatasetCount(), 1);
}
