// The change stamp of an image: copies and assignments take their source's stamp, reads keep it,
// and every change of the pixels, the type, the size or the statistics mask gives a stamp that no
// image had before.

#include "ImageTestUtil.h"

#include "hximage/CILROIObject.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace hximagetest;

TEST(ChangeStamp, CopiesAndReads_KeepIt_ChangesGiveNewOnes)
{
    CILImage a = makeImageFn(HXS_DT_FLOAT, 40, 30, [](long x, long y) { return x * 3 + y; });
    const uint64_t first = a.changeStamp();
    CILImage copy(a);
    EXPECT_EQ(copy.changeStamp(), first);
    CILImage assigned = makeImage(HXS_DT_FLOAT, 40, 30); // same size: pixels copied into its buffer
    assigned = a;
    EXPECT_EQ(assigned.changeStamp(), first);
    CILImage other = makeImage(HXS_DT_UINT16, 3, 3); // another size: a new buffer
    other = a;
    EXPECT_EQ(other.changeStamp(), first);
    // Reads and a conversion to the type it has change nothing.
    (void)a.getMin();
    (void)a.Mean();
    EXPECT_TRUE(a.ChangeType(HXS_DT_FLOAT));
    EXPECT_EQ(a.changeStamp(), first);

    const std::vector<std::pair<const char*, std::function<void(CILImage&)>>> changes = {
        {"scalar product", [](CILImage& i) { i *= 2.0; }},
        {"sum of images", [](CILImage& i) { i += i; }},
        {"one pixel", [](CILImage& i) { i.setValue(1, 1, 7.0); }},
        {"direct write, refreshed", [](CILImage& i) { static_cast<float*>(i.get_data())[0] = 5.0f; i.RefreshImageStats(); }},
        {"type", [](CILImage& i) { i.ChangeType(HXS_DT_UINT16); }},
        {"size", [](CILImage& i) { i.downSample(20, 15, IL_RESAMPLE_AVERAGE); }},
        {"statistics mask", [](CILImage& i) {
             auto* m = new CILROIObject;
             m->initMask(1, i.getWidth(), i.getHeight(), 0);
             i.setStatsMask(m);
         }},
        {"threshold in place", [](CILImage& i) { i.Threshold(1.0f); }},
    };
    std::set<uint64_t> seen{first};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        CILImage b(copy);
        ASSERT_EQ(b.changeStamp(), first);
        change.second(b);
        EXPECT_TRUE(seen.insert(b.changeStamp()).second) << "a stamp given before";
    }
    // A threshold into a target gives the target a new stamp, the source keeps its own.
    CILImage target;
    ASSERT_TRUE(copy.Threshold(10.0f, target));
    EXPECT_TRUE(seen.insert(target.changeStamp()).second);
    EXPECT_EQ(copy.changeStamp(), first);
    // Images made apart have stamps of their own.
    const CILImage c = makeImage(HXS_DT_FLOAT, 40, 30);
    const CILImage d = makeImage(HXS_DT_FLOAT, 40, 30);
    EXPECT_NE(c.changeStamp(), d.changeStamp());
}
