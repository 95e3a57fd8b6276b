// The unit label under the colour bar of an image window over a real click: an image-math result,
// told by the "Image Math Operation" its record holds (even an empty one), is labelled by its
// operation when that is a product or a quotient; a sum, a difference and an acquisition keep the
// label of their unit.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using windowtest::OpenWindow;

TEST(ImageViewUnitLabel, ImageMathResults_LabelByTheirRecordsOperation)
{
    struct Case {
        const char* name;
        const char* operation; // null: the record has no such key
        bool imageMath;
        QStringList label;
    } cases[] = {
        {"an acquisition", nullptr, false, {"Counts"}},
        {"a result whose operation is recorded empty", "", true, {"Image Math(A*B)"}},
        {"a product", "A*B", true, {"Image Math(A*B)"}},
        {"a quotient", "A/B", true, {"Image Math(A/B)"}},
        {"a difference with a factor", "A-k*B", true, {"Counts"}},
        {"a sum", "A+B", true, {"Counts"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        hxtest::ClickSpec spec =
            hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("IMU%1").arg(n++));
        if (c.operation) {
            for (hxtest::ClickImage& image : spec.lstImages)
                if (image.eType == HXS_IMAGE_LUMINESCENT)
                    image.lstKeys += {{QStringLiteral("Image Math Operation"), QString::fromLatin1(c.operation)},
                                      {QStringLiteral("Image Math A ClickNumber"), QStringLiteral("IMA1")},
                                      {QStringLiteral("Image Math B ClickNumber"), QStringLiteral("IMB1")},
                                      {QStringLiteral("Image Math k"), QStringLiteral("0.5")}};
        }
        CHXSDataset* pDataset = windowtest::loadDataset(hxtest::writeClickFolder(dir.path(), spec));
        ASSERT_NE(pDataset, nullptr);
        ASSERT_EQ(pDataset->isImageMathResultDataset(), c.imageMath);
        ASSERT_EQ(pDataset->getUnit(), HXS_UNIT_COUNTS);
        OpenWindow window(pDataset);
        CHXSImageView* pView = window->getImageView();
        ASSERT_NE(pView, nullptr);
        ASSERT_FALSE(pView->grabFramebuffer().isNull());
        EXPECT_EQ(pView->imageUnitTexts(), c.label);
    }
}
