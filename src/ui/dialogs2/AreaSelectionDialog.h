// "Advanced area selection": the colour a force field measures closeness to
// (hue, saturation, value), inversion and smoothing, with the field it makes
// on a reduced copy of the original.
#pragma once

#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <QDialog>

#include <memory>

class CDADC;
class CDblSldrPair;
class QCheckBox;
class QSlider;

namespace ui {

class CPictureFrame;

class CAreaSelectionDialog : public QDialog {
    Q_OBJECT
public:
    CAreaSelectionDialog(const CDADC* pOriginal, int iPreviewDivisor, const CHsvSelection& sel,
                         QWidget* pParent);
    ~CAreaSelectionDialog() override;
    // The record as the controls hold it (what OK hands back).
    CHsvSelection Selection() const;

    CDblSldrPair* HuePair() const { return m_pHue; }
    CDblSldrPair* SatPair() const { return m_pSat; }
    CDblSldrPair* ValPair() const { return m_pVal; }
    QSlider* SmoothSlider() const { return m_pSmooth; }
    QCheckBox* InvertBox() const { return m_pInvert; }
    QWidget* DefaultButton() const { return m_pDefault; }
    CPictureFrame* Preview() const { return m_pPreview; }
    // The smoothing value the slider stands for.
    int Smoothing() const;

private:
    void Update();
    void QueueUpdate();
    void SetDefaults();
    bool MakePreviewSurfaces(const CDADC* pOriginal, int iDivisor);

    CHsvSelection m_Sel;
    double m_dHue = 0.0, m_dSat = 0.0, m_dVal = 1.0;
    std::unique_ptr<CDADC> m_pReduced;
    std::unique_ptr<CDADC> m_pFiltered;
    CDblSldrPair* m_pHue;
    CDblSldrPair* m_pSat;
    CDblSldrPair* m_pVal;
    QSlider* m_pSmooth;
    QCheckBox* m_pInvert;
    QWidget* m_pDefault;
    QWidget* m_pSwatch;
    CPictureFrame* m_pPreview;
    bool m_bQueued = false;
    bool m_bReported = false;
};

bool RunAreaSelectionDialog(QWidget* pParent, const CDADC& original, int iPreviewDivisor,
                            CHsvSelection& sel);

} // namespace ui
