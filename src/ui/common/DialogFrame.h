#pragma once

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace ui {

// A dialog's frame: a title and a close button. Minimising or maximising a
// window that holds up its main window only hides it or stretches its form.
inline Qt::WindowFlags DialogFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// Makes a small dialog wide enough for its whole title: window managers cut a
// title to the window's width. The frame's font is not ours to know, so the
// text gets a bold font's room plus space for the icon and up to three buttons.
inline void FitTitle(QWidget& dlg) {
    const QFontMetrics fm(dlg.font());
    const int iWidth = fm.horizontalAdvance(dlg.windowTitle()) * 13 / 10 + fm.height() * 8;
    dlg.setMinimumWidth(std::max(dlg.minimumWidth(), iWidth));
}

// A dialog whose form has nothing to gain from more room keeps its size
// (window managers then offer no maximise either); it still follows its
// contents when they change.
inline void KeepDialogSize(QWidget& dlg) {
    QLayout* pLayout = dlg.layout();
    if (!pLayout) return;
    // A fixed size follows the layout alone: a least width set before goes
    // into the column as a strut.
    auto* pColumn = qobject_cast<QBoxLayout*>(pLayout);
    if (pColumn && pColumn->direction() == QBoxLayout::TopToBottom && dlg.minimumWidth() > 0) {
        const QMargins m = pColumn->contentsMargins();
        pColumn->addStrut(dlg.minimumWidth() - m.left() - m.right());
    }
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace ui
