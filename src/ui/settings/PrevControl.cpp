#include "PrevControl.h"

#include "common/PreviewRender.h"

#include "base/Log.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>
#include <new>

namespace settings {

namespace {

PFNCurrentImage g_pfnCurrentImage;

bool SameRows(const CParamTable& a, const CParamTable& b) {
    const auto& ra = a.Rows();
    const auto& rb = b.Rows();
    if (ra.size() != rb.size()) return false;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        const CParamRow &x = ra[i], &y = rb[i];
        if (x.eKind != y.eKind) return false;
        switch (x.eKind) {
        case EParamKind::Real:
            if (*static_cast<const double*>(x.pValue) != *static_cast<const double*>(y.pValue))
                return false;
            break;
        case EParamKind::Int:
        case EParamKind::Enum:
            if (*static_cast<const int*>(x.pValue) != *static_cast<const int*>(y.pValue))
                return false;
            break;
        case EParamKind::UInt:
        case EParamKind::Colour:
            if (*static_cast<const unsigned*>(x.pValue) != *static_cast<const unsigned*>(y.pValue))
                return false;
            break;
        case EParamKind::Bool:
            if (*static_cast<const bool*>(x.pValue) != *static_cast<const bool*>(y.pValue))
                return false;
            break;
        case EParamKind::ColourList:
            if (x.nCount != y.nCount ||
                std::memcmp(x.pValue, y.pValue, sizeof(COLORREF) * std::size_t(x.nCount)) != 0)
                return false;
            break;
        case EParamKind::Text:
            if (std::strncmp(static_cast<const char*>(x.pValue), static_cast<const char*>(y.pValue),
                             std::size_t(x.nCount)) != 0)
                return false;
            break;
        }
    }
    return true;
}

} // namespace

void SetPreviewImageSource(PFNCurrentImage pfn) {
    g_pfnCurrentImage = std::move(pfn);
}

bool SameSettings(const CFilter& a, const CFilter& b) {
    return a.GetType() == b.GetType() && a.Equals(b) && SameRows(a.Table(), b.Table());
}

// The square frame the preview is drawn in, centred at its aspect ratio.
class CPreviewFrame : public QWidget {
public:
    explicit CPreviewFrame(QWidget* pParent) : QWidget(pParent) {
        setFixedSize(CPrevControl::PREVIEW_SIDE + 2, CPrevControl::PREVIEW_SIDE + 2);
    }
    void SetImage(const QImage& image) {
        m_Image = image;
        m_szText.clear();
        update();
    }
    void SetText(const QString& szText) {
        m_szText = szText;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (!m_Image.isNull()) {
            const QSize sz = m_Image.size().scaled(width() - 2, height() - 2, Qt::KeepAspectRatio);
            const QRect rc((width() - sz.width()) / 2, (height() - sz.height()) / 2, sz.width(),
                           sz.height());
            p.drawImage(rc, m_Image);
        }
        if (!m_szText.isEmpty())
            p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_szText);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QImage m_Image;
    QString m_szText;
};

// What a picture was made from.
struct CPrevControl::CCache {
    QImage image;
    CMixRecord mix;
    CHsvSelection hsv;
    std::unique_ptr<CFilter> pFilter;
    unsigned uSeed = 39;
};

// One render: its own specification, surfaces and context; the thread posts
// the outcome back to the control and ends.
struct CPrevControl::CJob {
    int iId = 0;
    CCache key;
    CFilSpec spec;
    std::unique_ptr<CDADC> pIn;
    int iAA = 1;
    CRenderContext context;
    std::thread thread;
};

CPrevControl::CPrevControl(QWidget* pParent) : QWidget(pParent) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new CPreviewFrame(this);
    pLayout->addWidget(m_pFrame, 0, Qt::AlignHCenter);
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
    for (int i = 0; i < MIX_GEOMETRIES; ++i)
        m_pCombo->addItem(QString::fromLatin1(GetMixTypeDesc(i)));
    pLayout->addWidget(m_pCombo);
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
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 || m_Mix.iGeom == i) return;
        m_Mix.iGeom = i;
        GreyUpdate();
        emit Changed();
    });
    UpdateLabels();
}

CPrevControl::~CPrevControl() {
    Stop();
}

void CPrevControl::SetFilSpec(CFilSpec* pSpec) {
    if (!pSpec) {
        ZLog(LOG_ERROR, "Bad filspec pointer in SetFilSpec");
        return;
    }
    m_pSpec = pSpec;
    m_Hsv = pSpec->m_Hsv;
    m_uSeed = pSpec->m_uSeed;
    SetMix(pSpec->m_Mix);
}

void CPrevControl::SetMix(const CMixRecord& mix) {
    m_Mix = mix;
    const QSignalBlocker b1(m_pMixSlider), b2(m_pSharpSlider), b3(m_pCombo);
    m_pMixSlider->setValue(mix.iMargin);
    m_pSharpSlider->setValue(mix.iSharp);
    m_pCombo->setCurrentIndex(mix.iGeom >= 0 && mix.iGeom < MIX_GEOMETRIES ? mix.iGeom : 0);
    UpdateLabels();
    GreyUpdate();
}

void CPrevControl::Init(int iPreviewLevel) {
    m_bAntiAlias = iPreviewLevel != 1;
    const CDADC* pOrig = g_pfnCurrentImage ? g_pfnCurrentImage() : nullptr;
    if (pOrig && pOrig->IsValid()) m_pThumb = CDADC::CreateThumbnailCDADC(pOrig, PREVIEW_SIDE);
    GreyUpdate();
}

void CPrevControl::UpdateLabels() {
    m_pMixLabel->setText(QString("Mix %1%").arg(m_Mix.iMargin));
    m_pSharpLabel->setText(QString("Sharpness %1%").arg(m_Mix.iSharp));
}

void CPrevControl::GreyUpdate() {
    m_pCombo->setEnabled(true);
    const bool bMix = m_Mix.iGeom != 0;
    const bool bSharp = m_Mix.iGeom != 0 && m_Mix.iGeom != 1;
    m_pMixSlider->setEnabled(bMix);
    m_pMixLabel->setEnabled(bMix);
    m_pSharpSlider->setEnabled(bSharp);
    m_pSharpLabel->setEnabled(bSharp);
}

void CPrevControl::SetRandomSeed(unsigned uSeed) {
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
    return key.mix == m_Mix && key.hsv == m_Hsv && key.pFilter &&
           SameSettings(*key.pFilter, filter) && key.uSeed == m_uSeed;
}

void CPrevControl::RefreshPreview(const CFilter& filter) {
    if (m_pCache && Matches(filter, *m_pCache)) {
        ShowPicture(m_pCache->image);
        m_pPending.reset();
        if (m_pJob) m_pJob->context.RequestAbort();
        return;
    }
    if (m_pFailed && Matches(filter, *m_pFailed)) return;
    if (!filter.IsAvailable()) {
        m_pFrame->SetText(QString("%1 is not available in this build").arg(filter.GetName()));
        return;
    }
    if (!m_pThumb) {
        if (!m_bReportedNoImage) ZLog(LOG_ERROR, "CPrevControl::RefreshPreview with NULL pOrig");
        m_bReportedNoImage = true;
        m_pFrame->SetText("No image");
        return;
    }
    if (m_pJob) {
        // Already rendering these settings: let it finish. Otherwise stop it
        // and render the newest settings once it has ended.
        if (Matches(filter, m_pJob->key)) {
            m_pPending.reset();
            return;
        }
        m_pJob->context.RequestAbort();
        m_pPending = filter.Clone();
        return;
    }
    StartRender(filter);
}

void CPrevControl::StartRender(const CFilter& filter) {
    auto pJob = std::make_unique<CJob>();
    pJob->iId = ++m_iNextJob;
    pJob->key.mix = m_Mix;
    pJob->key.hsv = m_Hsv;
    pJob->key.pFilter = filter.Clone();
    pJob->key.uSeed = m_uSeed;
    pJob->spec.SetFilterObject(filter.Clone());
    pJob->spec.m_Mix = m_Mix;
    pJob->spec.m_Hsv = m_Hsv;
    pJob->spec.m_uSeed = m_uSeed;
    pJob->pIn = std::make_unique<CDADC>(*m_pThumb);
    pJob->iAA = m_bAntiAlias ? 2 : 1;
    ++m_nRendersStarted;
    CJob* p = pJob.get();
    m_pJob = std::move(pJob);
    p->thread = std::thread([this, p] {
        bool bApplied = false;
        const QImage image = ui::RenderPreview(p->spec, *p->pIn, p->iAA, p->context, bApplied);
        const bool bAborted = p->context.AbortRequested();
        p->context.SetDone();
        const int iId = p->iId;
        QMetaObject::invokeMethod(
            this,
            [this, iId, image, bApplied, bAborted] { OnJobDone(iId, image, bApplied, bAborted); },
            Qt::QueuedConnection);
    });
}

void CPrevControl::OnJobDone(int iJob, QImage image, bool bApplied, bool bAborted) {
    if (!m_pJob || m_pJob->iId != iJob) return;
    std::unique_ptr<CJob> pJob = std::move(m_pJob);
    pJob->thread.join();
    if (!bAborted) {
        if (bApplied && !image.isNull()) {
            auto pCache = std::make_unique<CCache>();
            pCache->image = image;
            pCache->mix = pJob->key.mix;
            pCache->hsv = pJob->key.hsv;
            pCache->pFilter = std::move(pJob->key.pFilter);
            pCache->uSeed = pJob->key.uSeed;
            m_pCache = std::move(pCache);
            m_pFailed.reset();
            ShowPicture(image);
        } else {
            // The previous picture stays; these settings are not tried again.
            m_pFailed = std::make_unique<CCache>(std::move(pJob->key));
            ZLog(LOG_ERROR, "Preview application of filter failed");
        }
    }
    if (m_pPending) {
        std::unique_ptr<CFilter> pNext = std::move(m_pPending);
        RefreshPreview(*pNext);
    }
}

void CPrevControl::ShowPicture(const QImage& image) {
    m_Shown = image;
    m_pFrame->SetImage(image);
    emit PreviewShown();
}

void CPrevControl::Stop() {
    m_pPending.reset();
    if (!m_pJob) return;
    m_pJob->context.RequestAbort();
    if (m_pJob->thread.joinable()) m_pJob->thread.join();
    m_pJob.reset();
}

} // namespace settings
