// "Image Properties": what the document says about the image on show; the
// dialog only displays it.
#pragma once

#include "doc/UiPort.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {

class CImagePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    CImagePropertiesDialog(const CImageProperties& props, QWidget* pParent);
    // The six texts in the order effect, memory, size, document, saved as, position.
    QString Text(int i) const;
    // "Copy Recipe", for a generated picture; null for the original.
    QPushButton* RecipeButton() const { return m_pRecipeButton; }

private:
    QLabel* m_apTexts[6];
    QPushButton* m_pRecipeButton = nullptr;
};

void ShowImageProperties(QWidget* pParent, const CImageProperties& props);

} // namespace ui
