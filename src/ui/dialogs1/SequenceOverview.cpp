/*
 * Shows a dialog with a strip of five thumbnail cells centred on the current sequence index, with
 * names above the cells and index numbers below them. The dialog holds the current index. The four
 * buttons and the arrow keys change it through SetCurrent, which refreshes the texts and repaints
 * the strip, while a click on the strip picks an index and accepts. COvStrip only draws and
 * forwards clicks, asking the dialog which index each cell holds. RunOverview passes in the full
 * names and lock texts before exec and reads the chosen index back afterwards.
 */
#include "SequenceOverview.h"

#include "Help.h"
#include "Pictures.h"
#include "common/DialogFrame.h"
#include "doc/ZarfDoc.h"
#include "engine/Filter.h"
#include "gdi/TextCodec.h"
#include "imaging/DADC.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

namespace {

// A cell is as wide as a thumbnail (100) with 8 pixels on each side.
constexpr int CELL_SIDE = 116;
// The extra 4 is the 2-pixel border on each side that paintEvent insets: 5 × 116 + 4 = 584 wide
// and 116 + 4 = 120 high.
constexpr int STRIP_W = COvDlg::CELLS * CELL_SIDE + 4;
constexpr int STRIP_H = CELL_SIDE + 4;

} // namespace

// The frame with the five cells.
class COvStrip : public QWidget {
public:
    explicit COvStrip(COvDlg* pDlg) : QWidget(pDlg), m_pDlg(pDlg) {
        setFixedSize(STRIP_W, STRIP_H);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override;
    // Only the left button picks, and the point is in strip coordinates, as ClickAt expects.
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() != Qt::LeftButton) return;
        const QPoint pt = pEvent->position().toPoint();
        m_pDlg->ClickAt(pt.x(), pt.y());
    }

private:
    COvDlg* m_pDlg;
};

void COvStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // With nothing to show, or with a current index out of range, only the background and border
    // are drawn, not even the dashed empty slots.
    const int n = m_pDlg->Count();
    if (n <= 0 || m_pDlg->Current() < 0 || m_pDlg->Current() >= n) return;
    const QRect rcStrip = rect().adjusted(2, 2, -2, -2);
    // Inside the border each cell is 580 / 5 = 116 square, and the picture box leaves 8 pixels on
    // each side, so it is 100 × 100.
    const int cw = rcStrip.width() / COvDlg::CELLS, ch = rcStrip.height();
    const int bw = cw - 16, bh = ch - 16;
    for (int i = 0; i < COvDlg::CELLS; ++i) {
        const QRect rcCell(rcStrip.left() + i * cw, rcStrip.top(), cw, ch);
        const int k = m_pDlg->IndexInCell(i);
        const CDADC* pThumb = k >= 0 ? m_pDlg->Thumbnails().Thumbnail(k) : nullptr;
        if (!pThumb) {
            // No picture there: an empty slot, not a black picture.
            p.save();
            p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
            p.drawRect(rcCell.adjusted(6, 6, -7, -7));
            p.restore();
            continue;
        }
        // The middle cell (2) holds the current image and gets the light background; the other
        // cells are dark.
        p.fillRect(rcCell, i == 2 ? QColor(200, 240, 200) : QColor(10, 100, 10));
        const int w = pThumb->Width(), h = pThumb->Height();
        QRect rcImage;
        // The long side fills the 100-pixel box and the short side is scaled and centred. A 60 ×
        // 80 thumbnail is drawn 100 × 60 / 80 = 75 wide, placed (116 − 75) / 2 = 20 pixels into
        // its cell. A square thumbnail takes the else branch and fills the box.
        if (w < h) {
            const int dw = bw * w / h;
            rcImage = QRect(rcCell.left() + (cw - dw) / 2, rcStrip.top() + 8, dw, bh);
        } else {
            const int dh = bh * h / w;
            rcImage = QRect(rcCell.left() + 8, rcStrip.top() + (ch - dh) / 2, bw, dh);
        }
        p.drawImage(rcImage, ImageFromDadc(*pThumb));
    }
}

COvDlg::COvDlg(QWidget* pParent, const CSequenceThumbnails& thumbs, int iCurrent)
    : QDialog(pParent, ui::DialogFlags()), m_Thumbs(thumbs), m_iCurrent(iCurrent) {
    setWindowTitle("Sequence Overview");
    const char* apszNav[] = {"|<<", "<<", ">>", ">>|"};
    auto* pNav = new QHBoxLayout;
    pNav->addStretch(1);
    for (int i = 0; i < 4; ++i) {
        m_apNav[std::size_t(i)] = new QPushButton(apszNav[i], this);
        // Not auto-default, so Enter goes to OK rather than to a navigation button that has focus.
        m_apNav[std::size_t(i)]->setAutoDefault(false);
        m_apNav[std::size_t(i)]->setFixedWidth(48);
        pNav->addWidget(m_apNav[std::size_t(i)]);
    }
    pNav->addStretch(1);
    connect(m_apNav[0], &QPushButton::clicked, this, &COvDlg::ToFirst);
    connect(m_apNav[1], &QPushButton::clicked, this, &COvDlg::GoBack);
    connect(m_apNav[2], &QPushButton::clicked, this, &COvDlg::GoForward);
    connect(m_apNav[3], &QPushButton::clicked, this, &COvDlg::ToLast);

    // Builds a row of five labels, each exactly a cell wide, with 2-pixel side margins that match
    // the strip's border, so each label lines up with its cell.
    auto makeRow = [this](std::array<QLabel*, CELLS>& apLabels) {
        auto* pRow = new QHBoxLayout;
        pRow->setSpacing(0);
        pRow->setContentsMargins(2, 0, 2, 0);
        for (QLabel*& pLabel : apLabels) {
            pLabel = new QLabel(this);
            pLabel->setAlignment(Qt::AlignCenter);
            pLabel->setFixedWidth(CELL_SIDE);
            // Effect names of two words take two lines rather than losing letters.
            pLabel->setWordWrap(true);
            pRow->addWidget(pLabel);
        }
        return pRow;
    };
    m_pStrip = new COvStrip(this);
    auto* pStripBox = new QVBoxLayout;
    pStripBox->setSpacing(4);
    pStripBox->addLayout(makeRow(m_apLabels));
    for (QLabel* pLabel : m_apLabels) {
        // The names sit just above the strip and always get room for two lines, so the layout
        // keeps its size when a name wraps or gains a lock count.
        pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        pLabel->setFixedHeight(pLabel->fontMetrics().lineSpacing() * 2 + 2);
    }
    pStripBox->addWidget(m_pStrip);
    // The second row shows the sequence index of each cell.
    pStripBox->addLayout(makeRow(m_apNumbers));

    auto* pOk = new QPushButton("OK", this);
    auto* pCancel = new QPushButton("Cancel", this);
    pOk->setDefault(true);
    pCancel->setAutoDefault(false);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(ProgramIcon(32));
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pIcon);
    pButtons->addSpacing(24);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pButtons->addStretch(1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pNav);
    pLayout->addLayout(pStripBox);
    pLayout->addWidget(new QLabel("Click on the image you want to see", this), 0, Qt::AlignHCenter);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(new QLabel("F1 for help on this dialog", this), 0, Qt::AlignHCenter);
    // The dialog takes its layout's size and cannot be resized.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    // The arrow keys scroll the strip before any button sees them.
    auto* pLeft = new QShortcut(QKeySequence(Qt::Key_Left), this);
    // With this context the shortcut works wherever focus is inside the dialog, including on its
    // buttons.
    pLeft->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pLeft, &QShortcut::activated, this, &COvDlg::GoBack);
    auto* pRight = new QShortcut(QKeySequence(Qt::Key_Right), this);
    pRight->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pRight, &QShortcut::activated, this, &COvDlg::GoForward);
    auto* pHelp = new QShortcut(QKeySequence::HelpContents, this);
    connect(pHelp, &QShortcut::activated, this, [this] { OpenHelp(this, "Sequence Overview"); });
    // Fills the cells for the starting index; SetFullLabels and SetLockTexts refresh them again
    // later.
    UpdateTexts();
}

QWidget* COvDlg::Strip() const {
    return m_pStrip;
}

int COvDlg::Count() const {
    return m_Thumbs.Count();
}

int COvDlg::IndexInCell(int iCell) const {
    // An out-of-range current index empties every cell, which matches the strip's early return.
    if (m_iCurrent < 0 || m_iCurrent >= Count()) return -1;
    // Cell 2 is the current image. With current 0 in a sequence of 10, cells 0 and 1 are empty and
    // cells 2 to 4 show 0, 1 and 2; near the end the right-hand cells empty the same way.
    const int k = m_iCurrent + iCell - 2;
    return k >= 0 && k < Count() ? k : -1;
}

void COvDlg::SetCurrent(int i) {
    // Nothing is refreshed when the index does not change, as when ToFirst is pressed on the first
    // image.
    if (i == m_iCurrent) return;
    m_iCurrent = i;
    UpdateTexts();
    m_pStrip->update();
}

void COvDlg::ToFirst() {
    if (Count() > 0) SetCurrent(0);
}

void COvDlg::GoBack() {
    if (m_iCurrent > 0) SetCurrent(m_iCurrent - 1);
}

void COvDlg::GoForward() {
    // Stops at the last image; ToFirst and ToLast do nothing for an empty sequence.
    if (m_iCurrent < Count() - 1) SetCurrent(m_iCurrent + 1);
}

void COvDlg::ToLast() {
    if (Count() > 0) SetCurrent(Count() - 1);
}

void COvDlg::ClickAt(int x, int y) {
    const int w = m_pStrip->width(), h = m_pStrip->height();
    if (x <= 0 || x >= w || y <= 0 || y >= h) return;
    // The cell comes from the whole strip width: with a width of 584, x = 300 gives 300 × 5 / 584
    // = 2, the current image. A click in an empty cell gives an index outside the sequence and is
    // ignored.
    const int k = x * CELLS / w + m_iCurrent - 2;
    if (k < 0 || k >= Count() || m_iCurrent < 0 || m_iCurrent >= Count()) return;
    // Set directly, without refreshing the texts, because the dialog closes at once and the caller
    // reads Current() after exec.
    m_iCurrent = k;
    accept();
}

void COvDlg::UpdateTexts() {
    for (int i = 0; i < CELLS; ++i) {
        const int k = IndexInCell(i);
        // Cells without an image get empty text, tip and number, so scrolling leaves no old names
        // behind.
        std::string sz = k >= 0 ? m_Thumbs.Label(k) : std::string();
        // The thumbnails keep eight characters of a name; the whole one reads better.
        if (k >= 0 && std::size_t(k) < m_vFullLabels.size() &&
            !m_vFullLabels[std::size_t(k)].empty())
            sz = m_vFullLabels[std::size_t(k)];
        const QString text = QString::fromStdString(gdi::TextToUtf8(sz.data(), sz.size()));
        // The tip is the name, plus the lock text on a new line when that image has one; either
        // vector may be shorter than the sequence.
        QString tip = text;
        if (k >= 0 && std::size_t(k) < m_vLockTexts.size() &&
            !m_vLockTexts[std::size_t(k)].empty()) {
            tip += "\n" + QString::fromStdString(m_vLockTexts[std::size_t(k)]);
        }
        QLabel* pLabel = m_apLabels[std::size_t(i)];
        pLabel->setText(k >= 0 ? text : QString());
        pLabel->setToolTip(k >= 0 ? tip : QString());
        // The number is the 0-based sequence index.
        m_apNumbers[std::size_t(i)]->setText(k >= 0 ? QString::number(k) : QString());
    }
}

void COvDlg::SetFullLabels(std::vector<std::string> vLabels) {
    // The vector is taken by value and moved in, then the cells are refreshed.
    m_vFullLabels = std::move(vLabels);
    UpdateTexts();
}

void COvDlg::SetLockTexts(std::vector<std::string> vLocks) {
    m_vLockTexts = std::move(vLocks);
    UpdateTexts();
}

namespace {

bool RunOverview(QWidget* pParent, const CSequenceThumbnails& thumbs, int& iIndex,
                 std::vector<std::string> vLabels, std::vector<std::string> vLocks = {}) {
    COvDlg dlg(pParent, thumbs, iIndex);
    dlg.SetFullLabels(std::move(vLabels));
    dlg.SetLockTexts(std::move(vLocks));
    // Cancel, or closing the window, leaves iIndex untouched.
    if (dlg.exec() != QDialog::Accepted) return false;
    // OK with nothing to show (an empty overview) picks nothing.
    if (dlg.Current() < 0 || dlg.Current() >= dlg.Count()) return false;
    iIndex = dlg.Current();
    return true;
}

} // namespace

bool RunSequenceOverview(QWidget* pParent, const CSequenceThumbnails& thumbs, int& iIndex) {
    // No full labels and no lock texts, so the cells show the thumbnails' own labels.
    return RunOverview(pParent, thumbs, iIndex, {});
}

bool RunSequenceOverview(QWidget* pParent, const CZarfFilterDoc& doc, int& iIndex) {
    // The document's name, then each picture's effect.
    std::vector<std::string> vLabels, vLocks;
    // Labels are built only when every entry has a thumbnail; otherwise both vectors stay empty
    // and the thumbnails' own labels show, with no lock texts.
    if (doc.Entries() == doc.Thumbnails().Count()) {
        // Entry 0 gets the document's name and no lock text.
        vLabels.push_back(doc.DocName());
        vLocks.emplace_back();
        for (int k = 1; k < doc.Entries(); ++k) {
            // An entry without a filter gets an empty name; if it has no locks either, its label
            // is empty and the thumbnail's label shows.
            const CFilter* pFilter = doc.Entry(k).Filter();
            // With three locked keys the label becomes the filter's name, a line break and "3
            // locked".
            const std::size_t nLocks = doc.Entry(k).m_Locks.Keys().size();
            // The cell has room for two lines: the name, then how much is locked.
            vLabels.push_back((pFilter ? std::string(pFilter->GetName()) : std::string()) +
                              (nLocks > 0 ? "\n" + std::to_string(nLocks) + " locked" : ""));
            // The full description from DescribeLocks goes into the tip.
            vLocks.push_back(pFilter ? DescribeLocks(*pFilter, doc.Entry(k).m_Locks)
                                     : std::string());
        }
    }
    return RunOverview(pParent, doc.Thumbnails(), iIndex, std::move(vLabels), std::move(vLocks));
}

} // namespace ui
