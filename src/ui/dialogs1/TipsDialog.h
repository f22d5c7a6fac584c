// "A Zarfex Tip": one tip with its picture, "Next tip..." to read on, and the
// stored tip number moved past the tip last shown when the user presses OK.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

namespace ui {

class CPicturePane;

struct CTip {
    int iPicture;
    const char* pszText;
};

constexpr int TIP_LIST_LENGTH = 26;
// The tips in the order they are shown.
const CTip& Tip(int i);
// A stored tip number brought into the list (the number may come from an old
// or edited settings file).
int TipIndex(int iTipCount);

class CTipsDialog : public QDialog {
    Q_OBJECT
public:
    CTipsDialog(QWidget* pParent, int iTipCount);

    int CurrentTip() const { return m_iTip; }
    void NextTip();
    QLabel* Text() const { return m_pText; }
    QCheckBox* ShowOnStartup() const { return m_pShowOnStartup; }
    CPicturePane* Frame() const { return m_pFrame; }

private:
    void ShowTip();

    int m_iTip;
    CPicturePane* m_pFrame;
    QLabel* m_pText;
    QCheckBox* m_pShowOnStartup;
};

// Shows the tip iTipCount stands for. OK stores the tip after the current one
// in iTipCount (and the state of "Show tips on startup" in *pbShowOnStartup
// when given); closing the dialog any other way changes nothing.
void ShowTipsDialog(QWidget* pParent, int& iTipCount, bool* pbShowOnStartup = nullptr);

} // namespace ui
