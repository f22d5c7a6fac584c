// "Image Properties": what the document says about the image on show; the
// dialog only displays it.
#pragma once

#include "doc/UiPort.h"

#include <QDialog>

class QLabel;

namespace ui {

class CImagePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    CImagePropertiesDialog(const CImageProperties& props, QWidget* pParent);
    // The six texts in the order effect, memory, size, document, saved as, position.
    QString Text(int i) const;

private:
    QLabel* m_apTexts[6];
};

void ShowImageProperties(QWidget* pParent, const CImageProperties& props);

} // namespace ui
