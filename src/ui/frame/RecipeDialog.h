// "Open recipe": a zarfex-cli render line pasted or typed (the clipboard's
// when it holds one), or a preset file, to be made on the window's original.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace frame {

class CRecipeDialog : public QDialog {
    Q_OBJECT
public:
    explicit CRecipeDialog(QWidget* pParent);
    QString Line() const;
    // The preset file chosen instead of a line; empty for a line.
    const QString& PresetFile() const { return m_szPreset; }
    QPlainTextEdit* Edit() const { return m_pEdit; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ChoosePreset();

    QPlainTextEdit* m_pEdit;
    QString m_szPreset;
};

} // namespace frame
