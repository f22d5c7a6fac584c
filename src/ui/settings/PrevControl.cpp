/*
 * A preview panel for a settings dialog: a framed thumbnail of the effect's result, sliders and a
 * combo for the mix, and optional lock buttons. The dialog calls SetFilSpec to copy the mix,
 * colour selection and seed, Init to build the thumbnail, and then RefreshPreview with the current
 * filter after each change; the panel emits Changed when the user edits its own mix controls.
 * Rendering goes through m_Runner. Each job carries a CCache key holding the settings it started
 * with, and OnRendered turns that key into the cache on success or into m_pFailed on failure, so
 * identical settings are neither rendered twice nor retried. WriteBack copies the edited values
 * into the spec.
 */
#include "PrevControl.h"

#include "LockButton.h"
#include "base/Log.h"
#include "common/QtImage.h"
#include "imaging/DADC.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>
#include <new>

namespace settings {

// Two filters count as the same only when their type, their own state and every field of their
// parameter tables match.
bool SameSettings(const CFilter& a, const CFilter& b) {
    return a.GetType() == b.GetType() && a.Equals(b) &&
           a.Table().Equal(b.Table(), EParamEquality::All);
}

// The square frame the preview is drawn in, centred at its aspect ratio.
class CPreviewFrame : public QWidget {
public:
    // The extra 2 pixels leave a one-pixel border on each side for the black frame drawn in
    // paintEvent.
    explicit CPreviewFrame(QWidget* pParent) : QWidget(pParent) {
        setFixedSize(CPrevControl::PREVIEW_SIDE + 2, CPrevControl::PREVIEW_SIDE + 2);
    }
    // Clearing the text keeps an old message from being drawn over the new picture.
    void SetImage(const QImage& image) {
        m_Image = image;
        m_szText.clear();
        update();
    }
    void SetText(const QString& szText) {
        m_szText = szText;
        update();
    }
    // What a held mouse button shows in place of the preview.
    void SetOriginal(const QImage& image) {
        m_Original = image;
        setToolTip(image.isNull() ? QString()
                                  : QString("Hold a mouse button here to see the original"));
    }
    bool ShowsOriginal() const { return m_bHolding && !m_Original.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QImage& image = ShowsOriginal() ? m_Original : m_Image;
        if (!image.isNull()) {
            // The image is fitted inside the border at its aspect ratio and centred. In a 102 x
            // 102 frame, a 200 x 100 image is drawn at 100 x 50, with a top offset of (102 - 50) /
            // 2 = 26.
            const QSize sz = image.size().scaled(width() - 2, height() - 2, Qt::KeepAspectRatio);
            const QRect rc((width() - sz.width()) / 2, (height() - sz.height()) / 2, sz.width(),
                           sz.height());
            p.drawImage(rc, image);
        }
        if (ShowsOriginal())
            ui::DrawCornerCaption(p, rect().adjusted(1, 1, -1, -1), "Original", Qt::AlignLeft);
        else if (!m_szText.isEmpty())
            p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_szText);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // While a button is held the original shows: the same press-and-hold as
    // in the image windows.
    void mousePressEvent(QMouseEvent*) override {
        m_bHolding = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* pEvent) override {
        // Holding stays on until every button is up, so releasing one of two held buttons keeps
        // the original showing.
        if (pEvent->buttons() != Qt::NoButton) return;
        m_bHolding = false;
        update();
    }

private:
    QImage m_Image;
    QImage m_Original;
    QString m_szText;
    bool m_bHolding = false;
};

// What a picture was made from.
struct CPrevControl::CCache {
    // The image stays empty while the record only serves as the key of a running or failed job.
    QImage image;
    CMixRecord mix;
    CHsvSelection hsv;
    std::unique_ptr<CFilter> pFilter;
    unsigned uSeed = 39;
};

CPrevControl::CPrevControl(QWidget* pParent) : QWidget(pParent) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new CPreviewFrame(this);
    pLayout->addWidget(m_pFrame, 0, Qt::AlignHCenter);
    // Each slider is a 0..100 percent scale with its value label added below it.
    auto makeSlider = [this, pLayout](QLabel*& pLabel) {
        auto* pSlider = new QSlider(Qt::Horizontal, this);
        pSlider->setRange(0, 100);
        pSlider->setTickInterval(100);
        pSlider->setTickPosition(QSlider::TicksBelow);
        pSlider->setSingleStep(2);
        pSlider->setPageStep(20);
        pLabel = new QLabel(this);
        pLayout->addWidget(pSlider);
        pLayout->addWidget(pLabel);
        return pSlider;
    };
    m_pMixSlider = makeSlider(m_pMixLabel);
    m_pSharpSlider = makeSlider(m_pSharpLabel);
    m_pCombo = new QComboBox(this);
    // The combo's index equals the mix geometry number, so it is stored straight into m_Mix.iGeom.
    for (int i = 0; i < MIX_GEOMETRIES; ++i)
        m_pCombo->addItem(QString::fromLatin1(GetMixTypeDesc(i)));
    m_pMixRow = new QHBoxLayout;
    m_pMixRow->addWidget(m_pCombo, 1);
    pLayout->addLayout(m_pMixRow);
    pLayout->addStretch(1);

    connect(m_pMixSlider, &QSlider::valueChanged, this, [this](int v) {
        if (m_Mix.iMargin == v) return;
        m_Mix.iMargin = v;
        UpdateLabels();
        emit Changed();
    });
    connect(m_pSharpSlider, &QSlider::valueChanged, this, [this](int v) {
        if (m_Mix.iSharp == v) return;
        m_Mix.iSharp = v;
        UpdateLabels();
        emit Changed();
    });
    connect(&m_Runner, &ui::CPreviewRunner::Finished, this, &CPrevControl::OnRendered);
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means no item is selected, and that is ignored.
        if (i < 0 || m_Mix.iGeom == i) return;
        m_Mix.iGeom = i;
        GreyUpdate();
        emit Changed();
    });
    UpdateLabels();
}

// The runner is stopped before the frame, cache and keys it reports into are destroyed.
CPrevControl::~CPrevControl() {
    Stop();
}

void CPrevControl::SetFilSpec(CFilSpec* pSpec) {
    if (!pSpec) {
        // A null spec is logged and leaves the current spec, mix, colour selection and seed
        // unchanged.
        ZLog(LOG_ERROR, "Bad filspec pointer in SetFilSpec");
        return;
    }
    m_pSpec = pSpec;
    m_Hsv = pSpec->m_Hsv;
    m_uSeed = pSpec->m_uSeed;
    SetMix(pSpec->m_Mix);
}

void CPrevControl::ShowLocks(CParamLocks* pLocks) {
    // Null locks add no buttons, and a second call does nothing once the mix lock exists.
    if (!pLocks || m_pMixLock) return;
    m_pMixLock = new CLockButton("the mix", pLocks->IsLocked(LOCK_MIX), this);
    connect(m_pMixLock, &QToolButton::toggled, this,
            [pLocks](bool b) { pLocks->SetLocked(LOCK_MIX, b); });
    m_pMixRow->addWidget(m_pMixLock);
    // The colour selection is set in the area selection dialog; here it is
    // shown so that it can be locked.
    auto* pRow = new QHBoxLayout;
    auto* pLabel = new QLabel(ColourSelectionText(m_Hsv), this);
    pLabel->setWordWrap(true);
    pRow->addWidget(pLabel, 1);
    m_pColourLock = new CLockButton("the colour selection", pLocks->IsLocked(LOCK_COLOURS), this);
    connect(m_pColourLock, &QToolButton::toggled, this,
            [pLocks](bool b) { pLocks->SetLocked(LOCK_COLOURS, b); });
    pRow->addWidget(m_pColourLock, 0, Qt::AlignTop);
    auto* pLayout = static_cast<QVBoxLayout*>(layout());
    // The row is inserted before the trailing stretch so it sits directly under the mix row.
    pLayout->insertLayout(pLayout->count() - 1, pRow);
}

bool CPrevControl::ShowsOriginal() const {
    return m_pFrame->ShowsOriginal();
}

QWidget* CPrevControl::Frame() const {
    return m_pFrame;
}

QString ColourSelectionText(const CHsvSelection& hsv) {
    // A neutral selection with no inversion and no smoothing is just brightness. Otherwise parts
    // are appended; for example, hue 30.4, saturation 0.5, value 1 with inversion gives "hue 30,
    // saturation 0.50, value 1.00, inverted".
    if (hsv.IsNeutral() && !hsv.Invert() && hsv.Smooth() == 0)
        return "Colour selection: brightness";
    QString s = hsv.IsNeutral() ? QString("Colour selection: brightness")
                                : QString("Colour selection: hue %1, saturation %2, value %3")
                                      .arg(qRound(hsv.Hue()))
                                      .arg(hsv.Sat(), 0, 'f', 2)
                                      .arg(hsv.Val(), 0, 'f', 2);
    if (hsv.Invert()) s += ", inverted";
    if (hsv.Smooth() != 0) s += QString(", smoothing %1").arg(hsv.Smooth());
    return s;
}

void CPrevControl::SetMix(const CMixRecord& mix) {
    m_Mix = mix;
    // The blockers stop these setters from emitting Changed; m_Mix is already assigned, so the
    // slot guards would skip it anyway.
    const QSignalBlocker b1(m_pMixSlider), b2(m_pSharpSlider), b3(m_pCombo);
    m_pMixSlider->setValue(mix.iMargin);
    m_pSharpSlider->setValue(mix.iSharp);
    // A geometry outside the combo's range shows item 0, while m_Mix keeps the stored value.
    m_pCombo->setCurrentIndex(mix.iGeom >= 0 && mix.iGeom < MIX_GEOMETRIES ? mix.iGeom : 0);
    UpdateLabels();
    GreyUpdate();
}

void CPrevControl::Init(int iPreviewLevel, const CDADC* pOriginal) {
    // Any level other than 1 renders at twice the thumbnail size, which is passed to the runner as
    // factor 2.
    m_bAntiAlias = iPreviewLevel != 1;
    if (pOriginal && pOriginal->IsValid())
        m_pThumb = CDADC::CreateThumbnailCDADC(pOriginal, PREVIEW_SIDE);
    if (m_pThumb) m_pFrame->SetOriginal(ui::ImageFromDadc(*m_pThumb));
    GreyUpdate();
}

void CPrevControl::UpdateLabels() {
    m_pMixLabel->setText(QString("Mix %1%").arg(m_Mix.iMargin));
    m_pSharpLabel->setText(QString("Sharpness %1%").arg(m_Mix.iSharp));
}

void CPrevControl::GreyUpdate() {
    m_pCombo->setEnabled(true);
    const bool bMix = m_Mix.iGeom != 0;
    // Geometry 0 disables both sliders, geometry 1 disables only sharpness, and every other
    // geometry enables both.
    const bool bSharp = m_Mix.iGeom != 0 && m_Mix.iGeom != 1;
    m_pMixSlider->setEnabled(bMix);
    m_pMixLabel->setEnabled(bMix);
    m_pSharpSlider->setEnabled(bSharp);
    m_pSharpLabel->setEnabled(bSharp);
}

void CPrevControl::SetRandomSeed(unsigned uSeed) {
    // The seed can only change after SetFilSpec has supplied a spec.
    if (!m_pSpec) {
        ZLog(LOG_ERROR, "Bad filspec pointer in SetRandomSeed");
        return;
    }
    m_uSeed = uSeed;
    emit Changed();
}

void CPrevControl::WriteBack() {
    if (!m_pSpec) return;
    m_pSpec->m_Mix = m_Mix;
    m_pSpec->m_Hsv = m_Hsv;
    m_pSpec->m_uSeed = m_uSeed;
}

bool CPrevControl::Matches(const CFilter& filter, const CCache& key) const {
    // The null check on the cloned filter comes before it is dereferenced in SameSettings.
    return key.mix == m_Mix && key.hsv == m_Hsv && key.pFilter &&
           SameSettings(*key.pFilter, filter) && key.uSeed == m_uSeed;
}

void CPrevControl::RefreshPreview(const CFilter& filter) {
    // The checks run in order: cached picture, known failure, availability, thumbnail, job in
    // flight, then a new render. A cache hit cancels the runner, because any running job is for
    // other settings.
    if (m_pCache && Matches(filter, *m_pCache)) {
        ShowPicture(m_pCache->image);
        m_Runner.Cancel();
        return;
    }
    if (m_pFailed && Matches(filter, *m_pFailed)) return;
    if (!filter.IsAvailable()) {
        m_pFrame->SetText(QString("%1 is not available in this build").arg(filter.GetName()));
        return;
    }
    if (!m_pThumb) {
        // The error is logged only once per control, but the message is set on every call.
        if (!m_bReportedNoImage) ZLog(LOG_ERROR, "CPrevControl::RefreshPreview with NULL pOrig");
        m_bReportedNoImage = true;
        m_pFrame->SetText("No image");
        return;
    }
    // Already rendering these settings: let it finish.
    if (m_pJobKey && m_Runner.IsLive(m_iJob) && Matches(filter, *m_pJobKey)) return;
    StartRender(filter);
}

void CPrevControl::StartRender(const CFilter& filter) {
    auto pKey = std::make_unique<CCache>();
    pKey->mix = m_Mix;
    pKey->hsv = m_Hsv;
    // Both the key and the spec get their own clones, so later edits to the dialog's filter cannot
    // change what the job renders or how its result is matched.
    pKey->pFilter = filter.Clone();
    pKey->uSeed = m_uSeed;
    CFilSpec spec;
    spec.SetFilterObject(filter.Clone());
    spec.m_Mix = m_Mix;
    spec.m_Hsv = m_Hsv;
    spec.m_uSeed = m_uSeed;
    // Replacing m_iJob and the key makes OnRendered drop results from any earlier job, because
    // their id no longer matches.
    m_iJob = m_Runner.Start(spec, *m_pThumb, m_bAntiAlias ? 2 : 1);
    m_pJobKey = std::move(pKey);
}

void CPrevControl::OnRendered(int iJob, const QImage& image) {
    // Results from superseded jobs, and results arriving after the key has been taken, are
    // ignored.
    if (iJob != m_iJob || !m_pJobKey) return;
    std::unique_ptr<CCache> pKey = std::move(m_pJobKey);
    if (!image.isNull()) {
        pKey->image = image;
        m_pCache = std::move(pKey);
        // A success clears the failure record, so settings that failed earlier are tried again
        // once they come back.
        m_pFailed.reset();
        ShowPicture(image);
    } else {
        // The previous picture stays; these settings are not tried again.
        m_pFailed = std::move(pKey);
        ZLog(LOG_ERROR, "Preview application of filter failed");
    }
}

void CPrevControl::ShowPicture(const QImage& image) {
    // m_Shown keeps the picture currently on display, whether it came from the cache or from a new
    // render.
    m_Shown = image;
    m_pFrame->SetImage(image);
    emit PreviewShown();
}

void CPrevControl::Stop() {
    m_Runner.Stop();
}

} // namespace settings
