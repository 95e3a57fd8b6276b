// The registry of loaded datasets, unique click numbers and the loaded-click tests.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

// Registers datasets with the given click numbers for the time of a test.
class RegisteredDatasets {
public:
    // Each dataset gets its click number before it enters the registry. The registry is given a
    // raw pointer, while this object stays the owner.
    explicit RegisteredDatasets(const QStringList& clickNumbers)
    {
        for (const QString& c : clickNumbers) {
            m_datasets.push_back(std::make_unique<CHXSDataset>());
            m_datasets.back()->setClickNumber(c);
            CHXSDataset::addDataset(m_datasets.back().get());
        }
    }
    // The registry is shared by the whole process, so every pointer is taken out before the vector
    // frees the datasets. Without this, later tests would meet dangling entries.
    ~RegisteredDatasets()
    {
        for (auto& p : m_datasets)
            CHXSDataset::removeDataset(p.get());
    }
    CHXSDataset* at(size_t i) { return m_datasets.at(i).get(); }

private:
    // Held through unique_ptr so that the addresses given to the registry do not move when the
    // vector grows.
    std::vector<std::unique_ptr<CHXSDataset>> m_datasets;
};

// One name per suffix, in the order given; the bare base is not part of the result.
QStringList suffixed(const QString& base, const QStringList& suffixes)
{
    QStringList result;
    for (const QString& s : suffixes)
        result.append(base + s);
    return result;
}

} // namespace

TEST(DatasetRegistry, GenerateClickNumber_SuffixRules)
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.append(QString(QChar(c)));
    QStringList fiftyTwo = QStringList{QStringLiteral("C1")} + suffixed(QStringLiteral("C1"), letters);
    // Stops at Y to reach the exact count: C1 itself, C1A to C1Z (26) and C1AA to C1AY (25) make
    // 52.
    for (char c = 'A'; c <= 'Y'; ++c)
        fiftyTwo.append(QStringLiteral("C1A") + QChar(c));
    ASSERT_EQ(fiftyTwo.size(), 52);

    // nTries bounds the search, and the name of the last try is returned without a lookup: with C1
    // and C1A taken and 2 tries, C1B comes back unchecked. With 0 tries the base is returned as it
    // is, even when it is loaded and a suffix is demanded.
    struct Case {
        const char* name;
        QStringList loaded;
        int nTries;
        bool bAlwaysSuffix;
        const char* expected;
    } cases[] = {
        {"nothing loaded", {}, 100, false, "C1"},
        {"c1 loaded, case ignored", {QStringLiteral("c1")}, 100, false, "C1A"},
        {"forced suffix", {}, 100, true, "C1A"},
        {"zero tries", {QStringLiteral("C1")}, 0, true, "C1"},
        {"52 taken gives AAZ", fiftyTwo, 100, false, "C1AAZ"},
        {"last try is not checked", {QStringLiteral("C1"), QStringLiteral("C1A")}, 2, false, "C1B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row only, so its names leave the registry before the next row starts.
        RegisteredDatasets loaded(c.loaded);
        EXPECT_EQ(generateClickNumber(c.nTries, QStringLiteral("C1"), false, c.bAlwaysSuffix), QLatin1String(c.expected));
    }
}

TEST(DatasetRegistry, IsLoadedClickNo_EqualityIgnoringCaseOrContainedWithCase)
{
    // The rows separate the two rules. "XC1Y" contains "C1" in the same case, so it matches. "c1y"
    // would contain it only if case were ignored, and it is not equal, so it does not. "C1" and
    // "c1" match by equality alone.
    struct Case {
        const char* loaded;
        const char* asked;
        bool expected;
    } cases[] = {
        {"XC1Y", "C1", true},
        {"c1y", "C1", false},
        {"C1", "c1", true},
        {"C2", "C1", false},
    };
    for (const Case& c : cases) {
        RegisteredDatasets loaded({QString::fromLatin1(c.loaded)});
        EXPECT_EQ(CHXSDataset::isLoadedClickNo(QString::fromLatin1(c.asked)), c.expected) << c.loaded << " / " << c.asked;
    }
}

TEST(DatasetRegistry, AddRemoveAndLookups)
{
    RegisteredDatasets loaded({QStringLiteral("A1"), QStringLiteral("B2")});
    // Adding a registered dataset again succeeds but creates no second entry, as the count of 2 on
    // the next line shows. That count also needs a registry that was empty when the test began.
    EXPECT_TRUE(CHXSDataset::addDataset(loaded.at(0)));
    EXPECT_EQ(CHXSDataset::getDatasetCount(), 2);
    // Indexes start at 0, so 2 is one past the last dataset and gives null.
    EXPECT_EQ(CHXSDataset::getDataset(2u), nullptr);
    EXPECT_EQ(CHXSDataset::getDataset(1u), loaded.at(1));
    EXPECT_EQ(CHXSDataset::getDataset(QStringLiteral("b2")), loaded.at(1));
    EXPECT_EQ(CHXSDataset::loadedClickNosList(), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    EXPECT_FALSE(CHXSDataset::addDataset(nullptr));
    CHXSDataset stranger;
    EXPECT_FALSE(CHXSDataset::removeDataset(&stranger));
}

TEST(DatasetRegistry, SequenceDatasets_FoundAfterStandAloneOnes)
{
    RegisteredDatasets loaded({QStringLiteral("S1")});
    CHXSSequenceDataset sequence;
    sequence.getSequenceInfo()->setSeqDatasetName(QStringLiteral("SEQ_1"));
    CHXSDataset member;
    member.setClickNumber(QStringLiteral("M1"));
    member.setBelongsToSequence(&sequence);
    // Called on the object, this puts the dataset into the sequence; the static call below
    // registers the sequence itself. The member is never added to the registry of stand-alone
    // datasets.
    ASSERT_TRUE(sequence.addDataset(&member));
    ASSERT_TRUE(CHXSSequenceDataset::addDataset(&sequence));

    QList<CHXSDataset*> all;
    CHXSDataset::getAllLoadedDatasets(all);
    EXPECT_EQ(all, (QList<CHXSDataset*>{loaded.at(0), &member}));
    EXPECT_EQ(CHXSDataset::getDataset(QStringLiteral("m1")), &member);
    EXPECT_TRUE(CHXSDataset::isLoadedClickNo(QStringLiteral("M1")));
    // Unlike the lookups above, this list leaves out datasets that belong to a sequence, so M1 is
    // missing.
    EXPECT_EQ(CHXSDataset::loadedClickNosList(), QStringList{QStringLiteral("S1")});
    // A click number equal to a sequence identifier is taken only when sequences are checked.
    EXPECT_EQ(generateClickNumber(100, QStringLiteral("SEQ_1"), true, false), QStringLiteral("SEQ_1A"));
    EXPECT_EQ(generateClickNumber(100, QStringLiteral("SEQ_1"), false, false), QStringLiteral("SEQ_1"));
    // Removed by hand because RegisteredDatasets looks after stand-alone datasets only, and the
    // sequence is a local that is about to be destroyed.
    CHXSSequenceDataset::removeDataset(&sequence);
}
