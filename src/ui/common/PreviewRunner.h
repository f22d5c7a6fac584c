// The background render behind a dialog's preview. Each render works on its
// own copy of the specification and of the source image with its own render
// context, so the dialog goes on editing while it runs. A newer request asks
// the running render to stop and starts once that one has ended: the
// user-interface thread never waits for an effect, and only the newest
// request's picture is delivered, on the user-interface thread.
#pragma once

#include <QImage>
#include <QObject>

#include <memory>

class CDADC;
class CFilSpec;

namespace ui {

class CPreviewRunner : public QObject {
    Q_OBJECT
public:
    explicit CPreviewRunner(QObject* pParent = nullptr);
    // Stops the render and waits for its thread.
    ~CPreviewRunner() override;

    // Renders spec on source at anti-alias level iAA; both are copied here.
    // Returns the job's number (1, 2, ...). A request that has not started yet
    // is replaced.
    int Start(const CFilSpec& spec, const CDADC& source, int iAA);
    // The running render is asked to stop and a waiting one dropped: neither
    // delivers anything. Does not wait.
    void Cancel();
    // Cancel, then waits for the worker thread to end.
    void Stop();

    // A worker thread is running (perhaps one already asked to stop).
    bool IsRendering() const;
    // Job iJob is still to deliver: it waits, or runs without being stopped.
    bool IsLive(int iJob) const;
    // Worker threads started so far (replaced requests never start one).
    int RendersStarted() const { return m_nStarted; }

signals:
    // The newest job ended without being stopped: its picture, or a null
    // image when the effect failed or ran out of memory.
    void Finished(int iJob, const QImage& image);

private:
    struct CJob;

    void Launch(std::unique_ptr<CJob> pJob);
    void OnThreadEnded(int iJob, const QImage& image);

    std::unique_ptr<CJob> m_pRunning; // has a thread
    std::unique_ptr<CJob> m_pWaiting; // starts when the running one has ended
    int m_iLastJob = 0;
    int m_nStarted = 0;
};

} // namespace ui
