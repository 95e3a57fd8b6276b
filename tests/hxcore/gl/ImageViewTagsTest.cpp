// Tags and comments of the dataset view kept with the acquisition: saved into its record, read
// back by a new view of the reloaded acquisition with the same positions, values and texts.

#include "GlTestSupport.h"

#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSTag.h"

#include <QTextEdit>

using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

int luminValue(int x, int y)
{
    return 1000 + 10 * x + y;
}

struct TagTexts {
    QStringList plain;    // "X:..|Y:..|Z:.." of the plain tags, sorted
    QStringList comments; // comment texts, sorted
};

TagTexts tagTexts(const CHXSSimpleImageView& view)
{
    TagTexts t;
    for (CHXSTag* pTag : view.getTagList()) {
        if (!pTag)
            continue;
        if (pTag->getModifyFlag())
            t.comments << pTag->getPixel();
        else
            t.plain << pTag->getXLabel() + QLatin1Char('|') + pTag->getYLabel() + QLatin1Char('|') + pTag->getPixel();
    }
    t.plain.sort();
    t.comments.sort();
    return t;
}

std::unique_ptr<ProbeImageView> shownView(CHXSDataset* pDataset)
{
    auto view = std::make_unique<ProbeImageView>(pDataset);
    view->resize(260, 260);
    view->setImageDetails(pDataset->getImage(HXS_IMAGE_LUMINESCENT));
    if (!hxgltest::showAndWait(*view))
        return nullptr;
    view->grabFramebuffer(); // the first paint lays out and reads the stored tags
    return view;
}

/// A 64 x 64 luminescent acquisition over a flat photograph, its luminescent image active.
struct TaggedAcquisition {
    hxviewtest::ViewPreferences prefs;
    Acquisition acquisition{64, 64, luminValue, [](int, int) { return 500; }};
    CHXSDataset* dataset()
    {
        CHXSDataset* pDataset = acquisition.dataset();
        if (pDataset)
            pDataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
        return pDataset;
    }
};

} // namespace

TEST(ImageViewTags, SaveAndReload_TagsAndCommentsKept)
{
    TaggedAcquisition tagged;
    ASSERT_EQ(tagged.acquisition.status(), HXS_NO_PROBLEM);
    Acquisition& acquisition = tagged.acquisition;
    CHXSDataset* pDataset = tagged.dataset();
    TagTexts saved;
    {
        auto view = shownView(pDataset);
        ASSERT_TRUE(view);
        const float w = view->getViewWidth(), h = view->getViewHeight();
        for (int i = 0; i < 11; ++i) {
            view->setRightClick(w * (0.05f + 0.08f * i), h * (0.9f - 0.07f * i));
            view->insertTag();
        }
        const QStringList kComments = {QStringLiteral("dose; 50% of a+b"), QStringLiteral("c++ and\n+second line+\n%2B;%3B")};
        for (int i = 0; i < kComments.count(); ++i) {
            view->setRightClick(w * (0.3f + 0.3f * i), h * 0.5f);
            view->insertComment(kComments[i]);
        }
        saved = tagTexts(*view);
        ASSERT_EQ(saved.plain.count(), 11);
        ASSERT_EQ(saved.comments.count(), 2);
        EXPECT_EQ(saved.comments, (QStringList{kComments[1], kComments[0]}));
        view->saveTagInfoToDataset();
    }
    const QStringList keys = pDataset->getTags()->keys();
    ASSERT_EQ(keys.count(), 11);
    EXPECT_EQ(keys.mid(0, 4), (QStringList{"Tag0", "Tag1", "Tag10", "Tag2"}));
    ASSERT_EQ(pDataset->saveDataset(), HXS_NO_PROBLEM);

    CHXSDataset reloaded;
    ASSERT_EQ(reloaded.loadDataset(acquisition.folder() + QStringLiteral("ClickInfo.txt"), nullptr, false, false),
              HXS_NO_PROBLEM);
    EXPECT_EQ(reloaded.getTags()->keys(), keys);
    reloaded.setActiveImage(HXS_IMAGE_LUMINESCENT);
    {
        auto view = shownView(&reloaded);
        ASSERT_TRUE(view);
        const TagTexts read = tagTexts(*view);
        EXPECT_EQ(read.plain, saved.plain);
        EXPECT_EQ(read.comments, saved.comments);
        // Saving again writes what was read.
        view->saveTagInfoToDataset();
        EXPECT_EQ(*reloaded.getComments(), *pDataset->getComments());
    }
}

TEST(ImageViewTags, Remove_PickedThenAllOfAKind_RenumberedFrom51AndDatasetModified)
{
    TaggedAcquisition tagged;
    ASSERT_EQ(tagged.acquisition.status(), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = tagged.dataset();
    auto view = shownView(pDataset);
    ASSERT_TRUE(view);
    const float w = view->getViewWidth(), h = view->getViewHeight();
    for (int i = 0; i < 3; ++i) {
        view->setRightClick(w * (0.1f + 0.25f * i), h * 0.8f);
        view->insertTag();
    }
    view->setRightClick(w * 0.5f, h * 0.3f);
    view->insertComment(QStringLiteral("kept"));
    const auto names = [&]() {
        QList<int> n;
        for (CHXSTag* pTag : view->getTagList())
            n << pTag->getName();
        return n;
    };
    ASSERT_EQ(names(), (QList<int>{51, 52, 53, 54}));
    CHXSTag* pThird = view->getTagList()[2];

    // Only a pick of a tag removes one; any other pick leaves the list and the dataset alone.
    pDataset->setModified(false);
    view->setPick(hxviews::PickDistanceA, 52);
    view->removePicked();
    EXPECT_EQ(names(), (QList<int>{51, 52, 53, 54}));
    EXPECT_FALSE(pDataset->isModified());

    view->setPick(hxviews::PickTag, 52);
    view->removePicked();
    ASSERT_EQ(names(), (QList<int>{51, 52, 53}));
    EXPECT_EQ(view->getTagList()[1], pThird);
    EXPECT_TRUE(pDataset->isModified());

    pDataset->setModified(false);
    view->removeAll(false);
    ASSERT_EQ(view->getTagList().count(), 1);
    EXPECT_TRUE(view->getTagList()[0]->getModifyFlag());
    EXPECT_EQ(names(), (QList<int>{51}));
    EXPECT_TRUE(pDataset->isModified());
}

TEST(ImageViewTags, CommentTexts_StoredFormAndReadBackAfterASaveAndALoad)
{
    TaggedAcquisition tagged;
    ASSERT_EQ(tagged.acquisition.status(), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = tagged.dataset();
    // Texts that read back as they are written keep that form: their line breaks as "++" and
    // nothing else. Only the others are written in an escaped form.
    struct Case {
        const char* text;
        const char* stored; // nullptr: any form that is not the plain one
    };
    const Case cases[] = {{"A+B", "A+B"},
                          {"50%", "50%"},
                          {"%25 and %3B", "%25 and %3B"},
                          {"two\nlines", "two++lines"},
                          {"dose; 50%", nullptr},
                          {"c++", nullptr},
                          {"a+\nb", nullptr},
                          {"%%start", "%%start"}};
    {
        auto view = shownView(pDataset);
        ASSERT_TRUE(view);
        const float w = view->getViewWidth(), h = view->getViewHeight();
        for (int i = 0; i < int(std::size(cases)); ++i) {
            view->setRightClick(w * (0.1f + 0.1f * i), h * (0.2f + 0.07f * i));
            view->insertComment(QString::fromUtf8(cases[i].text));
        }
        view->saveTagInfoToDataset();
    }
    QStringList lstStored;
    for (const QString& strEntry : pDataset->getComments()->values())
        lstStored << strEntry.mid(strEntry.indexOf(QStringLiteral("Text=")) + 5);
    for (const Case& c : cases) {
        const QString strText = QString::fromUtf8(c.text);
        const QString strPlain = QString(strText).replace(QLatin1Char('\n'), QLatin1String("++"));
        if (c.stored)
            EXPECT_TRUE(lstStored.contains(QString::fromUtf8(c.stored))) << c.text << " stored as " << c.stored;
        else
            EXPECT_FALSE(lstStored.contains(strPlain)) << c.text << " is not stored plainly";
    }
    // An entry written by hand the way stored files have them: "++" is a line break, every other
    // character is the text's own.
    pDataset->getComments()->insert(QStringLiteral("Comment99"),
                                    QStringLiteral("startX=5;startY=5;width=20;height=20;Text=50%25 of A+B++line"));
    ASSERT_EQ(pDataset->saveDataset(), HXS_NO_PROBLEM);

    CHXSDataset reloaded;
    ASSERT_EQ(reloaded.loadDataset(tagged.acquisition.folder() + QStringLiteral("ClickInfo.txt"), nullptr, false, false),
              HXS_NO_PROBLEM);
    reloaded.setActiveImage(HXS_IMAGE_LUMINESCENT);
    auto view = shownView(&reloaded);
    ASSERT_TRUE(view);
    QStringList lstExpected{QStringLiteral("50%25 of A+B\nline")};
    for (const Case& c : cases)
        lstExpected << QString::fromUtf8(c.text);
    lstExpected.sort();
    EXPECT_EQ(tagTexts(*view).comments, lstExpected);
}

// Each text of the table stored three ways, then read back by a new view of the acquisition
// reloaded from its record: as the view writes it; in the plain form (its line breaks as "++",
// nothing else changed), which a plain entry has and which reads as the record's reader gives it,
// up to its first ";" and with "++" as a line break; and, for a text the earlier writer escaped,
// in that writer's form ("%%" and the escapes), which the users' records hold. A plain entry
// beginning with "%%" is a plain text, whatever follows.
TEST(ImageViewTags, CommentTexts_AsWrittenInThePlainFormAndAsWrittenEarlier_ReadBackAfterALoad)
{
    struct Row {
        const char* text;
        const char* stored;      // the stored text fields the view writes
        const char* plainReads;  // the text that the plain-form entry reads as
        const char* earlierForm; // the earlier writer's entry text; nullptr: it wrote the plain form
    };
    const Row rows[] = {
        {"plain note", "Text=plain note", "plain note", nullptr},
        {"two\nlines", "Text=two++lines", "two\nlines", nullptr},
        {"dose; 50%", "Escaped=1;Text=dose%3B 50%25", "dose", "%%dose%3B 50%25"},
        {"c++ code", "Escaped=1;Text=c%2B%2B code", "c\n code", "%%c%2B%2B code"},
        {"%%start", "Text=%%start", "%%start", "%%%25%25start"},
        {"%%50%25 off", "Text=%%50%25 off", "%%50%25 off", "%%%25%2550%2525 off"},
        {"%%a;b", "Escaped=1;Text=%25%25a%3Bb", "%%a", "%%%25%25a%3Bb"},
        {"a;b", "Escaped=1;Text=a%3Bb", "a", "%%a%3Bb"},
        // The one kind of plain text read otherwise: one that is exactly what the earlier writer
        // stored for another text (here for "a;b") reads as that text, as the records it wrote
        // need. The view writes such a text escaped.
        {"%%a%3Bb", "Escaped=1;Text=%25%25a%253Bb", "a;b", "%%%25%25a%253Bb"},
    };
    TaggedAcquisition tagged;
    ASSERT_EQ(tagged.acquisition.status(), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = tagged.dataset();
    {
        auto view = shownView(pDataset);
        ASSERT_TRUE(view);
        const float w = view->getViewWidth(), h = view->getViewHeight();
        for (int i = 0; i < int(std::size(rows)); ++i) {
            view->setRightClick(w * (0.1f + 0.1f * i), h * (0.2f + 0.07f * i));
            view->insertComment(QString::fromUtf8(rows[i].text));
        }
        ASSERT_EQ(view->getTagList().count(), int(std::size(rows)));
        view->saveTagInfoToDataset();
    }
    QMap<QString, QString>& comments = *pDataset->getComments();
    QMap<QString, QString> expected; // entry key -> the text it reads back as
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        const QString strKey = QStringLiteral("Comment%1").arg(i);
        ASSERT_TRUE(comments.contains(strKey));
        const QString strEntry = comments.value(strKey);
        const QString strStored = QLatin1Char(';') + QString::fromUtf8(row.stored);
        EXPECT_TRUE(strEntry.endsWith(strStored)) << row.text << " stored as " << strEntry.toStdString();
        expected.insert(strKey, QString::fromUtf8(row.text));
        const QString strPlain = QString::fromUtf8(row.text).replace(QLatin1Char('\n'), QLatin1String("++"));
        const QString strPlainKey = QStringLiteral("Comment%1").arg(100 + i);
        comments.insert(strPlainKey, QStringLiteral("startX=5;startY=5;width=20;height=20;Text=") + strPlain);
        expected.insert(strPlainKey, QString::fromUtf8(row.plainReads));
        if (row.earlierForm) {
            const QString strEarlierKey = QStringLiteral("Comment%1").arg(200 + i);
            comments.insert(strEarlierKey, QStringLiteral("startX=5;startY=5;width=20;height=20;Text=")
                                               + QString::fromUtf8(row.earlierForm));
            expected.insert(strEarlierKey, QString::fromUtf8(row.text));
        }
    }
    ASSERT_EQ(pDataset->saveDataset(), HXS_NO_PROBLEM);

    CHXSDataset reloaded;
    ASSERT_EQ(reloaded.loadDataset(tagged.acquisition.folder() + QStringLiteral("ClickInfo.txt"), nullptr, false, false),
              HXS_NO_PROBLEM);
    ASSERT_EQ(reloaded.getComments()->keys(), expected.keys());
    reloaded.setActiveImage(HXS_IMAGE_LUMINESCENT);
    auto view = shownView(&reloaded);
    ASSERT_TRUE(view);
    // The comments are read in the order of their keys.
    QStringList lstRead;
    for (CHXSTag* pTag : view->getTagList())
        if (pTag && pTag->getModifyFlag())
            lstRead << pTag->getPixel();
    ASSERT_EQ(lstRead.count(), expected.count());
    int n = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it, ++n)
        EXPECT_EQ(lstRead[n], it.value()) << it.key().toStdString() << ": "
                                          << reloaded.getComments()->value(it.key()).toStdString();
}
