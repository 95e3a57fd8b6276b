// The spectral results store: keys without letter case, creation once, removals by sequence and
// by deleted ROI, records that outlive their removal while held, and the modified state.

#include "analysis/CSPIResultsManager.h"

#include <gtest/gtest.h>

// Exercises the store of spectral results, whose records are found by sequence and ROI name.
// getSpecInfoItem looks a record up and, if its last argument is true, creates a missing one. The
// handle it returns shares the record with the store, so fields set through it show in later
// queries, and it keeps the record alive after removal.
TEST(SpectralResultsStore, GetSpecInfoItem_KeysIgnoreCase_CreatedOnce)
{
    CSPIResultsManager store;
    int index = 42;
    EXPECT_TRUE(store.getSpecInfoItem("SEQ1", "roi 1", &index, false).isNull());
    // A failed lookup without creation leaves the caller's index untouched.
    EXPECT_EQ(index, 42);
    const CSPIResultsManager::Record made = store.getSpecInfoItem("seq1", "ROI 1", &index, true);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(made->m_bValid);
    EXPECT_FALSE(made->m_bModified);
    EXPECT_EQ(made->m_sSourceSpectrum.m_dMinWavelength, 10000.0);
    // The other spelling finds the same record even with creation allowed, so the count stays 1.
    EXPECT_EQ(store.getSpecInfoItem("SEQ1", "roi 1", &index, true), made);
    EXPECT_EQ(store.count(), 1);
    // A null record is refused.
    EXPECT_FALSE(store.addSpecInfoItem(CSPIResultsManager::Record(), &index));
}

TEST(SpectralResultsStore, Removals_BySequenceAndDeletedROI_OthersStay)
{
    CSPIResultsManager store;
    const char* rois[] = {"ROI 1", "ROI 2", "ROI 3"};
    for (const char* roi : rois) {
        auto r = store.getSpecInfoItem("SEQ1", roi, nullptr, true);
        r->m_strAnalysisSequenceID = "SEQ1";
        r->m_strActiveImage = "C1";
        r->m_sROIProperties.m_strLabel = roi;
        r->m_dTotalFlux = 5.0;
    }
    auto other = store.getSpecInfoItem("SEQ1", "ROI 4", nullptr, true);
    other->m_strAnalysisSequenceID = "SEQ1";
    other->m_strActiveImage = "C2";
    other->m_sROIProperties.m_strLabel = "ROI 4";
    store.getSpecInfoItem("SEQ10", "ROI 1", nullptr, true);

    // ROI 2 and ROI 4 are both absent from this list, but the click is C1 and ROI 4 has C2 as its
    // active image, so only ROI 2 goes.
    const QStringList remaining = {"ROI 1", "ROI 3"};
    const QString click = "C1";
    store.updateSpectralInfoOnRoiDelete("SEQ1", &remaining, &click);
    EXPECT_TRUE(store.getSpecInfoItem("SEQ1", "ROI 2", nullptr, false).isNull());
    EXPECT_FALSE(store.getSpecInfoItem("SEQ1", "ROI 3", nullptr, false).isNull());
    EXPECT_FALSE(store.getSpecInfoItem("SEQ1", "ROI 4", nullptr, false).isNull());

    QList<_tagSROISpectralResults> results;
    QList<_tagsROIProperties> props;
    // Without a results list the answer is 0, even though a properties list is given.
    EXPECT_EQ(store.getSpectralResultsForSeqId("seq1", nullptr, &props), 0);
    // ROI 1, ROI 3 and ROI 4 are left; the lower-case id still matches.
    EXPECT_EQ(store.getSpectralResultsForSeqId("seq1", &results, &props), 3);
    EXPECT_EQ(results.first().m_dTotalFlux, 5.0);
    EXPECT_EQ(props.size(), 3);

    // A record taken out lives on for its holder, its per-run arrays released.
    auto held = store.getSpecInfoItem("SEQ1", "ROI 1", nullptr, false);
    held->m_vecKValues = {1.0, 2.0};
    EXPECT_TRUE(store.removeSpecInfoItem("seq1", "roi 1"));
    // Removal empties this array in the shared record, so a holder that still needs the values
    // must copy them first. The name stays readable.
    EXPECT_TRUE(held->m_vecKValues.isEmpty());
    EXPECT_EQ(held->m_strROIName, QStringLiteral("ROI 1"));
    EXPECT_FALSE(store.removeSpecInfoItem("seq1", "roi 1"));

    // Removing SEQ1 spares SEQ10.
    EXPECT_TRUE(store.removeSpecInfoItemsForSeqId("SEQ1"));
    // The second call finds nothing to remove and reports false.
    EXPECT_FALSE(store.removeSpecInfoItemsForSeqId("SEQ1"));
    EXPECT_EQ(store.count(), 1);
    EXPECT_FALSE(store.getSpecInfoItem("SEQ10", "ROI 1", nullptr, false).isNull());
}

TEST(SpectralResultsStore, ModifiedStatus_OnlyRecordsOfARun)
{
    CSPIResultsManager store;
    auto run = store.getSpecInfoItem("SEQ1", "ROI 1", nullptr, true);
    // This field marks the record as one of a run; its case differs from the key on purpose, as
    // the match ignores it.
    run->m_strAnalysisSequenceID = "seq1";
    auto loaded = store.getSpecInfoItem("SEQ1", "ROI 2", nullptr, true);
    loaded->m_bModified = false;
    EXPECT_FALSE(store.getModifiedStatus("SEQ1"));
    store.setModifiedStatus("SEQ1", true);
    EXPECT_TRUE(run->m_bModified);
    // The loaded record has the same sequence in its key but no analysis sequence id set, so
    // setModifiedStatus passes it by.
    EXPECT_FALSE(loaded->m_bModified);
    EXPECT_TRUE(store.getModifiedStatus("seq1"));
    store.setModifiedStatus("SEQ1", false);
    EXPECT_FALSE(store.getModifiedStatus("SEQ1"));
}
