// "Resize Image": a new pixel size by width, height or percentage, the two
// sides locked together or not, with the memory the new image will take.
#pragma once

#include "doc/UiPort.h"

#include <QDialog>

#include <string>

class CDblSldrPair;
class CIntSldrPair;
class QCheckBox;
class QLabel;
class QWidget;

namespace ui {

// "Requires %6.1f MegaBytes" from one megabyte up, else "Requires %6.1f KiloBytes".
std::string ResizeMemoryText(int iWidth, int iHeight);

class CResizeDialog : public QDialog {
    Q_OBJECT
public:
    CResizeDialog(const CResizeRequest& req, QWidget* pParent);
    // The size, percentage and lock chosen.
    CResizeRequest Answer() const;

    CIntSldrPair* WidthPair() const { return m_pWidth; }
    CIntSldrPair* HeightPair() const { return m_pHeight; }
    CDblSldrPair* PercentPair() const { return m_pPercent; }
    QCheckBox* Lock() const { return m_pLock; }
    QString MemoryText() const;

    void accept() override;

private:
    void OnWidth();
    void OnHeight();
    void OnPercent();
    void OnLock();
    void UpdateMemory();

    CResizeRequest m_Req;
    int m_iOrigWidth = 100;
    int m_iOrigHeight = 100;
    bool m_bSyncing = false;
    CIntSldrPair* m_pWidth;
    CIntSldrPair* m_pHeight;
    CDblSldrPair* m_pPercent;
    QWidget* m_pPercentSlider;
    QWidget* m_pPercentEdit;
    QCheckBox* m_pLock;
    QLabel* m_pMemory;
};

bool RunResizeDialog(QWidget* pParent, CResizeRequest& req);

} // namespace ui
