// What the smaller dialogs share: pictures of surfaces fitted into frames,
// the hint line with its F1 help, the standard button rows and the colour
// button with its swatch.
#pragma once

#include "common/QtImage.h"

#include "base/WinTypes.h"

#include <QImage>
#include <QString>
#include <QWidget>

class CDADC;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace ui {

// F1 in the dialog asks the UI port for the help on the topic.
void InstallHelpKey(QDialog& dlg, const char* pszTopic);

// Where a picture of this size shows whole inside the frame, at its aspect
// ratio and centred.
QRect FittedRect(QSize szImage, QRect rcFrame);

// A fixed-size frame showing a picture fitted and centred on grey, or up to
// two lines of text when there is no picture.
class CPictureFrame : public QWidget {
    Q_OBJECT
public:
    CPictureFrame(QSize sz, QWidget* pParent);
    void SetImage(const QImage& image);
    // The part of the picture to show (a null rectangle shows all of it).
    void SetSourceRect(const QRect& rc);
    void SetTexts(const QString& szTop, const QString& szBottom);
    const QImage& Image() const { return m_Image; }
    // Where the picture lies in the frame.
    QRect PictureRect() const;
    QSize sizeHint() const override { return m_Size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSize m_Size;
    QImage m_Image;
    QRect m_rcSource;
    QString m_szTop, m_szBottom;
};

// The hint line at the foot of a dialog.
QLabel* MakeHint(const char* pszText, QWidget* pParent);
// A caption over a slider and its edit box (iMaxChars 0: no limit).
QWidget* MakeSliderBlock(const char* pszCaption, QSlider*& pSlider, QLineEdit*& pEdit,
                         int iMaxChars, QWidget* pParent);
// OK and Cancel (with the given texts) wired to accept and reject.
QDialogButtonBox* MakeOkCancel(QDialog& dlg, const char* pszOk = "OK",
                               const char* pszCancel = "Cancel");

// A button that opens the colour chooser on a colour, with its swatch beside it.
class CColourButton : public QWidget {
    Q_OBJECT
public:
    CColourButton(const char* pszText, COLORREF* pCol, QWidget* pParent);
    QWidget* Button() const { return m_pButton; }
    QWidget* Swatch() const { return m_pSwatch; }
    void Refresh();

signals:
    void Changed();

private:
    COLORREF* m_pCol;
    QWidget* m_pButton;
    QWidget* m_pSwatch;
};

} // namespace ui
