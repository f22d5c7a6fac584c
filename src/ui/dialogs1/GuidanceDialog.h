// "Some extra help": a picture and a text that explain a key or the next step
// (shown after the first generated images and for keys the program leaves
// unused).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;

namespace ui {

class CPicturePane;

class CGuidanceDialog : public QDialog {
    Q_OBJECT
public:
    // bOffer: with the "Do not show these hints again" check box.
    CGuidanceDialog(QWidget* pParent, int iPicture, const QString& szText, bool bOffer = false);
    CPicturePane* Frame() const { return m_pFrame; }
    QLabel* Text() const { return m_pText; }
    QCheckBox* NeverAgain() const { return m_pNeverAgain; }

private:
    CPicturePane* m_pFrame;
    QLabel* m_pText;
    QCheckBox* m_pNeverAgain = nullptr;
};

// Shows the dialog modally with picture iPicture above the text.
void ShowGuidance(QWidget* pParent, int iPicture, const QString& szText);

// The hints after the first images: shown beside the main window without
// taking the keyboard or holding anything up (F7 and a run of images go on);
// a new hint replaces one still open. pfnNeverAgain runs when the user closes
// it with "Do not show these hints again" ticked.
CGuidanceDialog* ShowHint(QWidget* pParent, int iPicture, const QString& szText,
                          std::function<void()> pfnNeverAgain);

} // namespace ui
