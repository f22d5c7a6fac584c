// The open-image wizard: three steps (brightness and contrast, rotation,
// cropping), each a dialog with the step's input on the left and its output on
// the right, "<--- Back" and "Next -->".
#pragma once

#include "WizardOps.h"
#include "imaging/DADC.h"

#include <QDialog>

#include <memory>

class CDADC;
class CDblSldrPair;
class QLabel;
class QPushButton;
class QRubberBand;

namespace ui {

class CPictureFrame;

// The buttons and result code every step shares.
class CWizStepDlg : public QDialog {
    Q_OBJECT
public:
    int Result() const { return m_iResult; }
    QPushButton* NextButton() const { return m_pNext; }
    QPushButton* BackButton() const { return m_pBack; }
    void reject() override; // Cancel

protected:
    CWizStepDlg(const char* pszTitle, const char* pszBack, QWidget* pParent);
    // The buttons row, to be placed by the step.
    QWidget* Buttons() const { return m_pButtons; }
    virtual void OnNext() { End(ekNextCmd); }
    virtual void OnBack() { End(ekBackCmd); }
    void End(int iResult);

    int m_iResult = ekCancelCmd;

private:
    QWidget* m_pButtons;
    QPushButton* m_pNext;
    QPushButton* m_pBack;
};

// "Brightness and Contrast": the whole input on the left, the operation's
// result on the right; Next makes the full-size output.
class CClarifyDlg : public CWizStepDlg {
    Q_OBJECT
public:
    CClarifyDlg(const CDADC& input, const CGrafWizOpClarify& op, QWidget* pParent);
    const CGrafWizOpClarify& Op() const { return m_Op; }
    std::unique_ptr<CDADC> TakeNewImage() { return std::move(m_pNewImage); }
    CDblSldrPair* BrightnessPair() const { return m_pBright; }
    CDblSldrPair* ContrastPair() const { return m_pContrast; }
    CPictureFrame* After() const { return m_pAfter; }

protected:
    void OnNext() override;

private:
    void Update();

    const CDADC& m_Input;
    CGrafWizOpClarify m_Op;
    std::unique_ptr<CDADC> m_pShown; // the input at the size it is shown
    std::unique_ptr<CDADC> m_pNewImage;
    CDblSldrPair* m_pBright;
    CDblSldrPair* m_pContrast;
    CPictureFrame* m_pAfter;
    bool m_bUpdateQueued = false;
};

// "Rotate the image", working on a copy 300 pixels wide.
class CRotDlg : public CWizStepDlg {
    Q_OBJECT
public:
    CRotDlg(const CDADC& small, const CGrafWizOpRotate& op, QWidget* pParent);
    const CGrafWizOpRotate& Op() const { return m_Op; }
    CDblSldrPair* AnglePair() const { return m_pAngle; }
    QPushButton* BackgroundButton() const { return m_pBkgButton; }
    // The four buttons: 0, +90, +180, -90 degrees.
    QPushButton* AngleButton(int i) const { return m_apButtons[i]; }
    CPictureFrame* After() const { return m_pAfter; }

private:
    void Changed();
    void Enable();

    const CDADC& m_Small;
    CGrafWizOpRotate m_Op;
    CDblSldrPair* m_pAngle;
    QPushButton* m_pBkgButton;
    QPushButton* m_apButtons[4];
    CPictureFrame* m_pAfter;
};

// "Crop (select all or part of the image)": drag over the left picture, see
// the selection on the right.
class CCropDlg : public CWizStepDlg {
    Q_OBJECT
public:
    CCropDlg(const CDADC& input, const CGrafWizOpCrop& op, QWidget* pParent);
    const CGrafWizOpCrop& Op() const { return m_Op; }
    std::unique_ptr<CDADC> TakeNewImage() { return std::move(m_pNewImage); }

    // The mouse on the left picture, in its own coordinates.
    void OnLButtonDown(QPoint pt);
    void OnMouseMove(QPoint pt);
    void OnLButtonUp(QPoint pt);
    // A press on the right picture.
    void OnPressRight();
    void SelectAll();

    CPictureFrame* Before() const { return m_pBefore; }
    CPictureFrame* After() const { return m_pAfter; }
    QRubberBand* RubberBand() const { return m_pBand; }
    bool HasPreview() const { return m_bPreview; }
    QString Explanation() const;

protected:
    void OnNext() override;
    void OnBack() override;

private:
    bool Accept(QPoint& pt) const;
    static bool TooSmall(QPoint a, QPoint b);
    // A rectangle of the left picture's coordinates in image pixels.
    RECT MapToImage(const QRect& rc) const;
    void UpdatePreview();
    void ShowPreview(bool bShow);

    const CDADC& m_Input;
    CGrafWizOpCrop m_Op;
    std::unique_ptr<CDADC> m_pNewImage;
    QImage m_Full;
    bool m_bDragging = false;
    bool m_bSelectionMade = false;
    bool m_bDragged = false; // a rubber band was drawn in this run
    bool m_bPreview = false;
    QPoint m_ptStart, m_ptEnd, m_ptCurrent;
    QRect m_rcRubber;
    QLabel* m_pText;
    CPictureFrame* m_pBefore;
    CPictureFrame* m_pAfter;
    QRubberBand* m_pBand;
};

// Runs the three steps on a newly opened image: the image to use, or nullptr
// when the user cancelled.
std::unique_ptr<CDADC> RunOpenImageWizard(QWidget* pParent, std::unique_ptr<CDADC> pImage);

} // namespace ui
