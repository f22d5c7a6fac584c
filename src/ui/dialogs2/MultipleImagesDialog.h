// "Multiple Image Settings (F12)": how many images to make, and how (F7
// totally random, F8 variations, F11 random vignettes; the keys choose too).
#pragma once

#include "doc/UiPort.h"

#include <QDialog>

class CIntSldrPair;
class QRadioButton;

namespace ui {

class CMultipleImagesDialog : public QDialog {
    Q_OBJECT
public:
    CMultipleImagesDialog(const CMultipleImagesRequest& req, QWidget* pParent);
    CMultipleImagesRequest Answer() const;
    CIntSldrPair* CountPair() const { return m_pCount; }
    QRadioButton* ModeButton(int iMode) const { return m_apModes[iMode]; }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void SelectMode(int iMode);

    CMultipleImagesRequest m_Req;
    CIntSldrPair* m_pCount;
    QRadioButton* m_apModes[3];
};

bool RunMultipleImagesDialog(QWidget* pParent, CMultipleImagesRequest& req);

} // namespace ui
