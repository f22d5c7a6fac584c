#include "PreviewRunner.h"

#include "PreviewRender.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <thread>

namespace ui {

struct CPreviewRunner::CJob {
    int iId = 0;
    CFilSpec spec;
    CDADC in;
    int iAA = 1;
    CRenderContext context;
    std::thread thread;

    CJob(int id, const CFilSpec& s, const CDADC& source, int aa)
        : iId(id), spec(s), in(source), iAA(aa) {}
};

CPreviewRunner::CPreviewRunner(QObject* pParent) : QObject(pParent) {}

CPreviewRunner::~CPreviewRunner() {
    // Joined before QObject's destructor drops the thread's queued report.
    Stop();
}

int CPreviewRunner::Start(const CFilSpec& spec, const CDADC& source, int iAA) {
    auto pJob = std::make_unique<CJob>(++m_iLastJob, spec, source, iAA);
    const int iId = pJob->iId;
    if (m_pRunning) {
        // Its thread ends soon; joining here would make the user wait for it.
        m_pRunning->context.RequestAbort();
        m_pWaiting = std::move(pJob);
    } else {
        Launch(std::move(pJob));
    }
    return iId;
}

void CPreviewRunner::Launch(std::unique_ptr<CJob> pJob) {
    CJob* p = pJob.get();
    m_pRunning = std::move(pJob);
    ++m_nStarted;
    p->thread = std::thread([this, p] {
        bool bApplied = false;
        QImage image = RenderPreview(p->spec, p->in, p->iAA, p->context, bApplied);
        if (!bApplied) image = QImage();
        p->context.SetDone();
        const int iId = p->iId;
        QMetaObject::invokeMethod(
            this, [this, iId, image] { OnThreadEnded(iId, image); }, Qt::QueuedConnection);
    });
}

void CPreviewRunner::OnThreadEnded(int iJob, const QImage& image) {
    // A report from a thread that Stop has already joined.
    if (!m_pRunning || m_pRunning->iId != iJob) return;
    std::unique_ptr<CJob> pDone = std::move(m_pRunning);
    pDone->thread.join();
    // Asked on this thread, so a stop that came after the render finished
    // still keeps its picture from being shown.
    const bool bDeliver = !pDone->context.AbortRequested();
    if (m_pWaiting) Launch(std::move(m_pWaiting));
    if (bDeliver) emit Finished(iJob, image);
}

void CPreviewRunner::Cancel() {
    m_pWaiting.reset();
    if (m_pRunning) m_pRunning->context.RequestAbort();
}

void CPreviewRunner::Stop() {
    Cancel();
    if (!m_pRunning) return;
    if (m_pRunning->thread.joinable()) m_pRunning->thread.join();
    m_pRunning.reset();
}

bool CPreviewRunner::IsRendering() const {
    return m_pRunning != nullptr;
}

bool CPreviewRunner::IsLive(int iJob) const {
    if (m_pWaiting) return m_pWaiting->iId == iJob;
    return m_pRunning && m_pRunning->iId == iJob && !m_pRunning->context.AbortRequested();
}

} // namespace ui
