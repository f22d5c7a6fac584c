// The sequence overview: which images the five cells show, the navigation by
// buttons and arrow keys, and a click that picks an image (or, on an empty
// cell, nothing).
#include "dialogs1/SequenceOverview.h"

#include "base/MessageBox.h"
#include "doc/ZarfDoc.h"
#include "imaging/DADC.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

using ui::COvDlg;

namespace {

COLORREF ColourOf(int i) {
    return RGB(20 * i, 255 - 20 * i, 100);
}

// A sequence of n solid images (image i in ColourOf(i)), 160 x 120.
void Fill(CSequenceThumbnails& thumbs, int n) {
    for (int i = 0; i < n; ++i) {
        CDADC image(160, 120, ColourOf(i));
        const std::string szLabel = i == 0 ? "astronaut-photo" : "Effect" + std::to_string(i);
        thumbs.AddToThumbnails(&image, szLabel.c_str());
    }
}

// Runs the overview on the thumbnails from iIndex; fn works on the open dialog,
// which is cancelled afterwards when fn left it open.
bool RunOverview(const CSequenceThumbnails& thumbs, int& iIndex,
                 const std::function<void(COvDlg&)>& fn) {
    QTimer::singleShot(0, [fn] {
        auto* pDlg = qobject_cast<COvDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        fn(*pDlg);
        if (pDlg->isVisible()) pDlg->reject();
    });
    return ui::RunSequenceOverview(nullptr, thumbs, iIndex);
}

TEST(SequenceOverviewTest, CellsShowTheImagesAroundTheCurrentOne) {
    struct CCase {
        int nImages, iCurrent;
        std::array<int, 5> aiCells;
    } aCases[] = {
        {1, 0, {-1, -1, 0, -1, -1}}, {10, 0, {-1, -1, 0, 1, 2}},     {10, 5, {3, 4, 5, 6, 7}},
        {10, 9, {7, 8, 9, -1, -1}},  {10, 12, {-1, -1, -1, -1, -1}}, // a stale index shows nothing
    };
    for (const CCase& c : aCases) {
        CSequenceThumbnails thumbs;
        Fill(thumbs, c.nImages);
        COvDlg dlg(nullptr, thumbs, c.iCurrent);
        dlg.show();
        const QImage strip = dlg.Strip()->grab().toImage();
        const int cw = (strip.width() - 4) / 5;
        for (int i = 0; i < 5; ++i) {
            const int k = c.aiCells[std::size_t(i)];
            EXPECT_EQ(dlg.IndexInCell(i), k) << c.nImages << "/" << c.iCurrent << " cell " << i;
            EXPECT_EQ(dlg.CellNumber(i)->text().toStdString(), k < 0 ? "" : std::to_string(k));
            // An empty cell is an empty slot (the dialog's own colour), the
            // middle light green, the others dark green; a centre shows the
            // image's own colour.
            const QColor corner = strip.pixelColor(2 + i * cw + 3, 5);
            const QColor centre = strip.pixelColor(2 + i * cw + cw / 2, strip.height() / 2);
            const QColor expectedCorner = k < 0    ? dlg.palette().color(QPalette::Window)
                                          : i == 2 ? QColor(200, 240, 200)
                                                   : QColor(10, 100, 10);
            if (c.iCurrent >= c.nImages) continue; // nothing is drawn
            EXPECT_EQ(corner, expectedCorner) << c.nImages << "/" << c.iCurrent << " cell " << i;
            if (k >= 0) {
                const COLORREF col = ColourOf(k);
                EXPECT_EQ(centre, QColor(GetRValue(col), GetGValue(col), GetBValue(col)));
            }
        }
    }
}

TEST(SequenceOverviewTest, ButtonsAndArrowKeysScrollWithinTheSequence) {
    CSequenceThumbnails thumbs;
    Fill(thumbs, 10);
    int iIndex = 3;
    std::vector<int> vSeen;
    const bool bResult = RunOverview(thumbs, iIndex, [&](COvDlg& dlg) {
        auto press = [&](int iButton) {
            QTest::mouseClick(dlg.NavButton(iButton), Qt::LeftButton);
            vSeen.push_back(dlg.Current());
        };
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto key = [&](Qt::Key k) {
            // The arrow keys work whichever button has the focus.
            dlg.NavButton(2)->setFocus();
            QTest::keyClick(dlg.NavButton(2), k);
            vSeen.push_back(dlg.Current());
        };
        key(Qt::Key_Right);
        for (int i = 0; i < 6; ++i)
            key(Qt::Key_Left);
        press(3); // >>|
        press(2); // >>
        press(1); // <<
        press(0); // |<<
        EXPECT_EQ(dlg.CellLabel(2)->text().toStdString(), "astronau");
        press(2);
        QTest::keyClick(&dlg, Qt::Key_Return); // OK keeps where the buttons left it
    });
    EXPECT_TRUE(bResult);
    EXPECT_EQ(iIndex, 1);
    EXPECT_EQ(vSeen, (std::vector<int>{4, 3, 2, 1, 0, 0, 0, 9, 9, 8, 0, 1}));
}

// The labels give whole effect names (the thumbnails keep eight characters),
// on two lines where one is too narrow; without a whole name the thumbnail's.
TEST(SequenceOverviewTest, LabelsShowWholeNames) {
    CSequenceThumbnails thumbs;
    Fill(thumbs, 3);
    COvDlg dlg(nullptr, thumbs, 1);
    dlg.SetFullLabels({"astronaut", "Colored Contours"});
    dlg.show();
    EXPECT_EQ(dlg.CellLabel(1)->text(), "astronaut");
    EXPECT_EQ(dlg.CellLabel(2)->text(), "Colored Contours");
    EXPECT_EQ(dlg.CellLabel(3)->text().toStdString(), thumbs.Label(2));
    QLabel* pLabel = dlg.CellLabel(2);
    EXPECT_GE(pLabel->height(), pLabel->heightForWidth(pLabel->width()));
}

// A click on an image picks it and closes; a click on an empty cell or on
// the frame's edge does nothing, and Cancel then leaves the index alone.
TEST(SequenceOverviewTest, AClickOnAnImagePicksIt) {
    struct CCase {
        int iStart, iColumn;
        bool bPicked;
        int iExpected;
    } aCases[] = {
        {0, 2, true, 0}, {0, 4, true, 2},  {5, 0, true, 3},
        {5, 3, true, 6}, {0, 1, false, 0}, {9, 3, false, 9},
    };
    CSequenceThumbnails thumbs;
    Fill(thumbs, 10);
    for (const CCase& c : aCases) {
        int iIndex = c.iStart;
        const bool bResult = RunOverview(thumbs, iIndex, [&](COvDlg& dlg) {
            const int cw = dlg.Strip()->width() / 5;
            QTest::mouseClick(dlg.Strip(), Qt::LeftButton, {},
                              QPoint(c.iColumn * cw + cw / 2, dlg.Strip()->height() / 2));
            if (dlg.isVisible()) dlg.ClickAt(0, 10); // the edge itself
        });
        EXPECT_EQ(bResult, c.bPicked) << c.iStart << " column " << c.iColumn;
        EXPECT_EQ(iIndex, c.iExpected) << c.iStart << " column " << c.iColumn;
    }
}

} // namespace
