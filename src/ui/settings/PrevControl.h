// The preview of a settings dialog: the effect drawn on a thumbnail of the
// current image, with the mix controls under it (the "Mix" and "Sharpness"
// sliders and the mix type). Previews render on a worker thread with their
// own render context, so typing and dragging never wait; a newer request
// aborts the one running, and the latest finished picture is shown. A picture
// is reused while the mix, the colour selection, the effect and the seed stay
// the same.
#pragma once

#include "common/PreviewRunner.h"
#include "engine/Pipeline.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class QLabel;
class QSlider;
class CDADC;

namespace settings {

class CPreviewFrame;

class CPrevControl : public QWidget {
    Q_OBJECT
public:
    // The side of the square preview frame, in pixels.
    static constexpr int PREVIEW_SIDE = 240;

    explicit CPrevControl(QWidget* pParent);
    ~CPrevControl() override;

    // Takes the mix settings, the colour selection and the seed of the
    // specification, to be written back there by WriteBack.
    void SetFilSpec(CFilSpec* pSpec);
    // Level 1 renders at the thumbnail's size, 2 at twice that size. The
    // preview is drawn on a thumbnail of pOriginal (none: "No image").
    void Init(int iPreviewLevel, const CDADC* pOriginal);
    // Shows the preview of the effect: the cached picture when nothing that
    // makes it changed, else a render is started (or kept running when it is
    // already rendering these settings).
    void RefreshPreview(const CFilter& filter);
    // The mix sliders follow the mix type.
    void GreyUpdate();
    void SetRandomSeed(unsigned uSeed);
    unsigned Seed() const { return m_uSeed; }
    // Mix settings, colour selection and seed into the specification.
    void WriteBack();
    // Locks beside the mix settings and the colour selection, editing pLocks.
    void ShowLocks(CParamLocks* pLocks);
    // A mouse button held on the preview shows the original's thumbnail.
    bool ShowsOriginal() const;
    QWidget* Frame() const;
    QToolButton* MixLock() const { return m_pMixLock; }
    QToolButton* ColourLock() const { return m_pColourLock; }
    // Aborts and joins every render (the dialog closes).
    void Stop();

    const CMixRecord& Mix() const { return m_Mix; }
    void SetMix(const CMixRecord& mix);
    // For tests and the dialog: renders started so far, and whether one is running.
    int RendersStarted() const { return m_Runner.RendersStarted(); }
    bool IsRendering() const { return m_Runner.IsRendering(); }
    bool HasPicture() const { return !m_Shown.isNull(); }
    const QImage& Picture() const { return m_Shown; }
    QSlider* MixSlider() const { return m_pMixSlider; }
    QSlider* SharpSlider() const { return m_pSharpSlider; }
    QComboBox* MixCombo() const { return m_pCombo; }

signals:
    // The mix settings or the seed changed: the dialog refreshes the preview.
    void Changed();
    // A finished render (or the cache) was put on screen.
    void PreviewShown();

private:
    struct CCache;

    void StartRender(const CFilter& filter);
    void OnRendered(int iJob, const QImage& image);
    void ShowPicture(const QImage& image);
    void UpdateLabels();
    bool Matches(const CFilter& filter, const CCache& key) const;

    CFilSpec* m_pSpec = nullptr;
    CMixRecord m_Mix;
    CHsvSelection m_Hsv;
    unsigned m_uSeed = 33;
    bool m_bAntiAlias = false;
    bool m_bReportedNoImage = false;

    std::unique_ptr<CDADC> m_pThumb;
    std::unique_ptr<CCache> m_pCache;  // the picture on screen and what made it
    std::unique_ptr<CCache> m_pFailed; // settings whose render failed: not tried again
    std::unique_ptr<CCache> m_pJobKey; // what the newest render asked for makes
    int m_iJob = 0;
    ui::CPreviewRunner m_Runner;
    QImage m_Shown;

    CPreviewFrame* m_pFrame;
    QSlider* m_pMixSlider;
    QLabel* m_pMixLabel;
    QSlider* m_pSharpSlider;
    QLabel* m_pSharpLabel;
    QComboBox* m_pCombo;
    QHBoxLayout* m_pMixRow;
    QToolButton* m_pMixLock = nullptr;
    QToolButton* m_pColourLock = nullptr;
};

// The colour selection in words, as the settings dialogs show it.
QString ColourSelectionText(const CHsvSelection& hsv);

// True when both effects have the same type and every parameter row holds the
// same value, including the rows their Equals passes over (those change the
// picture too).
bool SameSettings(const CFilter& a, const CFilter& b);

} // namespace settings
