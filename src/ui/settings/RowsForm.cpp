/*
 * Builds the editing controls for a set of parameter rows, one grid row per parameter, with the
 * control chosen from the row's kind and its show-as mode. Each control's handler writes the new
 * value through a pointer straight into the storage the row binds, then calls OnChanged, which
 * reapplies the table's enabling rules and emits Changed to the owner. Rows are spread evenly over
 * columns of at most ROWS_PER_COLUMN rows, and when locks are given each row gets a lock button in
 * grid column 3. Swatches and palette grids read their colours through pointers each time they
 * paint, so RefreshColours only has to repaint them. Number and Text answer the IRowValues
 * queries, and Text prefers the live text of an edit box.
 */
#include "RowsForm.h"

#include "LockButton.h"
#include "SliderPair.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "doc/UiPort.h"
#include "engine/FilterRegistry.h"
#include "engine/Textures.h"
#include "gdi/TextCodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace settings {

namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Rows of one column of the form; more rows make a second column.
constexpr int ROWS_PER_COLUMN = 11;

// Where each direction value sits in the 3 x 3 block, and its text.
struct CDirCell {
    int iRow, iCol;
    const char* pszText;
};
// Indexed by the direction value: value 0 sits in the centre cell, and 1 to 8 go clockwise round
// it, starting at the top-left corner.
constexpr CDirCell DIR_CELLS[9] = {{1, 1, "Off"},    {0, 0, "\u2196"}, {0, 1, "Top"},
                                   {0, 2, "\u2197"}, {1, 2, "Right"},  {2, 2, "\u2198"},
                                   {2, 1, "Bot."},   {2, 0, "\u2199"}, {1, 0, "Left"}};

// The integer slider ends are clamped to plus or minus this value in SliderRange.
constexpr double INT_SLIDER_LIMIT = 32000.0;

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least d.
double NiceAbove(double d) {
    if (d <= 0) return 1.0;
    // p is the power of ten at or below d. For example, d = 0.37 gives p = 0.1, and the loop tries
    // 0.1, 0.2, 0.25 and then 0.5, which it returns. d = 700 gives p = 100, and 1000 is returned.
    const double p = std::pow(10.0, std::floor(std::log10(d)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * p >= d) return m * p;
    return 10.0 * p;
}

// The slider range of a numeric row: the row's own range, widened so that the
// current value lies inside (a value a preset gave is never cut by opening the
// dialog). Integer ranges stay within -32000..32000.
void SliderRange(const CParamRow& row, double dCurrent, double& dLo, double& dHi) {
    const bool bInteger = row.eKind != EParamKind::Real;
    // When the row has no range, integers get 0..10 and reals get 0..1.
    if (!row.Range(dLo, dHi)) dLo = 0.0, dHi = bInteger ? 10.0 : 1.0;
    // Example: a Real row with range 0..1 and a current value of 3.7 gets dHi = NiceAbove(3.7) =
    // 5. An Int row with range 0..100 and a value of -3 gets dLo = -3.
    if (dCurrent > dHi) dHi = bInteger ? std::ceil(dCurrent) : NiceAbove(dCurrent);
    if (dCurrent < dLo) dLo = bInteger ? std::floor(dCurrent) : -NiceAbove(-dCurrent);
    // Unsigned rows never get a negative low end, even if the current value or the row's range
    // would give one.
    if (row.eKind == EParamKind::UInt) dLo = std::max(dLo, 0.0);
    if (bInteger) {
        dLo = std::clamp(std::ceil(dLo), -INT_SLIDER_LIMIT, INT_SLIDER_LIMIT - 1);
        // An integer slider spans at least one step: dHi is never below dLo + 1.
        dHi = std::clamp(std::floor(dHi), dLo + 1, INT_SLIDER_LIMIT);
    } else if (dHi <= dLo) {
        dHi = dLo + 1.0;
    }
}

// The printf format of a real's edit box for its range.
const char* RealFormat(double dLo, double dHi) {
    // Narrower spans get more decimals, so that one slider step still shows in the edit box.
    // Example: 0..50 spans 50 and gives "%.2f".
    const double dSpan = dHi - dLo;
    if (dSpan >= 100) return "%.1f";
    if (dSpan >= 10) return "%.2f";
    if (dSpan >= 1) return "%.3f";
    return "%.4f";
}

// Stores the text as UTF-8 bytes, cut at a character boundary to fit the buffer.
void StoreText(const CParamRow& r, const QString& szText) {
    QByteArray bytes = szText.toUtf8();
    // At most nCount - 1 bytes are kept, which leaves room for the terminating NUL.
    int n = std::min<int>(bytes.size(), r.nCount - 1);
    // Byte n is the first byte that is cut off. While it is a UTF-8 continuation byte (10xxxxxx),
    // n steps back, so the split character is dropped whole. Example: with nCount 4, "abé" is the
    // bytes a b C3 A9; n starts at 3, bytes[3] is A9, so n becomes 2 and "ab" is stored.
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n;
    char* psz = r.TextBuffer();
    std::memcpy(psz, bytes.constData(), std::size_t(n));
    psz[n] = '\0';
}

// The texture names with the prefix: the files "<prefix>*.JPG" of the textures
// folder, each cut at its first '.'.
QStringList TextureNames(const char* pszPrefix) {
    const QString szFolder = QString::fromStdString(GetTexturesFolder());
    QDir dir(szFolder);
    QStringList vNames;
    // Entries come sorted by name without regard to case, so the list appears in that order.
    const QFileInfoList vFiles = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : vFiles) {
        const QString szName = fi.fileName();
        if (!szName.startsWith(QLatin1String(pszPrefix), Qt::CaseInsensitive) ||
            !szName.endsWith(".jpg", Qt::CaseInsensitive))
            continue;
        // section('.', 0, 0) keeps the text before the first dot, so a file named "Wood.1.jpg"
        // gives "Wood". An empty prefix matches every .jpg file.
        vNames << szName.section('.', 0, 0);
    }
    if (vNames.isEmpty())
        ZLog(LOG_TRACE, "Textures in %s/%s*.JPG ", szFolder.toLocal8Bit().constData(), pszPrefix);
    return vNames;
}

} // namespace

bool ChooseColour(QWidget*, COLORREF& col) {
    // The port opens the chooser over the dialog that is modal at the time.
    return UiPort().ChooseColour(col);
}

QString TextFromBytes(const char* psz) {
    // psz must be NUL-terminated: its length is taken by strlen before gdi::TextToUtf8 converts
    // it.
    const std::size_t n = std::strlen(psz);
    return QString::fromStdString(gdi::TextToUtf8(psz, n));
}

// The swatch keeps only the pointer and reads the colour each time it paints, so the pointed-to
// colour must outlive the widget.
CColourSwatch::CColourSwatch(const COLORREF* pCol, QWidget* pParent)
    : QWidget(pParent), m_pCol(pCol) {
    setMinimumSize(36, 16);
}

void CColourSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The rectangle is shrunk by one pixel on the right and bottom so that the outline drawn by
    // drawRect stays inside the widget. A disabled swatch is filled with the window colour instead
    // of its colour.
    const QRect rc = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rc, isEnabled() ? ToQColor(*m_pCol) : palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rc);
}

CPaletteGrid::CPaletteGrid(COLORREF* pColours, int n, QWidget* pParent)
    : QWidget(pParent), m_pColours(pColours), m_n(n), m_nColumns(n > 36 ? 8 : 6), m_nInUse(n) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CPaletteGrid::SetCellsInUse(int n) {
    m_nInUse = std::clamp(n, 0, m_n);
    update();
}

QSize CPaletteGrid::sizeHint() const {
    // Rows are rounded up and each cell is 22 x 18 pixels plus a one-pixel border. Example: 40
    // colours in 8 columns make 5 rows, giving 177 x 91.
    const int nRows = (m_n + m_nColumns - 1) / m_nColumns;
    return {m_nColumns * 22 + 1, nRows * 18 + 1};
}

int CPaletteGrid::CellAt(QPoint pt) const {
    const int nRows = (m_n + m_nColumns - 1) / m_nColumns;
    // The cell size comes from the current widget size minus the border, by integer division.
    // Example: a width of 133 with 6 columns gives cw = 22, so x = 50 falls in column 2. A widget
    // too small for one pixel per cell gives -1 for every point.
    const int cw = (width() - 1) / m_nColumns, ch = (height() - 1) / nRows;
    if (cw <= 0 || ch <= 0 || pt.x() < 0 || pt.y() < 0) return -1;
    const int iCol = pt.x() / cw, iRow = pt.y() / ch;
    if (iCol >= m_nColumns || iRow >= nRows) return -1;
    const int i = iRow * m_nColumns + iCol;
    // Points in the unused cells of a partial last row also give -1.
    return i < m_n ? i : -1;
}

void CPaletteGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int nRows = (m_n + m_nColumns - 1) / m_nColumns;
    const int cw = (width() - 1) / m_nColumns, ch = (height() - 1) / nRows;
    for (int i = 0; i < m_n; ++i) {
        const QRect rc((i % m_nColumns) * cw, (i / m_nColumns) * ch, cw, ch);
        // Cells past the in-use count, and every cell while the widget is disabled, are drawn
        // hatched over their colour instead of filled.
        if (i < m_nInUse && isEnabled())
            p.fillRect(rc, ToQColor(m_pColours[i]));
        else
            p.fillRect(rc, QBrush(ToQColor(m_pColours[i]), Qt::Dense5Pattern));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rc);
    }
}

void CPaletteGrid::mousePressEvent(QMouseEvent* pEvent) {
    const int i = CellAt(pEvent->position().toPoint());
    if (i < 0) return;
    if (i >= m_nInUse) {
        Message("Increase the number of colors to\nedit this color");
        return;
    }
    // The repaint and Changed happen only when the chooser was confirmed.
    if (ChooseColour(this, m_pColours[i])) {
        update();
        emit Changed();
    }
}

CRowsForm::CRowsForm(int iType, CParamTable& table, const std::vector<const CParamRow*>& vRows,
                     QWidget* pParent, CParamLocks* pLocks)
    : QWidget(pParent), m_iType(iType), m_Table(table), m_pLocks(pLocks) {
    for (const CParamRow* pRow : vRows) {
        CShownRow shown;
        shown.pRow = pRow;
        // The occurrence tells apart rows that share one key, and FindRow matches on it.
        shown.iOccurrence = table.Occurrence(*pRow);
        m_vRows.push_back(shown);
    }
    auto* pColumns = new QHBoxLayout(this);
    pColumns->setContentsMargins(0, 0, 0, 0);
    // Example: 15 rows make 2 columns of up to 8 rows each, rows 0..7 and 8..14, rather than 11
    // and 4. With no rows, nPerColumn is 0 and the loop never runs, so the modulo below never
    // divides by zero.
    const int nColumns = (static_cast<int>(m_vRows.size()) + ROWS_PER_COLUMN - 1) / ROWS_PER_COLUMN;
    const int nPerColumn =
        nColumns > 0 ? (static_cast<int>(m_vRows.size()) + nColumns - 1) / nColumns : 0;
    QGridLayout* pGrid = nullptr;
    for (std::size_t i = 0; i < m_vRows.size(); ++i) {
        if (i % std::size_t(nPerColumn) == 0) {
            // A stretching row below the last one keeps a column's rows packed at the top.
            if (pGrid) pGrid->setRowStretch(nPerColumn, 1);
            pGrid = new QGridLayout;
            // Column 2 holds sliders and swatches. It takes all the extra width and is at least
            // 140 pixels wide.
            pGrid->setColumnMinimumWidth(2, 140);
            pGrid->setColumnStretch(2, 1);
            pColumns->addLayout(pGrid);
        }
        AddRow(pGrid, static_cast<int>(i % std::size_t(nPerColumn)), m_vRows[i]);
        if (m_pLocks) AddLock(pGrid, static_cast<int>(i % std::size_t(nPerColumn)), m_vRows[i]);
    }
    if (pGrid) pGrid->setRowStretch(nPerColumn, 1);
    // Run once here so that the initial enabled states match the values the form opened with.
    UpdateEnabling();
}

const CShownRow* CRowsForm::FindRow(const char* pszKey, int iOccurrence) const {
    for (const CShownRow& s : m_vRows)
        if (s.iOccurrence == iOccurrence && std::strcmp(s.pRow->pszKey, pszKey) == 0) return &s;
    return nullptr;
}

void CRowsForm::OnChanged() {
    // The enabled states are updated before Changed is emitted, so listeners see controls that
    // already match the new value.
    UpdateEnabling();
    emit Changed();
}

QString CRowsForm::CaptionOf(const CShownRow& shown) const {
    return QString::fromStdString(m_Table.CaptionOf(*shown.pRow));
}

void CRowsForm::AddLock(QGridLayout* pGrid, int iGridRow, CShownRow& shown) {
    const std::string szKey = LockKeyOf(m_Table, *shown.pRow);
    QString szWhat = CaptionOf(shown);
    // The caption becomes the lock's text, without its '&' mnemonic or its trailing colon.
    // Example: "&Radius:" becomes "Radius".
    szWhat.remove('&');
    if (szWhat.endsWith(':')) szWhat.chop(1);
    shown.pLock = new CLockButton(szWhat, m_pLocks->IsLocked(szKey), this);
    CParamLocks* pLocks = m_pLocks;
    connect(shown.pLock, &QToolButton::toggled, this,
            [pLocks, szKey](bool bLocked) { pLocks->SetLocked(szKey, bLocked); });
    // Colour lists and direction grids take several lines, so their locks are aligned to the top
    // of the row.
    const bool bTall =
        shown.pRow->eKind == EParamKind::ColourList || shown.pRow->eShow == EShowAs::DirectionGrid;
    pGrid->addWidget(shown.pLock, iGridRow, 3, bTall ? Qt::AlignTop : Qt::Alignment());
}

void CRowsForm::AddRow(QGridLayout* pGrid, int iGridRow, CShownRow& shown) {
    const CParamRow& r = *shown.pRow;
    const QString szCaption = CaptionOf(shown);
    switch (r.eKind) {
    // An Int row with labels becomes a combo box. Without labels it falls through to the slider
    // pair that Real and UInt rows get.
    case EParamKind::Int:
        // Whole numbers that stand for named choices get the choices.
        if (r.LabelCount() > 0) {
            AddEnum(pGrid, iGridRow, shown, szCaption);
            break;
        }
        [[fallthrough]];
    case EParamKind::Real:
    case EParamKind::UInt:
        AddNumber(pGrid, iGridRow, shown, szCaption);
        break;
    case EParamKind::Enum:
        AddEnum(pGrid, iGridRow, shown, szCaption);
        break;
    case EParamKind::Bool: {
        auto* pCheck = new QCheckBox(szCaption, this);
        pCheck->setChecked(r.BoolRef());
        bool* pb = &r.BoolRef();
        connect(pCheck, &QCheckBox::toggled, this, [this, pb](bool b) {
            *pb = b;
            OnChanged();
        });
        // The check box carries its own caption and spans the label, edit and slider columns.
        pGrid->addWidget(pCheck, iGridRow, 0, 1, 3);
        shown.pControl = pCheck;
        shown.vWidgets = {pCheck};
        break;
    }
    case EParamKind::Colour: {
        COLORREF* pCol = &r.ColourRef();
        auto* pButton = new QPushButton(szCaption, this);
        auto* pSwatch = new CColourSwatch(pCol, this);
        connect(pButton, &QPushButton::clicked, this, [this, pCol, pSwatch] {
            if (!ChooseColour(this, *pCol)) return;
            pSwatch->update();
            OnChanged();
        });
        pGrid->addWidget(pButton, iGridRow, 0, 1, 2);
        pGrid->addWidget(pSwatch, iGridRow, 2);
        shown.pControl = pButton;
        shown.vWidgets = {pButton, pSwatch};
        break;
    }
    case EParamKind::ColourList:
        AddColourList(pGrid, iGridRow, shown);
        break;
    case EParamKind::Text:
        AddText(pGrid, iGridRow, shown, szCaption);
        break;
    }
}

void CRowsForm::AddNumber(QGridLayout* pGrid, int iGridRow, CShownRow& shown,
                          const QString& szCaption) {
    const CParamRow& r = *shown.pRow;
    auto* pLabel = new QLabel(szCaption, this);
    auto* pEdit = new QLineEdit(this);
    pEdit->setFixedWidth(64);
    auto* pSlider = new QSlider(Qt::Horizontal, this);
    double dLo, dHi;
    // The slider range is computed once, from the value the row holds when the form is built.
    SliderRange(r, r.Number(), dLo, dHi);
    if (r.eKind == EParamKind::Real) {
        auto* pPair = new CDblSldrPair(pSlider, pEdit, this);
        pPair->Init(&r.RealRef(), dLo, dHi, RealFormat(dLo, dHi));
        connect(pPair, &CDblSldrPair::Changed, this, &CRowsForm::OnChanged);
    } else {
        auto* pPair = new CIntSldrPair(pSlider, pEdit, this);
        // Integers go through get and set functions that widen to long long, so one pair type
        // serves both int and unsigned storage.
        CIntSldrPair::PFNGet pfnGet;
        CIntSldrPair::PFNSet pfnSet;
        if (r.eKind == EParamKind::UInt) {
            unsigned* pu = &r.UIntRef();
            pfnGet = [pu] { return static_cast<long long>(*pu); };
            pfnSet = [pu](long long ll) { *pu = static_cast<unsigned>(ll); };
        } else {
            int* pi = &r.IntRef();
            pfnGet = [pi] { return static_cast<long long>(*pi); };
            pfnSet = [pi](long long ll) { *pi = static_cast<int>(ll); };
        }
        pPair->Init(pfnGet, pfnSet, static_cast<int>(dLo), static_cast<int>(dHi));
        connect(pPair, &CIntSldrPair::Changed, this, &CRowsForm::OnChanged);
    }
    // The buddy makes the caption's mnemonic focus the edit box.
    pLabel->setBuddy(pEdit);
    pGrid->addWidget(pLabel, iGridRow, 0);
    pGrid->addWidget(pEdit, iGridRow, 1);
    pGrid->addWidget(pSlider, iGridRow, 2);
    shown.pControl = pSlider;
    shown.pEdit = pEdit;
    shown.vWidgets = {pLabel, pEdit, pSlider};
}

void CRowsForm::AddEnum(QGridLayout* pGrid, int iGridRow, CShownRow& shown,
                        const QString& szCaption) {
    const CParamRow& r = *shown.pRow;
    int* pValue = &r.IntRef();
    auto* pLabel = new QLabel(szCaption, this);
    if (r.eShow == EShowAs::DirectionGrid) {
        auto* pBlock = new QWidget(this);
        auto* pBlockGrid = new QGridLayout(pBlock);
        pBlockGrid->setContentsMargins(0, 0, 0, 0);
        pBlockGrid->setSpacing(2);
        auto* pGroup = new QButtonGroup(pBlock);
        for (int v = 0; v < 9; ++v) {
            auto* pRadio = new QRadioButton(QString::fromUtf8(DIR_CELLS[v].pszText), pBlock);
            // Directions the effect does not draw (such as "Off" for a blur) are shown greyed.
            double dLo, dHi;
            // Direction values outside the row's range are disabled. A row without a range keeps
            // all nine enabled.
            if (r.Range(dLo, dHi) && (v < dLo || v > dHi)) pRadio->setEnabled(false);
            pGroup->addButton(pRadio, v);
            pBlockGrid->addWidget(pRadio, DIR_CELLS[v].iRow, DIR_CELLS[v].iCol);
        }
        // The button ids are the direction values, so the current value checks its own cell. A
        // value outside 0..8 leaves no cell checked.
        if (QAbstractButton* pChecked = pGroup->button(*pValue)) pChecked->setChecked(true);
        connect(pGroup, &QButtonGroup::idClicked, this, [this, pValue](int v) {
            *pValue = v;
            OnChanged();
        });
        pGrid->addWidget(pLabel, iGridRow, 0, Qt::AlignTop);
        pGrid->addWidget(pBlock, iGridRow, 1, 1, 2);
        shown.pControl = pBlock;
        shown.vWidgets = {pLabel, pBlock};
        return;
    }
    auto* pCombo = new QComboBox(this);
    std::vector<int> vOrder;
    // piOrder lists values in display order, ended by a negative entry. Without it, the values 0
    // to LabelCount() - 1 are listed in order.
    if (r.piOrder)
        for (const int* p = r.piOrder; *p >= 0; ++p)
            vOrder.push_back(*p);
    const int nLabels = r.LabelCount();
    if (vOrder.empty())
        for (int v = 0; v < nLabels; ++v)
            vOrder.push_back(v);
    if (nLabels == 0) {
        // Values without descriptions are listed by number.
        double dLo, dHi;
        SliderRange(r, *pValue, dLo, dHi);
        // Example: a range of 0..5 with a current value of 7 gives 8 values, 0..7. At least 0..2
        // are always offered, and the list is capped at 64 entries.
        const int nValues = std::max({static_cast<int>(dHi) + 1, *pValue + 1, 3});
        for (int v = 0; v < std::min(nValues, 64); ++v)
            vOrder.push_back(v);
    }
    for (int v : vOrder)
        pCombo->addItem(r.Label(v) ? QString::fromUtf8(r.Label(v)) : QString::number(v), v);
    // Each item holds its value as data, so the selection is found by value and not by position. A
    // value that is not listed leaves no item selected.
    pCombo->setCurrentIndex(pCombo->findData(*pValue));
    // activated fires only when the user picks an item, so setting the index above writes nothing
    // back.
    connect(pCombo, &QComboBox::activated, this, [this, pValue, pCombo](int i) {
        if (i < 0) return;
        *pValue = pCombo->itemData(i).toInt();
        OnChanged();
    });
    pLabel->setBuddy(pCombo);
    pGrid->addWidget(pLabel, iGridRow, 0);
    pGrid->addWidget(pCombo, iGridRow, 1, 1, 2);
    shown.pControl = pCombo;
    shown.vWidgets = {pLabel, pCombo};
}

void CRowsForm::AddColourList(QGridLayout* pGrid, int iGridRow, CShownRow& shown) {
    const CParamRow& r = *shown.pRow;
    COLORREF* pColours = r.ColourList();
    auto* pBox = new QWidget(this);
    auto* pBoxGrid = new QGridLayout(pBox);
    pBoxGrid->setContentsMargins(0, 0, 0, 0);
    QWidget* pMain = nullptr;
    std::vector<CColourSwatch*> vSwatches;
    int iNext = 0;
    // A list of up to six colours gets a numbered button and a swatch per entry; longer lists get
    // one palette grid.
    if (r.nCount <= 6) {
        // A short list: one button and swatch per colour.
        for (int i = 0; i < r.nCount; ++i) {
            auto* pButton = new QPushButton(QString("Color &%1").arg(i + 1), pBox);
            auto* pSwatch = new CColourSwatch(pColours + i, pBox);
            vSwatches.push_back(pSwatch);
            connect(pButton, &QPushButton::clicked, this, [this, pColours, i, pSwatch] {
                if (!ChooseColour(this, pColours[i])) return;
                pSwatch->update();
                OnChanged();
            });
            pBoxGrid->addWidget(pButton, i, 0);
            pBoxGrid->addWidget(pSwatch, i, 1);
            if (!pMain) pMain = pButton;
        }
        iNext = r.nCount;
    } else {
        auto* pGridWidget = new CPaletteGrid(pColours, r.nCount, pBox);
        // A grid whose row names an in-use count key is remembered, so that UpdateEnabling can
        // limit which cells may be edited.
        if (r.pszInUseKey) m_vLimitedGrids.emplace_back(pGridWidget, &r);
        connect(pGridWidget, &CPaletteGrid::Changed, this, &CRowsForm::OnChanged);
        pBoxGrid->addWidget(pGridWidget, 0, 0, 1, 2);
        pMain = pGridWidget;
        // iNext is the grid row below the colour controls, where the defaults button goes.
        iNext = 1;
    }
    if (r.pDefaults) {
        auto* pDefaults = new QPushButton("Set Default Colors", pBox);
        const CParamRow* pRow = shown.pRow;
        connect(pDefaults, &QPushButton::clicked, this, [this, pRow, pBox] {
            // nCount default colours are copied over the list. Then every child of the box is
            // repainted, because swatches and grids read their colours through pointers.
            std::copy(pRow->pDefaults, pRow->pDefaults + pRow->nCount, pRow->ColourList());
            pBox->update();
            for (QWidget* w : pBox->findChildren<QWidget*>())
                w->update();
            OnChanged();
        });
        pBoxGrid->addWidget(pDefaults, iNext, 0, 1, 2);
    }
    auto* pLabel = new QLabel(CaptionOf(shown), this);
    pGrid->addWidget(pLabel, iGridRow, 0, Qt::AlignTop);
    pGrid->addWidget(pBox, iGridRow, 1, 1, 2);
    shown.pControl = pMain;
    shown.vWidgets = {pLabel, pBox};
}

void CRowsForm::AddText(QGridLayout* pGrid, int iGridRow, CShownRow& shown,
                        const QString& szCaption) {
    const CParamRow& r = *shown.pRow;
    const EShowAs eShow = r.eShow;
    auto* pLabel = new QLabel(szCaption, this);
    const QString szCurrent = TextFromBytes(r.TextBuffer());
    const CParamRow* pRow = shown.pRow;
    if (eShow == EShowAs::FontList || eShow == EShowAs::TextureList) {
        auto* pCombo = new QComboBox(this);
        QStringList vNames = eShow == EShowAs::FontList
                                 ? QFontDatabase::families()
                                 : TextureNames(r.pszPrefix ? r.pszPrefix : "");
        vNames.removeDuplicates();
        // The current name stays choosable even where it is not installed.
        if (!szCurrent.isEmpty() && !vNames.contains(szCurrent, Qt::CaseInsensitive))
            vNames.prepend(szCurrent);
        pCombo->addItems(vNames);
        pCombo->setCurrentIndex(static_cast<int>(vNames.indexOf(szCurrent)));
        if (pCombo->currentIndex() < 0)
            for (int i = 0; i < vNames.size(); ++i)
                if (vNames[i].compare(szCurrent, Qt::CaseInsensitive) == 0)
                    pCombo->setCurrentIndex(i);
        const bool bFont = eShow == EShowAs::FontList;
        connect(pCombo, &QComboBox::activated, this, [this, pRow, pCombo, bFont](int i) {
            if (i < 0) {
                Message(bFont ? "OnSelchangeFontCombo, Could not get font selection"
                              : "Could not get texture selection");
                return;
            }
            StoreText(*pRow, pCombo->itemText(i));
            if (bFont)
                // Fonts here are Unicode fonts: the character set is the default one.
                if (const CParamRow* pCharSet = m_Table.Find("m_iCharSet")) pCharSet->SetNumber(0);
            OnChanged();
        });
        pLabel->setBuddy(pCombo);
        pGrid->addWidget(pLabel, iGridRow, 0);
        pGrid->addWidget(pCombo, iGridRow, 1, 1, 2);
        shown.pControl = pCombo;
        shown.vWidgets = {pLabel, pCombo};
        return;
    }
    auto* pEdit = new QLineEdit(szCurrent, this);
    // The start of a long text is shown rather than its end.
    pEdit->setCursorPosition(0);
    // A text with its own refusal on OK may be typed longer, so that the
    // refusal can say why; the others stop at the buffer's size.
    const CFilterInfo* pInfo = GetFilterInfo(m_iType);
    // nCount - 1 leaves room for the terminator that StoreText writes.
    if (!pInfo || !pInfo->pfnOkCheck) pEdit->setMaxLength(r.nCount - 1);
    // textEdited fires only for typing, not for text set from code. Each keystroke stores the
    // text, cut to fit the buffer.
    connect(pEdit, &QLineEdit::textEdited, this, [this, pRow](const QString& s) {
        StoreText(*pRow, s);
        OnChanged();
    });
    pLabel->setBuddy(pEdit);
    pGrid->addWidget(pLabel, iGridRow, 0);
    pGrid->addWidget(pEdit, iGridRow, 1, 1, 2);
    shown.pControl = pEdit;
    shown.pEdit = pEdit;
    shown.vWidgets = {pLabel, pEdit};
}

void CRowsForm::UpdateEnabling() {
    for (const CShownRow& shown : m_vRows) {
        // Rows that are always enabled are skipped. All the widgets of a row share one enabled
        // state.
        if (shown.pRow->eEnableOp == EEnableOp::Always) continue;
        const bool bEnable = m_Table.IsEnabled(*shown.pRow);
        for (QWidget* w : shown.vWidgets)
            w->setEnabled(bEnable);
    }
    for (const auto& [pGrid, pRow] : m_vLimitedGrids)
        pGrid->SetCellsInUse(static_cast<int>(Number(pRow->pszInUseKey)));
}

void CRowsForm::RefreshColours() {
    // Only repaints are needed, since the widgets read their colours through pointers when they
    // paint.
    for (QWidget* w : findChildren<CColourSwatch*>())
        w->update();
    for (QWidget* w : findChildren<CPaletteGrid*>())
        w->update();
}

double CRowsForm::Number(const char* pszKey) const {
    const CParamRow* p = m_Table.Find(pszKey);
    // An unknown key gives 0.0.
    return p ? p->Number() : 0.0;
}

std::string CRowsForm::Text(const char* pszKey) const {
    // For a shown text row, the edit box's own text is returned. With an OK check, that text can
    // be longer than what StoreText kept in the buffer. Other keys fall back to the table, and
    // non-text rows give an empty string.
    if (const CShownRow* p = FindRow(pszKey); p && p->pEdit && p->pRow->eKind == EParamKind::Text)
        return p->pEdit->text().toStdString();
    const CParamRow* p = m_Table.Find(pszKey);
    return p && p->eKind == EParamKind::Text ? p->ToText() : std::string();
}

} // namespace settings
