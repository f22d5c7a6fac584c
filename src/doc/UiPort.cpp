/*
 * Holds the one user-interface port in force and the headless port that stands in when none is
 * set. UiPort() reads the installed pointer and falls back to a process-wide headless instance;
 * SetUiPort also makes the new port the message sink. The headless port forwards boxes to whatever
 * sink is in force, answers every dialog as Cancel after a trace line in the log, keeps the
 * clipboard as one DIB in memory and reports a frame larger than any image.
 */
#include "UiPort.h"

#include "base/Log.h"
#include "engine/Filter.h"
#include "imaging/DADC.h"

#include <atomic>

namespace {

// Created on first use and kept until the program exits, so the reference UiPort returns as a
// fallback stays valid.
CHeadlessUiPort& HeadlessPort() {
    static CHeadlessUiPort port;
    return port;
}

// Atomic, so a read on another thread sees either the old or the new port, never a torn pointer;
// nullptr means the headless port.
std::atomic<IUiPort*> g_pPort{nullptr};

} // namespace

void SetUiPort(IUiPort* pPort) {
    g_pPort = pPort;
    // The headless port forwards to whatever sink is in force, so it must not
    // become that sink itself.
    SetMessageSink(pPort);
}

IUiPort& UiPort() {
    IUiPort* p = g_pPort;
    return p ? *p : HeadlessPort();
}

void CHeadlessUiPort::NoDialog(const char* pszDialog) {
    // Logged at trace level only, so a missing dialog raises no box of its own.
    ZLog(LOG_TRACE, "No \"%s\" dialog in this front end: answered as Cancel\n", pszDialog);
}

int CHeadlessUiPort::ShowBox(const CBoxRequest& box) {
    IMessageSink& sink = GetMessageSink();
    // Installed as the sink itself: fall back to the plain default answers.
    if (&sink == this) return box.eButtons == EBoxButtons::Ok ? IDOK : IDCANCEL;
    return sink.ShowBox(box);
}

bool CHeadlessUiPort::OpenFileDialog(const CFileDialogRequest& req, CFileDialogAnswer&) {
    NoDialog(req.szTitle.c_str());
    return false;
}

bool CHeadlessUiPort::SaveFileDialog(const CFileDialogRequest& req, CFileDialogAnswer&) {
    NoDialog(req.szTitle.c_str());
    return false;
}

bool CHeadlessUiPort::ChooseEffect(CFilSpec&, const CDADC*) {
    NoDialog("Choose Effect");
    return false;
}

bool CHeadlessUiPort::EffectSettings(CFilSpec&, CFilter& working, const CDADC*) {
    // The effect's own dialog caption names the missing dialog in the log line.
    NoDialog(working.Info().pszDialogCaption);
    return false;
}

bool CHeadlessUiPort::ChooseColour(COLORREF&) {
    NoDialog("Color");
    return false;
}

bool CHeadlessUiPort::SequenceOverview(const CZarfFilterDoc&, int&) {
    NoDialog("Sequence Overview");
    return false;
}

bool CHeadlessUiPort::MultipleImages(CMultipleImagesRequest&) {
    NoDialog("Multiple Image Settings (F12)");
    return false;
}

bool CHeadlessUiPort::ImageQuality(int, int, int&) {
    NoDialog("Image Quality");
    return false;
}

bool CHeadlessUiPort::VectorOptions(double&) {
    NoDialog("Vector Output Options");
    return false;
}

bool CHeadlessUiPort::AreaSelection(const CDADC&, int, CHsvSelection&) {
    NoDialog("Advanced area selection");
    return false;
}

void CHeadlessUiPort::ImageProperties(const CImageProperties& props) {
    ZLog(LOG_TRACE, "Image properties: %s, %s, %s, %s, %s, %s\n", props.szDocName.c_str(),
         props.szEffect.c_str(), props.szSize.c_str(), props.szMemory.c_str(),
         props.szPosition.c_str(), props.szSavedAs.c_str());
}

// Guidance is dropped without a log line, unlike the dialogs.
void CHeadlessUiPort::Guidance(int, const char*) {}

// Help requests leave only a trace line.
void CHeadlessUiPort::ShowHelp(const char* pszTopic) {
    ZLog(LOG_TRACE, "No help for %s in this front end\n", pszTopic);
}

std::unique_ptr<CDADC> CHeadlessUiPort::OpenImageWizard(std::unique_ptr<CDADC>) {
    NoDialog("Open image wizard");
    return nullptr;
}

bool CHeadlessUiPort::ResizeImageDialog(CResizeRequest&) {
    NoDialog("Resize Image");
    return false;
}

bool CHeadlessUiPort::BorderDialog(double&, COLORREF&) {
    NoDialog("Border Size and Color");
    return false;
}

bool CHeadlessUiPort::ClipboardPut(const CDibBytes& dib) {
    m_Clipboard = dib;
    // An empty DIB leaves the clipboard marked empty, so a later ClipboardGet answers false, as
    // for a clipboard without a bitmap.
    m_bClipboardFull = !dib.empty();
    return true;
}

bool CHeadlessUiPort::ClipboardGet(CDibBytes& dib) {
    // dib is left untouched when nothing is held.
    if (!m_bClipboardFull) return false;
    dib = m_Clipboard;
    return true;
}

void CHeadlessUiPort::ClipboardClear() {
    // The stored bytes are released, not just flagged as gone.
    m_Clipboard.clear();
    m_bClipboardFull = false;
}

SIZE CHeadlessUiPort::FrameClientSize() {
    // 1 << 20 is 1,048,576 pixels a side, so no image is larger than this frame.
    return SIZE{1 << 20, 1 << 20};
}

void CHeadlessUiPort::InvalidateView(CZarfFilterDoc&) {}

void CHeadlessUiPort::StatusNote(const std::string& szText) {
    ZLog(LOG_TRACE, "%s\n", szText.c_str());
}
