// "Some extra help": a picture and a text that explain a key or the next step
// (shown after the first generated images and for keys the program leaves
// unused).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace ui {

class CPicturePane;

class CGuidanceDialog : public QDialog {
    Q_OBJECT
public:
    CGuidanceDialog(QWidget* pParent, int iPicture, const QString& szText);
    CPicturePane* Frame() const { return m_pFrame; }
    QLabel* Text() const { return m_pText; }

private:
    CPicturePane* m_pFrame;
    QLabel* m_pText;
};

// Shows the dialog modally with picture iPicture above the text.
void ShowGuidance(QWidget* pParent, int iPicture, const QString& szText);

} // namespace ui
