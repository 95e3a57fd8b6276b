// The sequence's reconstructed sources: the power kept by source name (emptied by every new
// list, later equal names replacing earlier ones) and the sources shown in 3D replaced by a new
// list (former ones freed, ones handed in again kept).

#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>

namespace {

C3DSource* source(const char* pszName, float fPower)
{
    auto* pSource = new C3DSource(QLatin1String(pszName));
    pSource->setSourcePower(fPower);
    return pSource;
}

} // namespace

TEST(Sequence3DSources, PowerBackup_ByNameClearedByEachList)
{
    CHXSSequenceDataset oSequence;
    QString strKey = QStringLiteral("A");
    EXPECT_FLOAT_EQ(oSequence.get3DSourcePower(strKey), 0.0f);

    std::unique_ptr<C3DSource> a(source("A", 1.5f)), b(source("B", 2.0f)), a2(source("A", 7.0f));
    C3DObject* pVolumeLike = nullptr;
    oSequence.set3DSourcePowerBkp({a.get(), b.get(), pVolumeLike, a2.get()});
    const struct {
        const char* pszKey;
        float fPower;
    } cases[] = {{"A", 7.0f}, {"B", 2.0f}, {"a", 0.0f}, {"C", 0.0f}};
    for (const auto& c : cases) {
        QString strName = QLatin1String(c.pszKey);
        EXPECT_FLOAT_EQ(oSequence.get3DSourcePower(strName), c.fPower) << c.pszKey;
    }
    oSequence.set3DSourcePowerBkp({});
    QString strB = QStringLiteral("B");
    EXPECT_FLOAT_EQ(oSequence.get3DSourcePower(strB), 0.0f);
}

TEST(Sequence3DSources, Update_ReplacesTheShownSources)
{
    CHXSSequenceDataset oSequence;
    QPointer<C3DSource> pOld = source("Old", 1.0f);
    QPointer<C3DSource> pKept = source("Kept", 2.0f);
    QList<C3DSource*> lstFirst{pOld.data(), pKept.data()};
    oSequence.update3DSource(lstFirst);
    ASSERT_EQ(oSequence.get3DSource().size(), 2);

    QPointer<C3DSource> pNew = source("New", 3.0f);
    QList<C3DSource*> lstSecond{pKept.data(), pNew.data()};
    oSequence.update3DSource(lstSecond);
    const QList<C3DObject*> lstShown = oSequence.get3DSource();
    ASSERT_EQ(lstShown.size(), 2);
    EXPECT_EQ(lstShown.at(0), pKept.data());
    EXPECT_EQ(lstShown.at(1), pNew.data());
    EXPECT_TRUE(pOld.isNull()); // freed by the scene graph
    EXPECT_EQ(lstSecond.size(), 2); // the caller's list is left alone

    QList<C3DSource*> lstNone;
    oSequence.update3DSource(lstNone);
    EXPECT_TRUE(oSequence.get3DSource().isEmpty());
    EXPECT_TRUE(pKept.isNull());
}
