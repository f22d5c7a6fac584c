/*
 * Asks for a recipe line or a preset file, then closes with accept so the caller can read which of
 * the two it got. The constructor builds a label, a plain-text box and Ok, Cancel and preset
 * buttons, and fills the box from the clipboard when the clipboard looks like a recipe. An event
 * filter on the box turns Enter into accept. The preset button runs a file chooser and accepts
 * only when a file was picked. After accept, a non-empty PresetFile() means a preset was chosen;
 * otherwise Line() holds the trimmed text.
 */
#include "RecipeDialog.h"

#include "common/DialogFrame.h"
#include "engine/Pipeline.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace frame {

CRecipeDialog::CRecipeDialog(QWidget* pParent) : QDialog(pParent, ui::DialogFlags()) {
    setWindowTitle("Open recipe");
    auto* pLayout = new QVBoxLayout(this);
    auto* pText = new QLabel("Paste a recipe: the zarfex-cli render line that Copy recipe puts "
                             "on the clipboard, or one written by hand. It is made on this "
                             "window's original as a new picture of the sequence, with the "
                             "recipe's anti-alias level.",
                             this);
    pText->setWordWrap(true);
    pLayout->addWidget(pText);
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setPlaceholderText("zarfex-cli render IN OUT --effect NAME --seed S --aa L ...");
    m_pEdit->setMinimumSize(520, 110);
    // A recipe on the clipboard is most likely what the user came for.
    const QString szClip = QApplication::clipboard()->text().trimmed();
    // The clipboard text is taken only if it carries an effect or preset switch in its long or
    // short form, so any other clipboard contents leave the box empty with its placeholder.
    if (szClip.contains("--effect") || szClip.contains("--preset") || szClip.contains(" -e ") ||
        szClip.contains(" -p "))
        m_pEdit->setPlainText(szClip);
    // The recipe is one line: Enter confirms, as in a one-line box.
    m_pEdit->installEventFilter(this);
    pLayout->addWidget(m_pEdit);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* pPreset = pButtons->addButton("Preset file...", QDialogButtonBox::ActionRole);
    pPreset->setToolTip("Make a preset (.zrf) file's picture instead");
    connect(pPreset, &QPushButton::clicked, this, &CRecipeDialog::ChoosePreset);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

bool CRecipeDialog::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_pEdit && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Shift with Enter is not caught and reaches the box, which inserts a line break; plain
        // Return or keypad Enter closes the dialog as Ok does.
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) &&
            !(pKey->modifiers() & Qt::ShiftModifier)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

QString CRecipeDialog::Line() const {
    return m_pEdit->toPlainText().trimmed();
}

void CRecipeDialog::ChoosePreset() {
    const QString szFolder = QFileInfo(QString::fromStdString(DefaultPresetFile())).path();
    const QString szFile = QFileDialog::getOpenFileName(
        this, "Open preset", szFolder, "Presets (*.zrf *.Zrf *.ZRF);;All files (*)");
    // Cancelling the file chooser leaves the dialog open and m_szPreset unchanged.
    if (szFile.isEmpty()) return;
    m_szPreset = szFile;
    accept();
}

} // namespace frame
