// "Vector Output Options": the border around vector output, in percent.
#pragma once

#include <QDialog>

class CDblSldrPair;

namespace ui {

class CVectorOptionsDialog : public QDialog {
    Q_OBJECT
public:
    CVectorOptionsDialog(double dBorderPercent, QWidget* pParent);
    double BorderPercent() const { return m_dPercent; }
    CDblSldrPair* Pair() const { return m_pPair; }

private:
    double m_dPercent;
    CDblSldrPair* m_pPair;
};

bool RunVectorOptionsDialog(QWidget* pParent, double& dBorderPercent);

} // namespace ui
