// The choose-effect dialog: the original on the left, every effect in the
// middle and, on the right, the selected effect's example on a thumbnail of the
// original. Each effect has five ready-made examples (random parameters and
// mix for this image), made afresh every time the dialog opens; the current
// effect's first example is exactly the specification the caller passed in.
// Previews render on a worker thread, so browsing never waits for an effect.
#pragma once

#include "common/PreviewRunner.h"
#include "engine/Pipeline.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>
#include <vector>

class CDADC;
class QLabel;
class QListWidget;
class QPushButton;

namespace ui {

constexpr int EXAMPLES_PER_EFFECT = 5;

class CPicturePane;

// The preview pane: one example at a time, rendered at anti-alias level 2 on
// the thumbnail by a worker thread. Finished pictures are kept for the
// examples seen last, so stepping back shows them at once.
class CExamplePreview : public QWidget {
    Q_OBJECT
public:
    CExamplePreview(QWidget* pParent, const QSize& size);
    ~CExamplePreview() override;

    // The image every example is drawn on (the thumbnail of the original).
    void SetThumbnail(std::unique_ptr<CDADC> pThumb);
    // Shows example iKey (row * 5 + index) made from spec.
    void ShowExample(int iKey, const CFilSpec& spec);
    // Shows a text in place of a picture.
    void ShowText(const QString& szText);
    // Aborts and joins the render running, if any.
    void Stop();

    bool HasPicture() const { return !m_Shown.isNull(); }
    const QImage& Picture() const { return m_Shown; }
    int ShownKey() const { return m_iShownKey; }
    int RendersStarted() const { return m_Runner.RendersStarted(); }
    bool IsRendering() const { return m_Runner.IsRendering(); }

signals:
    void PreviewShown(int iKey);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void OnRendered(int iJob, const QImage& image);
    const QImage* Cached(int iKey) const;

    std::unique_ptr<CDADC> m_pThumb;
    CPreviewRunner m_Runner;
    // The newest render asked for and the example it makes.
    int m_iJob = 0;
    int m_iJobKey = -1;
    // The example the pane is asked to show, and the one it shows.
    int m_iWantedKey = -1;
    int m_iShownKey = -1;
    QImage m_Shown;
    QString m_szText;
    QString m_szStatus;
    std::deque<std::pair<int, QImage>> m_Cache;
    std::vector<int> m_vFailed;
};

class CChFilPIDlg : public QDialog {
    Q_OBJECT
public:
    // Works on a copy of spec; pOriginal is the image the examples are made
    // for (none: examples for a 1000 x 750 image and no previews).
    CChFilPIDlg(const CFilSpec& spec, const CDADC* pOriginal, QWidget* pParent = nullptr);
    ~CChFilPIDlg() override;

    // The specification the caller gets back on accept.
    const CFilSpec& Working() const { return m_Working; }
    const CFilSpec& Example(int iRow, int iExample) const;
    int CurrentRow() const { return m_iCurrFilter; }
    int ExampleIndex() const { return m_iExample; }
    // Whether the effect of a row can be chosen (it is built).
    static bool IsRowAvailable(int iRow);

    QListWidget* List() const { return m_pList; }
    QPushButton* PrevButton() const { return m_pPrev; }
    QPushButton* NextButton() const { return m_pNext; }
    QPushButton* FineTuneButton() const { return m_pFineTune; }
    QPushButton* ApplyButton() const { return m_pApply; }
    CExamplePreview* Preview() const { return m_pPreview; }

    // The list's selection changed to a row: its first example.
    void SelectRow(int iRow);
    void NextExample();
    void PrevExample();
    // Opens the effect's settings on the working specification; accepted
    // settings close this dialog with OK.
    void FineTune();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void BuildExamples(const CFilSpec& incoming);
    void FillList();
    void UpdateButtons();
    void ShowWorking();

    const CDADC* m_pOrigDADC;
    CFilSpec m_Working;
    int m_iCurrFilter = 0;
    int m_iExample = 0;
    std::vector<std::array<CFilSpec, EXAMPLES_PER_EFFECT>> m_Examples;
    bool m_bFineTuning = false;

    CPicturePane* m_pOriginal = nullptr;
    QListWidget* m_pList = nullptr;
    CExamplePreview* m_pPreview = nullptr;
    QPushButton* m_pPrev = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pFineTune = nullptr;
    QPushButton* m_pApply = nullptr;
    QLabel* m_pNote = nullptr;
};

// Runs the dialog modally: true when the user accepted, spec then holds the
// chosen specification (seed included); Cancel leaves spec unchanged.
bool RunChooseEffectDialog(QWidget* pParent, CFilSpec& spec, const CDADC* pOriginal);

} // namespace ui
