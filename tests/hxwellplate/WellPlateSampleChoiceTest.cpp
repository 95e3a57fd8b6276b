// The well-plate window's sample Set button when the plate table holds no single block: after
// samples, background wells and "Apply to Sequence" were chosen, a second Set with two blocks or
// with none takes the whole choice back, as choosing a plate does, and asks for the cells.

#include "window/CHXSTableWidget.h"
#include "window/CHXSWellPlateQuantWnd.h"
#include "WellPlateWindowAccess.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Closes every message box that comes up while the guard lives, keeping its text.
class BoxCloser {
public:
    BoxCloser()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                box->accept();
            }
        });
        m_timer.start();
    }
    QStringList texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

const QString kClick = QStringLiteral("WPS20250303140509");

} // namespace

TEST(WellPlateSampleChoice, SetWithoutOneBlock_ChoiceTakenBackAndCellsAskedFor)
{
    const struct {
        const char* name;
        std::function<void(CHXSTableWidget*)> select;
    } cases[] = {
        {"two blocks",
         [](CHXSTableWidget* t) {
             t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
             t->setRangeSelected(QTableWidgetSelectionRange(2, 3, 3, 4), true);
         }},
        {"no block", [](CHXSTableWidget*) {}},
    };
    // A generated acquisition for the window to work on.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = kClick;
    spec.nSize = 64;
    const QString folder = hxacqgen::writeAcquisition(data.filePath(QStringLiteral("plate")), spec);
    ASSERT_FALSE(folder.isEmpty());
    auto dataset = std::make_unique<CHXSDataset>();
    ASSERT_EQ(dataset->loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
    CHXSDataset::addDataset(dataset.get());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<CHXSWellPlateQuantWnd>(nullptr, "Well Plate Quantification Window", Qt::Window);
        ASSERT_TRUE(window->initWindow(kClick));
        window->show();
        WellPlateWindowAccess::setPlate(*window, QStringLiteral("ROI 1"), QStringLiteral("6 x 4 Grid"), 0, 4, 6);
        Ui_CHXSWellPlateQuantWnd& f = window->form();
        CHXSTableWidget* t = window->plateTable();
        ASSERT_NE(t, nullptr);
        const QRect noRect = t->selectionRectRed();

        // Samples A1 : A3, background B1 : B3, applied to the sequence.
        t->clearSelection();
        t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
        window->onClickMeasSetPosition();
        ASSERT_EQ(f.m_pMeaPositionLE->text(), QStringLiteral("A1 : A3"));
        ASSERT_NE(t->selectionRectRed(), noRect);
        f.m_pBkgCorrCB->setChecked(true);
        t->clearSelection();
        t->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
        window->onClickBkgCorrSetPosition();
        ASSERT_EQ(f.m_pBkgCorrPosLE->text(), QStringLiteral("B1 : B3"));
        ASSERT_NE(t->selectionRectBlue(), noRect);
        f.m_pApplyToSeqCB->setChecked(true);
        ASSERT_FALSE(f.m_pMeasPosTB->isEnabled()) << "the samples are fixed while the background is chosen";

        t->clearSelection();
        c.select(t);
        ASSERT_NE(t->selectedRanges().size(), 1);
        BoxCloser boxes;
        window->onClickMeasSetPosition();

        EXPECT_EQ(boxes.texts(), QStringList {QStringLiteral("Please select the required Well Plate cells")});
        EXPECT_TRUE(f.m_pMeaPositionLE->text().isEmpty());
        EXPECT_TRUE(f.m_pBkgCorrPosLE->text().isEmpty());
        EXPECT_FALSE(f.m_pBkgCorrCB->isChecked());
        EXPECT_FALSE(f.m_pBkgCorrCB->isEnabled());
        EXPECT_FALSE(f.m_pBkgCorrPosLE->isEnabled());
        EXPECT_FALSE(f.m_pBkgCorrPosTB->isEnabled());
        EXPECT_FALSE(f.m_pBkgCorrPosResetTB->isEnabled());
        EXPECT_FALSE(f.m_pWellVolumeLB->isEnabled());
        EXPECT_FALSE(f.m_pWellVolumeTE->isEnabled());
        EXPECT_FALSE(f.m_pApplyToSeqCB->isChecked());
        EXPECT_FALSE(f.m_pApplyToSeqCB->isEnabled());
        EXPECT_EQ(t->selectionRectRed(), noRect);
        EXPECT_EQ(t->selectionRectBlue(), noRect);
        // Taking the background back frees the samples again, so the user can choose anew.
        EXPECT_TRUE(f.m_pMeaPositionLE->isEnabled());
        EXPECT_TRUE(f.m_pMeasPosTB->isEnabled());
        EXPECT_TRUE(f.m_pMeasPosResetTB->isEnabled());
    }
    CHXSDataset::removeDataset(dataset.get());
}
