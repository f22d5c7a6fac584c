// "Image Quality (Anti Alias)": Normal (level 1) or High (level 2); level 4,
// set elsewhere, is kept while neither button is chosen.
#pragma once

#include <QDialog>

class QRadioButton;

namespace ui {

class CImageQualityDialog : public QDialog {
    Q_OBJECT
public:
    CImageQualityDialog(int iWidth, int iHeight, int iAALevel, QWidget* pParent);
    int Level() const { return m_iLevel; }
    QRadioButton* Normal() const { return m_pNormal; }
    QRadioButton* High() const { return m_pHigh; }
    void accept() override;

private:
    int m_iWidth, m_iHeight;
    int m_iLevel;
    QRadioButton* m_pNormal;
    QRadioButton* m_pHigh;
};

bool RunImageQualityDialog(QWidget* pParent, int iWidth, int iHeight, int& iAALevel);

} // namespace ui
