// The photo-mask dialogs on real views: threshold values, the centre region of the excitation
// area, rectangles and ellipses drawn with the mouse, and the cursor and pixel type they leave.

#include "GlTestSupport.h"

#include "../CorrectionDatasetFixture.h"

#include "hxcore/dialogs/HXSPhotoMaskDialogs.h"
#include "hxcore/dialogs/PhotoMaskView_p.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSSimpleImageView.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

using hxgltest::drag;

namespace {

// A 40 x 40 photograph: columns 0 to 20 at 330, the rest at 100 with one pixel at 600 and one
// at 1100. 99.9 % of the pixels lie at or below the 600 bin (bin 128 of 256): range fraction 0.5.
// The threshold of 50 % is then 100 + 50 x (1100 x 0.5 - 100) / 100 = 325, which keeps the left
// part; the composite's 350 would drop it.
CILImage thresholdPhoto()
{
    CILImage img;
    img.InitWithType(HXS_DT_UINT16, 40, 40);
    auto* p = static_cast<uint16_t*>(img.get_data());
    // Columns 0 to 20 are 21 columns, so 21 x 40 = 840 pixels hold 330. That is the count the
    // threshold test expects.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            p[y * 40 + x] = x <= 20 ? 330 : 100;
    // Of 1600 pixels, 99.9 % is 1598.4. The pixels at 100 and 330 number 1598, so it takes the one
    // at 600 to pass that share, and the one at 1100 stays above it as the maximum.
    p[5 * 40 + 35] = 600;
    p[30 * 40 + 35] = 1100;
    // The pixels were written through the raw pointer, so the statistics have to be worked out
    // afterwards.
    img.RefreshImageStats();
    return img;
}

// Counts the non-zero pixels and, on request, gives the first and last column holding one. For an
// empty mask the count is 0 and the columns keep their start values, 1 << 30 and -1.
long ones(const CILImage& mask, long* pMinX = nullptr, long* pMaxX = nullptr)
{
    // The conversion to bytes is done on a copy, so the mask under test keeps its pixel type.
    CILImage copy(mask);
    copy.ChangeType(HXS_DT_UINT8);
    const auto* p = static_cast<const unsigned char*>(copy.get_data());
    long n = 0, minX = 1 << 30, maxX = -1;
    for (long y = 0; y < copy.getHeight(); ++y)
        for (long x = 0; x < copy.getWidth(); ++x)
            if (p[y * copy.getWidth() + x]) {
                ++n;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    if (pMinX)
        *pMinX = minX;
    if (pMaxX)
        *pMaxX = maxX;
    return n;
}

// Reads one pixel in stored row order, again from a byte copy. The position must lie inside the
// mask, as it is not checked.
unsigned char maskAt(const CILImage& mask, long x, long y)
{
    CILImage copy(mask);
    copy.ChangeType(HXS_DT_UINT8);
    return static_cast<const unsigned char*>(copy.get_data())[y * copy.getWidth() + x];
}

// Widget position (y from the top) of a view point of \a view, whose image viewport starts at
// the image rectangle's corner.
QPointF at(CHXSSimpleImageView& view, double x, double y)
{
    // View points count upwards from the image rectangle's lower edge, widget positions downwards
    // from the top. In a view 204 high with the rectangle starting at 2, the point y = 20 lies at
    // 204 - 22 = 182.
    const tag_hxscord r = view.getImageRect();
    return QPointF(r.x1 + x, view.height() - (r.y1 + y));
}

// The strict rectangle of the crop in photograph pixels, by the rule of the dialogs.
void expectedSpans(CHXSSimpleImageView& view, long w, long h, bool bScale, long spans[4])
{
    // Fills the spans as left edge, width, lower edge and height. The crop holds two corners,
    // while x2 and y2 of the image rectangle are its size; a drawn scale adds 25 to both sizes.
    const tag_hxscord c = view.getCropRect();
    const tag_hxscord r = view.getImageRect();
    const long d = long(r.x2) + (bScale ? 25 : 0), e = long(r.y2) + (bScale ? 25 : 0);
    // Coordinates lose their fraction first, and the product is formed before the whole-number
    // division. A crop from 10 to 110 in a 200 wide rectangle over 400 pixels gives 20 and 220, so
    // the span starts at 20 and is 200 wide. Taking the minimum and the absolute difference makes
    // the direction of the drag irrelevant.
    const long a = long(c.x1) * w / d, b = long(c.x2) * w / d;
    spans[0] = std::min(a, b);
    spans[1] = std::abs(b - a);
    const long f = long(c.y1) * h / e, g = long(c.y2) * h / e;
    spans[2] = std::min(f, g);
    spans[3] = std::abs(g - f);
}

} // namespace

TEST(PhotoMaskDialogs, SpUnmix_ThresholdScalesOnlyTheMaximum)
{
    corrtest::AcquisitionFolder folder;
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, thresholdPhoto(), {"Binning Factor=1"});
    auto dataset = folder.load();
    // The dialog finds a photograph by click number among the registered datasets. The inner block
    // ends the dialog before the dataset is taken out again.
    CHXSDataset::addDataset(dataset.get());
    {
        SpUnmixPhotoMaskWnd dialog(nullptr);
        ASSERT_TRUE(hxgltest::showAndWait(dialog));
        // The second number belongs to no registered dataset and must not get an entry.
        dialog.setClickNoListForPhotoCB(QStringList({dataset->getClickNumber(), QStringLiteral("not loaded")}));
        ASSERT_EQ(dialog.photoImageComboBox()->count(), 1);
        // Setting the spin box has to move the slider along and rebuild the mask.
        dialog.thresholdSpinBox()->setValue(50);
        EXPECT_EQ(dialog.thresholdSlider()->value(), 50);
        long minX = 0, maxX = 0;
        EXPECT_EQ(ones(*dialog.getPhotoMaskImage(), &minX, &maxX), 21 * 40);
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(maxX, 20);
        // Building the mask must leave the dataset's own photograph in its 16-bit type.
        EXPECT_EQ(dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)->getDataType(), HXS_DT_UINT16);
        EXPECT_EQ(dialog.imageView()->getImage(), static_cast<CILImage*>(dialog.overlayImage()));
    }
    CHXSDataset::removeDataset(dataset.get());
}

// Every listed click with a photograph goes in at the top, and the one inserted first stays the
// current entry, whose photograph the mask is built from.
TEST(PhotoMaskDialogs, SpUnmix_ListedClicks_FirstInsertedStaysCurrent)
{
    // Two folder names give two click numbers, which the entries are told apart by.
    corrtest::AcquisitionFolder first(QStringLiteral("MASK20240101120001"));
    first.image(HXS_IMAGE_PHOTOGRAPHIC, thresholdPhoto(), {"Binning Factor=1"});
    corrtest::AcquisitionFolder second(QStringLiteral("MASK20240101120002"));
    second.image(HXS_IMAGE_PHOTOGRAPHIC, thresholdPhoto(), {"Binning Factor=1"});
    auto pFirst = first.load();
    auto pSecond = second.load();
    ASSERT_TRUE(pFirst && pSecond);
    CHXSDataset::addDataset(pFirst.get());
    CHXSDataset::addDataset(pSecond.get());
    {
        SpUnmixPhotoMaskWnd dialog(nullptr);
        ASSERT_TRUE(hxgltest::showAndWait(dialog));
        dialog.setClickNoListForPhotoCB(QStringList({pFirst->getClickNumber(), pSecond->getClickNumber()}));
        QComboBox* pCombo = dialog.photoImageComboBox();
        ASSERT_EQ(pCombo->count(), 2);
        // The second click is inserted above the first and pushes it to index 1. The combo box
        // keeps its current entry when others go in before it, so the current index moves with the
        // first click.
        EXPECT_EQ(pCombo->itemText(0), pSecond->getClickNumber());
        EXPECT_EQ(pCombo->itemText(1), pFirst->getClickNumber());
        EXPECT_EQ(pCombo->currentText(), pFirst->getClickNumber());
    }
    CHXSDataset::removeDataset(pSecond.get());
    CHXSDataset::removeDataset(pFirst.get());
}

TEST(PhotoMaskDialogs, Setup_KeepsCentreRegionPixelTypeAndCursors)
{
    // Two bright squares in a 64 x 48 photograph: one holds the centre (32, 24), the other the
    // transposed point (24, 32).
    CILImage photo;
    photo.InitWithType(HXS_DT_UINT16, 64, 48);
    auto* p = static_cast<uint16_t*>(photo.get_data());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The centre square covers 9 x 9 = 81 pixels, the other block 8 x 11 = 88, so the
            // count alone tells which region was kept. Row 29 lies between them and is dark, so
            // they do not touch, not even at a corner.
            const bool bCentre = x >= 28 && x <= 36 && y >= 20 && y <= 28;
            const bool bTransposed = x >= 20 && x <= 27 && y >= 30 && y <= 40;
            p[y * 64 + x] = bCentre || bTransposed ? 2000 : 100;
        }
    photo.RefreshImageStats();

    // Override cursors form a stack. The dialog has to take off whatever it puts on, or this one
    // would no longer be on top.
    QApplication::setOverrideCursor(Qt::BusyCursor); // the caller's busy cursor
    {
        CHXPhotoMaskSetup dialog(nullptr);
        ASSERT_TRUE(hxgltest::showAndWait(dialog));
        dialog.setPhotograph(&photo);
        ASSERT_NE(dialog.getMask(), nullptr);
        EXPECT_EQ(ones(*dialog.getMask()), 81);
        EXPECT_EQ(maskAt(*dialog.getMask(), 32, 24), 1);
        EXPECT_EQ(maskAt(*dialog.getMask(), 24, 32), 0);
        EXPECT_EQ(photo.getDataType(), HXS_DT_UINT16);
        // Ten changes in a row, from 10 to 19, let a cursor that is left behind at each update
        // pile up.
        for (int i = 0; i < 10; ++i)
            dialog.thresholdSpinBox()->setValue(10 + i);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    // Removes the one cursor set above; the stack must then be empty.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PhotoMaskDialogs, Setup_DrawnRectangleAndEllipse_StrictBoundsAndScale)
{
    // The photograph is uniform, so the mask's shape can come only from what is drawn.
    CILImage photo = corrtest::filledImage(HXS_DT_UINT16, 120, 80, 500);
    CHXPhotoMaskSetup dialog(nullptr);
    dialog.resize(392, 533);
    ASSERT_TRUE(hxgltest::showAndWait(dialog));
    dialog.setPhotograph(&photo);
    CHXSSimpleImageView& view = *dialog.imageView();
    view.grabFramebuffer();

    // Draw Mask without a rectangle: an empty mask.
    dialog.drawMaskRadioButton()->setChecked(true);
    // Draw Mask swaps the controls: the shapes become available and the threshold is locked.
    EXPECT_TRUE(dialog.rectangleRadioButton()->isEnabled());
    EXPECT_FALSE(dialog.thresholdSlider()->isEnabled());
    ASSERT_NE(dialog.getMask(), nullptr);
    EXPECT_EQ(ones(*dialog.getMask()), 0);

    for (bool bScale : {false, true}) {
        SCOPED_TRACE(bScale);
        // The context menu's "Draw Scale", as the user switches it.
        for (QAction* pAction : view.getContextMenu()->actions())
            if (pAction->text() == QStringLiteral("Draw Scale") && pAction->isChecked() != bScale)
                pAction->trigger();
        // Leaving Draw Mask clears the rectangle; a new one is drawn afresh.
        dialog.photoRadioButton()->setChecked(true);
        dialog.drawMaskRadioButton()->setChecked(true);
        // Painted once more so that the rectangle is read, and the drag made, under the scale
        // setting just chosen.
        view.grabFramebuffer();
        const tag_hxscord r = view.getImageRect();
        ASSERT_GT(r.x2, 40);
        // View points count upwards, so this drag runs from the upper left to the lower right,
        // over half the width and half the height.
        drag(view, at(view, r.x2 * 0.2, r.y2 * 0.8), at(view, r.x2 * 0.7, r.y2 * 0.3));
        long spans[4];
        expectedSpans(view, 120, 80, bScale, spans);
        ASSERT_GT(spans[1], 2);
        const CILImage& mask = *dialog.getMask();
        // Strict bounds: the outermost columns and rows of the rectangle are outside.
        const long sx = spans[0], lx = spans[1], sy = spans[2], ly = spans[3];
        // Both edges are left out: a span of 60 columns keeps the 59 between them.
        EXPECT_EQ(ones(mask), (lx - 1) * (ly - 1));
        // The spans count rows from the bottom, the mask from the top. With sy = 24 and ly = 40
        // the lower edge is row 56 and the upper edge row 16, both outside, and rows 17 to 55 are
        // inside. The checks probe the left, right, upper and lower edge in turn, next to an inner
        // corner that is set.
        EXPECT_EQ(maskAt(mask, sx, 80 - sy - 1), 0);
        EXPECT_EQ(maskAt(mask, sx + 1, 80 - sy - 1), 1);
        EXPECT_EQ(maskAt(mask, sx + lx, 80 - sy - 1), 0);
        EXPECT_EQ(maskAt(mask, sx + 1, 80 - sy - ly), 0);
        EXPECT_EQ(maskAt(mask, sx + 1, 80 - sy), 0);
        // The mask takes over the photograph's binning factor.
        EXPECT_FLOAT_EQ(mask.binningFactor(), photo.binningFactor());
    }

    // The ellipse keeps the centre and drops the corners of the same spans.
    dialog.ellipseRadioButton()->setChecked(true);
    long spans[4];
    // The loop ended with the scale drawn and its rectangle is still in place, hence true.
    expectedSpans(view, 120, 80, true, spans);
    const CILImage& mask = *dialog.getMask();
    const long sx = spans[0], lx = spans[1], sy = spans[2], ly = spans[3];
    EXPECT_EQ(maskAt(mask, sx + lx / 2, 80 - sy - ly / 2), 1);
    // This very pixel was inside the rectangle.
    EXPECT_EQ(maskAt(mask, sx + 1, 80 - sy - 1), 0);
    EXPECT_LT(ones(mask), (lx - 1) * (ly - 1));
}

TEST(PhotoMaskDialogs, SpUnmix_DrawnRectangleReplacesThreshold)
{
    corrtest::AcquisitionFolder folder;
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, thresholdPhoto(), {"Binning Factor=1"});
    auto dataset = folder.load();
    CHXSDataset::addDataset(dataset.get());
    {
        SpUnmixPhotoMaskWnd dialog(nullptr);
        ASSERT_TRUE(hxgltest::showAndWait(dialog));
        dialog.setClickNoListForPhotoCB(QStringList(dataset->getClickNumber()));
        CHXSSimpleImageView& view = *dialog.imageView();
        view.grabFramebuffer();
        view.enableCropMenu(true);
        const tag_hxscord r = view.getImageRect();
        // The drag covers part of the right half, where the photograph is nearly all 100. The
        // count expected below matches the strict rectangle and owes nothing to the brightness.
        drag(view, at(view, r.x2 * 0.5, r.y2 * 0.9), at(view, r.x2 * 0.9, r.y2 * 0.5));
        EXPECT_FALSE(dialog.thresholdSlider()->isEnabled());
        long spans[4];
        expectedSpans(view, 40, 40, false, spans);
        EXPECT_EQ(ones(*dialog.getPhotoMaskImage()), (spans[1] - 1) * (spans[3] - 1));
    }
    CHXSDataset::removeDataset(dataset.get());
}

TEST(PhotoMaskDialogs, Batch_ButtonsCarryTheirTextsAndHelp)
{
    BatchSpUnmixPhotoMaskWnd dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Batch Photo Mask Setup"));
    // The texts are compared exactly, down to the full stop that the first help text lacks.
    const struct {
        const char* name;
        const char* text;
        const char* whatsThis;
    } kButtons[] = {{"m_pApplyAllButton", "Apply to All", "<b>Set: </b>Apply to All"},
                    {"m_pManualButton", "Manual", "<b>Set: </b>Manual."},
                    {"m_pAbortButton", "Abort", "<b>Set: </b>Abort."}};
    for (const auto& b : kButtons) {
        auto* pButton = dialog.findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(pButton, nullptr) << b.name;
        EXPECT_EQ(pButton->text(), QString::fromLatin1(b.text)) << b.name;
        EXPECT_EQ(pButton->whatsThis(), QString::fromLatin1(b.whatsThis)) << b.name;
    }

    // The three buttons close the threshold row, which starts 40 pixels in.
    auto* pRow = dialog.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout1"));
    ASSERT_NE(pRow, nullptr);
    // spacerItem() gives null for a widget or a layout, so this also proves that the row begins
    // with a spacer.
    ASSERT_NE(pRow->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(pRow->itemAt(0)->spacerItem()->sizeHint().width(), 40);
    EXPECT_EQ(pRow->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Geometry is settled only once the dialog is shown; the texts above could be read before
    // that.
    ASSERT_TRUE(hxgltest::showAndWait(dialog));
    const QRect slider = dialog.thresholdSlider()->geometry();
    const QRect apply = dialog.findChild<QPushButton*>(QStringLiteral("m_pApplyAllButton"))->geometry();
    // Two vertical stretches overlap when each begins above the other's end. A slider from 100 to
    // 120 and a button from 95 to 118 pass, as 95 < 120 and 100 < 118.
    EXPECT_TRUE(apply.top() < slider.bottom() && slider.top() < apply.bottom()) << "buttons below the slider";
    EXPECT_GT(apply.left(), slider.right());
    const int nLabelLeft = dialog.findChild<QLabel*>(QStringLiteral("textLabel1"))->geometry().left();
    EXPECT_GE(nLabelLeft, 40);
    EXPECT_LE(nLabelLeft, 46); // the spacer, then at most the row's spacing
}

TEST(PhotoMaskDialogs, Batch_LanguageChangeSlot_AppliesTheFormTextsAgain)
{
    BatchSpUnmixPhotoMaskWnd dialog(nullptr);
    ASSERT_NE(dialog.findChild<QVBoxLayout*>(QStringLiteral("vboxLayout")), nullptr);
    auto* pPhotoRow = dialog.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout"));
    ASSERT_NE(pPhotoRow, nullptr);
    // Index 1 puts the combo box directly after the first item of its row.
    EXPECT_EQ(pPhotoRow->indexOf(dialog.photoImageComboBox()), 1);
    const struct {
        const char* name;
        const char* text;
    } kTexts[] = {{"textLabel1_2", "Photograph Image:"}, {"textLabel1", "Threshold:"}, {"m_pSetButton", "Set"},
                  {"m_pApplyAllButton", "Apply to All"}, {"m_pManualButton", "Manual"}, {"m_pAbortButton", "Abort"}};
    // Reads the text of a label or a button by object name. Anything else, a missing widget
    // included, gives an empty string, which matches none of the expected texts.
    const auto text = [&](const char* pszName) {
        QWidget* pWidget = dialog.findChild<QWidget*>(QString::fromLatin1(pszName));
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            return pLabel->text();
        if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
            return pButton->text();
        return QString();
    };
    // Overwrites the texts and clears the help first, so that what is found afterwards can only
    // have come from the slot.
    for (const auto& t : kTexts) {
        QWidget* pWidget = dialog.findChild<QWidget*>(QString::fromLatin1(t.name));
        ASSERT_NE(pWidget, nullptr) << t.name;
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            pLabel->setText(QStringLiteral("other"));
        else if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
            pButton->setText(QStringLiteral("other"));
        pWidget->setWhatsThis(QString());
    }
    dialog.setWindowTitle(QStringLiteral("other"));
    // Through the meta-object, as a translator change reaches it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "languageChange"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Batch Photo Mask Setup"));
    for (const auto& t : kTexts)
        EXPECT_EQ(text(t.name), QString::fromLatin1(t.text)) << t.name;
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("m_pAbortButton"))->whatsThis(),
              QStringLiteral("<b>Set: </b>Abort."));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("textLabel1"))->whatsThis(),
              QStringLiteral("<b>Threshold: </b>Adjust the mask to match with the underlying photograph of the subject."));
}

TEST(PhotoMaskDialogs, Batch_CropRectangleMaskAbortKeepsCallersBlock)
{
    // A 400 x 400 photograph shown in a 200 x 200 image rectangle: view units are two pixels.
    CILImage photo;
    photo.InitWithType(HXS_DT_UINT16, 400, 400);
    auto* p = static_cast<uint16_t*>(photo.get_data());
    // i % 400 is the column, so the left half is bright and the right half dark.
    for (long i = 0; i < 400 * 400; ++i)
        p[i] = (i % 400) < 200 ? 900 : 100;
    photo.RefreshImageStats();
    corrtest::AcquisitionFolder folder;
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, photo, {"Binning Factor=1"});
    auto dataset = folder.load();
    CHXSDataset::addDataset(dataset.get());
    {
        BatchSpUnmixPhotoMaskWnd dialog(nullptr);
        // The fixed size is chosen for an image rectangle of 200 x 200. The two asserts below
        // confirm it before any pixel number relies on it.
        dialog.imageView()->setFixedSize(204, 204);
        ASSERT_TRUE(hxgltest::showAndWait(dialog));
        dialog.setClickNoListForPhotoCB(QStringList(dataset->getClickNumber()));
        EXPECT_TRUE(dialog.thresholdSlider()->isEnabled());
        // The cast is unchecked, so the dialog's view really has to be a CHXSPhotoMaskView.
        auto& view = static_cast<CHXSPhotoMaskView&>(*dialog.imageView());
        view.grabFramebuffer();
        ASSERT_EQ(view.getImageRect().x2, 200.0f);
        ASSERT_EQ(view.getImageRect().y2, 200.0f);

        // The crop is given by two corners. Horizontally 10 and 110 become columns 20 and 220;
        // vertically 20 and 120 become 40 and 240 from the bottom, which are rows 360 and 160 from
        // the top.
        view.takeCropRect({10.0f, 20.0f, 110.0f, 120.0f});
        EXPECT_FALSE(dialog.thresholdSlider()->isEnabled());
        EXPECT_FALSE(dialog.thresholdSpinBox()->isEnabled());
        const CILImage& mask = *dialog.getPhotoMaskImage();
        ASSERT_EQ(mask.getWidth(), 400);
        ASSERT_EQ(mask.getHeight(), 400);
        // Columns 21..219 and bottom-up rows 161..359.
        EXPECT_EQ(ones(mask), 199L * 199L);
        // The first two points are opposite inner corners; the other four lie on the left, right,
        // upper and lower edge, which the strict bounds leave out.
        const struct {
            long x, y;
            unsigned char inside;
        } kCases[] = {{21, 161, 1}, {219, 359, 1}, {20, 200, 0}, {220, 200, 0}, {100, 160, 0}, {100, 360, 0}};
        for (const auto& c : kCases)
            EXPECT_EQ(maskAt(mask, c.x, c.y), c.inside) << c.x << ", " << c.y;

        // A click number without a photograph, or an empty one, leaves the mask as it was; only
        // the click without a photograph is reported in the log, an empty one just stops.
        const QString strInvalid =
            QStringLiteral("Spectral Unmixing: Invalid photographic image, while updating mask image.");
        const struct {
            QString strClick;
            bool bLogged;
        } kClicks[] = {{QStringLiteral("no such click"), true}, {QString(), false}};
        for (const auto& c : kClicks) {
            // Emptied on each pass, so the message from the first click cannot count for the
            // second.
            folder.log().clear();
            dialog.photoImageComboBox()->insertItem(0, c.strClick);
            dialog.photoImageComboBox()->setCurrentIndex(0);
            // Called directly, because setting the index in code does not send the combo box's
            // activated signal.
            dialog.onActivatePhotoImageCB();
            EXPECT_EQ(ones(*dialog.getPhotoMaskImage()), 199L * 199L) << c.strClick.toStdString();
            EXPECT_EQ(folder.log().contains(strInvalid, 3), c.bLogged) << c.strClick.toStdString();
        }

        // Abort records the mode and rejects; the caller's closing block stays.
        CHXUtilityFns::setCanClose(false);
        // Starts from another mode, so that finding the aborted one proves the click recorded it.
        CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_MANUAL);
        dialog.findChild<QPushButton*>(QStringLiteral("m_pAbortButton"))->click();
        EXPECT_EQ(CHXUtilityFns::getAdaptFLBgModeForSpumBatch(), HXS_ADAPTFLBG_ABORTED);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(CHXUtilityFns::canClose());
        // The flag is shared through static functions, so the block is lifted again for whatever
        // runs next.
        CHXUtilityFns::setCanClose(true);
        EXPECT_TRUE(CHXUtilityFns::canClose());
    }
    CHXSDataset::removeDataset(dataset.get());
}
