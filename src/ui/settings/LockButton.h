// The small padlock beside a setting: open while the setting is free, shut
// once it is locked, so variations and the wizard keep it as it is.
#pragma once

#include <QToolButton>

namespace settings {

class CLockButton : public QToolButton {
    Q_OBJECT
public:
    // szWhat names the setting in the tip ("Mix", "Dir 0").
    CLockButton(const QString& szWhat, bool bLocked, QWidget* pParent);
    // The padlock, shut or open, drawn at the given side in pixels.
    static QPixmap Padlock(bool bShut, int iSide);

private:
    void UpdateTip(bool bLocked);
    QString m_szWhat;
};

} // namespace settings
