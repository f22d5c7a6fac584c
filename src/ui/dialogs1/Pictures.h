// The small pictures the information dialogs show (the tips, "Some extra
// help", the About box and the splash window), drawn by the program itself, and
// the helpers the dialogs share to put images on screen.
#pragma once

#include "common/QtImage.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class CDADC;

namespace ui {

// The picture with the given number: 237 (F7), 240 (mouse), 246 (F8), 249
// (keypad zoom), 250 (normal size), 251 (Magic Framer), 262 (the splash), 263
// (F10), 264 (F12), 265 (the program's icon), 266 (F1), 267 (vignette), 269
// (O key), 270 (L key), 271 (cursor keys), 275 (back and forward buttons),
// 277 (sequence overview button), 1668 (F9), 1669 (E key), 1671 (O and L).
// An unknown number gives a null pixmap.
QPixmap DialogPicture(int iPicture);
// The program's icon (picture 265) at a side of iSide pixels.
QPixmap ProgramIcon(int iSide = 32);

// A frame filled with white that shows a picture centred at its natural size
// (scaled down only when it does not fit).
class CPicturePane : public QWidget {
public:
    CPicturePane(QWidget* pParent, const QSize& size);
    void SetPicture(const QPixmap& pixmap);
    const QPixmap& Picture() const { return m_Pixmap; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_Pixmap;
};

} // namespace ui
