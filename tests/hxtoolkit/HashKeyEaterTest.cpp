// The "#" key filter and the byte-order reversal that the result files' hexadecimal texts use.

#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSHashKeyEater.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <cstring>

namespace {

// Records the key events that reach it; installed before the eater, so it runs after it.
class KeyRecorder : public QObject {
public:
    QList<QPair<QEvent::Type, int>> seen;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            seen.append({event->type(), static_cast<QKeyEvent*>(event)->key()});
        return false;
    }
};

} // namespace

TEST(HashKeyEater, KeyPress_HashEatenOtherKeysAndPastePass)
{
    QLineEdit edit;
    CHXSHashKeyEater eater(&edit, "eater");
    edit.installEventFilter(&eater);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("a#b#"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));

    // Only key presses are filtered: inserted text keeps its "#".
    edit.insert(QStringLiteral("#c"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab#c"));
}

TEST(HashKeyEater, EventFilter_EventsTable_OnlyHashPressEaten)
{
    struct Case {
        QEvent::Type type;
        int key;
        bool eaten;
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_NumberSign, true},
        {QEvent::KeyRelease, Qt::Key_NumberSign, false},
        {QEvent::KeyPress, Qt::Key_3, false},
        {QEvent::KeyPress, Qt::Key_A, false},
    };
    QLineEdit edit;
    KeyRecorder recorder;
    edit.installEventFilter(&recorder);
    CHXSHashKeyEater eater;
    edit.installEventFilter(&eater);
    for (const Case& c : cases) {
        recorder.seen.clear();
        QKeyEvent event(c.type, c.key, Qt::NoModifier);
        QApplication::sendEvent(&edit, &event);
        EXPECT_EQ(recorder.seen.isEmpty(), c.eaten) << c.key;
    }
}

TEST(SwapEndian, Sizes_ReversedOrLeftUntouched)
{
    unsigned char four[4] = {0x44, 0x33, 0x22, 0x11};
    auto* out = static_cast<unsigned char*>(SwapEndian(four, 4));
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(out[2], 0x33);
    EXPECT_EQ(out[3], 0x44);
    // The value itself is not changed.
    EXPECT_EQ(four[0], 0x44);

    // A size of 5 returns the same buffer with the previous call's bytes.
    unsigned char five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(SwapEndian(five, 5), out);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[3], 0x44);

    for (int size : {2, 3, 8, 16}) {
        unsigned char in[16];
        for (int i = 0; i < 16; ++i)
            in[i] = static_cast<unsigned char>(i + 1);
        auto* r = static_cast<unsigned char*>(SwapEndian(in, size));
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(r[i], in[size - 1 - i]) << size << " " << i;
    }

    // A double swapped twice comes back.
    double d = -2.5;
    double once;
    std::memcpy(&once, SwapEndian(&d, 8), 8);
    double twice;
    std::memcpy(&twice, SwapEndian(&once, 8), 8);
    EXPECT_EQ(twice, -2.5);
}
