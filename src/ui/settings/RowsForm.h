// The controls of a set of parameter rows, built from the rows themselves:
// slider pairs for numbers, check boxes for flags, combo boxes for
// enumerations, colour buttons with swatches, palette grids for long colour
// lists, 3 x 3 direction grids, texture and font lists and edit boxes for
// texts. Every control writes straight into the member its row binds.
#pragma once

#include "base/WinTypes.h"
#include "engine/Filter.h"
#include "engine/ParamLocks.h"
#include "engine/ParamTable.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QGridLayout;
class QLineEdit;
class QComboBox;
class QToolButton;

namespace settings {

// Opens the colour chooser on col through the UI port; true (and col
// changed) when the user confirmed.
bool ChooseColour(QWidget* pParent, COLORREF& col);

// The text of a byte buffer as shown (UTF-8 when valid, else Windows-1252) and back.
QString TextFromBytes(const char* psz);

// A colour shown as a filled rectangle.
class CColourSwatch : public QWidget {
    Q_OBJECT
public:
    CColourSwatch(const COLORREF* pCol, QWidget* pParent);
    QSize sizeHint() const override { return {44, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const COLORREF* m_pCol;
};

// The colours of a list in a grid of cells, six a row (eight for lists longer
// than 36); a click on a cell opens the colour chooser for that entry.
class CPaletteGrid : public QWidget {
    Q_OBJECT
public:
    CPaletteGrid(COLORREF* pColours, int n, QWidget* pParent);
    // Only the first n cells may be edited (the others show the message).
    void SetCellsInUse(int n);
    int Columns() const { return m_nColumns; }
    QSize sizeHint() const override;
    // The entry under a point of the widget, or -1.
    int CellAt(QPoint pt) const;

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    COLORREF* m_pColours;
    int m_n;
    int m_nColumns;
    int m_nInUse;
};

struct CShownRow {
    const CParamRow* pRow = nullptr;
    int iOccurrence = 0;
    QWidget* pControl = nullptr;    // the main control: slider, combo, check box, button, grid...
    QLineEdit* pEdit = nullptr;     // slider pairs and texts
    std::vector<QWidget*> vWidgets; // everything the row shows, enabled together
    QToolButton* pLock = nullptr;   // the row's lock, when the form shows locks
};

class CRowsForm : public QWidget, public IRowValues {
    Q_OBJECT
public:
    // The rows are bound to the object being edited; all of them lie in pTable.
    // With pLocks, each row has a lock beside it that edits those locks.
    CRowsForm(int iType, CParamTable& table, const std::vector<const CParamRow*>& vRows,
              QWidget* pParent, CParamLocks* pLocks = nullptr);

    const std::vector<CShownRow>& Rows() const { return m_vRows; }
    // The shown row of this key (the first of a shared key unless told), or nullptr.
    const CShownRow* FindRow(const char* pszKey, int iOccurrence = 0) const;
    // Enabling of the controls by the dialog's rules.
    void UpdateEnabling();
    // Repaints swatches and grids after the values changed elsewhere.
    void RefreshColours();

    double Number(const char* pszKey) const override;
    std::string Text(const char* pszKey) const override;

signals:
    void Changed();

private:
    QString CaptionOf(const CShownRow& shown) const;
    void AddRow(QGridLayout* pGrid, int iGridRow, CShownRow& shown);
    void AddLock(QGridLayout* pGrid, int iGridRow, CShownRow& shown);
    void AddNumber(QGridLayout* pGrid, int iGridRow, CShownRow& shown, const QString& szCaption);
    void AddEnum(QGridLayout* pGrid, int iGridRow, CShownRow& shown, const QString& szCaption);
    void AddColourList(QGridLayout* pGrid, int iGridRow, CShownRow& shown);
    void AddText(QGridLayout* pGrid, int iGridRow, CShownRow& shown, const QString& szCaption);
    void OnChanged();

    int m_iType;
    CParamTable& m_Table;
    CParamLocks* m_pLocks;
    std::vector<CShownRow> m_vRows;
    std::vector<std::pair<CPaletteGrid*, const CParamRow*>> m_vLimitedGrids;
};

} // namespace settings
