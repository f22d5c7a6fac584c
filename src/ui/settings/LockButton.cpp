/*
 * Draws a padlock pixmap at any size and wraps it in a checkable tool button whose checked state
 * means locked. The constructor builds one icon from open padlocks for the Off state and shut
 * padlocks for the On state, so Qt swaps the picture itself when the button toggles. The toggled
 * signal also rewrites the tooltip through UpdateTip.
 */
#include "LockButton.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace settings {

// Every coordinate is given on a 16-unit grid and multiplied by s; at iSide 32, s is 2 and the
// body becomes a 22 x 15 pixel rectangle starting at (5, 15).
QPixmap CLockButton::Padlock(bool bShut, int iSide) {
    QPixmap pm(iSide, iSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = iSide / 16.0;
    // The shackle: a shut one goes into the body, an open one stands up and aside.
    QPen pen(bShut ? QColor(40, 40, 40) : QColor(120, 120, 120), 1.8 * s);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The open shackle is moved 3 units right and 1 unit up. Its left leg stops at 5 units, above
    // the body's top edge at 7.5, so it reads as lifted out.
    const double dLeft = bShut ? 4.5 * s : 7.5 * s, dTop = bShut ? 1.5 * s : 0.5 * s;
    QPainterPath shackle;
    shackle.moveTo(dLeft, bShut ? 8 * s : 5 * s);
    shackle.lineTo(dLeft, dTop + 3.5 * s);
    shackle.arcTo(dLeft, dTop, 7 * s, 7 * s, 180, -180);
    shackle.lineTo(dLeft + 7 * s, 8 * s);
    p.drawPath(shackle);
    // The body, gold when shut, grey when open, with a keyhole.
    p.setPen(QPen(QColor(60, 50, 20), 1.0 * s));
    p.setBrush(bShut ? QColor(226, 176, 40) : QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(2.5 * s, 7.5 * s, 11 * s, 7.5 * s), 1.5 * s, 1.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 40, 20));
    p.drawEllipse(QPointF(8 * s, 10.5 * s), 1.2 * s, 1.2 * s);
    p.drawRect(QRectF(7.5 * s, 10.5 * s, 1 * s, 2.8 * s));
    return pm;
}

CLockButton::CLockButton(const QString& szWhat, bool bLocked, QWidget* pParent)
    : QToolButton(pParent), m_szWhat(szWhat) {
    QIcon icon;
    // Two sizes let QIcon pick the closer pixmap when the button is shown at a larger scale.
    for (int iSide : {16, 32}) {
        icon.addPixmap(Padlock(false, iSide), QIcon::Normal, QIcon::Off);
        icon.addPixmap(Padlock(true, iSide), QIcon::Normal, QIcon::On);
    }
    setIcon(icon);
    setIconSize(QSize(16, 16));
    setCheckable(true);
    setChecked(bLocked);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName("Lock " + szWhat);
    // setChecked ran before the connection existed, so the first tip has to be set by this direct
    // call.
    UpdateTip(bLocked);
    connect(this, &QToolButton::toggled, this, &CLockButton::UpdateTip);
}

void CLockButton::UpdateTip(bool bLocked) {
    setToolTip(bLocked ? QString("%1 is locked: variations (F8), the wizard (F7) for this effect "
                                 "and multiple images keep it. Click to unlock")
                             .arg(m_szWhat)
                       : QString("Lock %1: variations (F8), the wizard (F7) for this effect and "
                                 "multiple images keep it as it is")
                             .arg(m_szWhat));
}

} // namespace settings
