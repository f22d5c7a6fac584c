// The background designer: geometry, two colours and ripple of a background,
// with its picture. In its new-image mode ("New Gradient Image Parameters")
// it also asks for the size of the image to make.
#pragma once

#include "engine/ParamGroups.h"

#include <QDialog>

class CDblSldrPair;
class CIntSldrPair;
class QLabel;
class QRadioButton;

namespace ui {

class CColourButton;
class CPictureFrame;

class CBkgDesignerDialog : public QDialog {
    Q_OBJECT
public:
    enum EMode { BACKGROUND = 0, NEW_IMAGE = 1 };
    CBkgDesignerDialog(const CBkg& bkg, int iWidth, int iHeight, EMode eMode, QWidget* pParent);

    const CBkg& Bkg() const { return m_Bkg; }
    int NewWidth() const { return m_iWidth; }
    int NewHeight() const { return m_iHeight; }

    QRadioButton* GeometryButton(int iGeom) const { return m_apGeom[iGeom]; }
    CColourButton* Colour1() const { return m_pCol1; }
    CColourButton* Colour2() const { return m_pCol2; }
    QWidget* SwapButton() const { return m_pSwap; }
    CDblSldrPair* RipplePair() const { return m_pRipple; }
    CIntSldrPair* WidthPair() const { return m_pWidth; }
    CIntSldrPair* HeightPair() const { return m_pHeight; }
    QWidget* RippleGroup() const { return m_pRippleGroup; }
    QWidget* SizeBlock() const { return m_pSizeBlock; }
    QLabel* Explanation() const { return m_pText; }
    CPictureFrame* Preview() const { return m_pPreview; }

private:
    void Enable();
    void Redraw();

    CBkg m_Bkg;
    int m_iWidth, m_iHeight;
    EMode m_eMode;
    double m_dRipple;
    QRadioButton* m_apGeom[5];
    CColourButton* m_pCol1;
    CColourButton* m_pCol2;
    QWidget* m_pSwap;
    CDblSldrPair* m_pRipple;
    CIntSldrPair* m_pWidth;
    CIntSldrPair* m_pHeight;
    QWidget* m_pRippleGroup;
    QWidget* m_pSizeBlock;
    QLabel* m_pText;
    CPictureFrame* m_pPreview;
};

// The background and size of a new gradient image; the caller paints it.
bool RunNewGradientDialog(QWidget* pParent, CBkg& bkg, int& iWidth, int& iHeight);

} // namespace ui
