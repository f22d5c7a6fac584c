// "Border Size and Color": the border put around copied and pasted images.
#pragma once

#include "base/WinTypes.h"

#include <QDialog>

class CDblSldrPair;

namespace ui {

class CColourButton;

class CBorderDialog : public QDialog {
    Q_OBJECT
public:
    CBorderDialog(double dPercent, COLORREF col, QWidget* pParent);
    double Percent() const { return m_dPercent; }
    COLORREF Colour() const { return m_col; }
    CDblSldrPair* Pair() const { return m_pPair; }
    CColourButton* ColourButton() const { return m_pColour; }

private:
    double m_dPercent;
    COLORREF m_col;
    CDblSldrPair* m_pPair;
    CColourButton* m_pColour;
};

bool RunBorderDialog(QWidget* pParent, double& dPercent, COLORREF& col);

} // namespace ui
