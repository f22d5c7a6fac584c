// "Zarfex PRO Options": JPEG quality, the resize question for large images and
// the image-open wizard.
#pragma once

#include <QDialog>

class CIntSldrPair;
class QCheckBox;

namespace ui {

class CProOptionsDialog : public QDialog {
    Q_OBJECT
public:
    CProOptionsDialog(int iJpgQuality, bool bWizOn, bool bAskResize, QWidget* pParent);
    int JpgQuality() const { return m_iJpgQuality; }
    bool WizOn() const;
    bool AskResize() const;
    CIntSldrPair* QualityPair() const { return m_pQuality; }
    QCheckBox* WizBox() const { return m_pWiz; }
    QCheckBox* AskBox() const { return m_pAsk; }

private:
    int m_iJpgQuality;
    CIntSldrPair* m_pQuality;
    QCheckBox* m_pAsk;
    QCheckBox* m_pWiz;
};

bool RunProOptionsDialog(QWidget* pParent, int& iJpgQuality, bool& bWizOn, bool& bAskResize);

} // namespace ui
