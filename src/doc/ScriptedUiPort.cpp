/*
 * Plays the dialogs and questions from per-kind queues that a test or the command-line tool fills
 * beforehand, and records what was asked in vectors that the caller can check afterwards. Each
 * override takes the front answer of its own queue; when that queue is empty it defers to the
 * headless base, which logs the missing dialog and answers Cancel. The queues are independent, so
 * answers are consumed in order within one kind of dialog, never across kinds.
 */
#include "ScriptedUiPort.h"

#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"

#include <cstdio>

namespace {

// Pops the oldest scripted answer into value; an empty queue gives false and leaves value
// untouched, which is what lets each caller fall back to the headless answer.
template <class T> bool Take(std::deque<T>& q, T& value) {
    if (q.empty()) return false;
    value = q.front();
    q.pop_front();
    return true;
}

} // namespace

int CScriptedUiPort::ShowBox(const CBoxRequest& box) {
    boxes.push_back(box);
    if (bEchoBoxes) std::fprintf(stderr, "%s: %s\n", box.szCaption.c_str(), box.szText.c_str());
    // Plain message boxes return OK without consuming a scripted answer, so the answer queue
    // serves only questions.
    if (box.eButtons == EBoxButtons::Ok) return IDOK;
    int iAnswer = 0;
    // An answer is consumed even when it does not fit the box: a Cancel scripted for a Yes/No
    // question, or any other value, ends in the default below.
    if (Take(answers, iAnswer)) {
        if (iAnswer == IDYES || iAnswer == IDNO) return iAnswer;
        if (iAnswer == IDCANCEL && box.eButtons == EBoxButtons::YesNoCancel) return IDCANCEL;
    }
    // With no usable answer, a Yes/No question gets No and a Yes/No/Cancel question gets Cancel.
    return box.eButtons == EBoxButtons::YesNo ? IDNO : IDCANCEL;
}

bool CScriptedUiPort::OpenFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    fileRequests.push_back(req);
    std::string szPath;
    // The request is recorded before any answer is taken, so a file dialog with no scripted path
    // still appears in fileRequests.
    if (!Take(files, szPath)) return CHeadlessUiPort::OpenFileDialog(req, answer);
    answer.szPath = szPath;
    // The filter index is echoed from the request, so the command sees the format it proposed as
    // the one chosen.
    answer.iFilterIndex = req.iFilterIndex;
    return !szPath.empty();
}

bool CScriptedUiPort::SaveFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    fileRequests.push_back(req);
    std::string szPath;
    if (!Take(files, szPath)) return CHeadlessUiPort::SaveFileDialog(req, answer);
    answer.szPath = szPath;
    answer.iFilterIndex = req.iFilterIndex;
    return !szPath.empty();
}

bool CScriptedUiPort::ChooseEffect(CFilSpec& spec, const CDADC* pdcOriginal) {
    std::string szName;
    if (!Take(effects, szName)) return CHeadlessUiPort::ChooseEffect(spec, pdcOriginal);
    // The seed is saved around SetFilter and put back, so the chosen effect keeps the
    // specification's seed; a name the registry does not know leaves no filter and answers as
    // cancelled.
    const unsigned uSeed = spec.m_uSeed;
    spec.SetFilter(GetFilterTypeFromName(szName.c_str()), false);
    spec.m_uSeed = uSeed;
    if (!spec.Filter()) return false;
    spec.ChooseMixForFilter();
    return true;
}

bool CScriptedUiPort::EffectSettings(CFilSpec& spec, CFilter& working, const CDADC* pdcOriginal) {
    // The original's size is recorded before the answer is taken, so it is logged even when the
    // queue is empty and the headless port cancels.
    settingsOriginals.push_back(pdcOriginal ? pdcOriginal->Size() : SIZE{0, 0});
    bool bOk = false;
    if (!Take(settings, bOk)) return CHeadlessUiPort::EffectSettings(spec, working, pdcOriginal);
    // A scripted true confirms the working copy as the dialog received it, so the effect's
    // parameters stay unchanged.
    return bOk;
}

bool CScriptedUiPort::ChooseColour(COLORREF& col) {
    COLORREF chosen = 0;
    if (!Take(colours, chosen)) return CHeadlessUiPort::ChooseColour(col);
    col = chosen;
    return true;
}

bool CScriptedUiPort::SequenceOverview(const CZarfFilterDoc& doc, int& iIndex) {
    if (!Take(overviewIndexes, iIndex)) return CHeadlessUiPort::SequenceOverview(doc, iIndex);
    return true;
}

bool CScriptedUiPort::MultipleImages(CMultipleImagesRequest& req) {
    CMultipleImagesRequest answer;
    if (!Take(multiple, answer)) return CHeadlessUiPort::MultipleImages(req);
    // Only count and mode are copied; the request's iMin and iMax bounds are not applied to a
    // scripted count.
    req.iCount = answer.iCount;
    req.iMode = answer.iMode;
    return true;
}

bool CScriptedUiPort::ImageQuality(int iWidth, int iHeight, int& iAALevel) {
    if (!Take(qualityLevels, iAALevel))
        return CHeadlessUiPort::ImageQuality(iWidth, iHeight, iAALevel);
    return true;
}

bool CScriptedUiPort::VectorOptions(double& dBorderPercent) {
    if (!Take(vectorBorders, dBorderPercent)) return CHeadlessUiPort::VectorOptions(dBorderPercent);
    return true;
}

void CScriptedUiPort::Guidance(int iPicture, const char* pszText) {
    // A null text is recorded as an empty string.
    guidance.push_back({iPicture, pszText ? pszText : ""});
}

void CScriptedUiPort::ShowHelp(const char* pszTopic) {
    helpTopics.push_back(pszTopic ? pszTopic : "");
}

void CScriptedUiPort::StatusNote(const std::string& szText) {
    statusNotes.push_back(szText);
    if (bEchoBoxes) std::fprintf(stderr, "%s\n", szText.c_str());
}

std::unique_ptr<CDADC> CScriptedUiPort::OpenImageWizard(std::unique_ptr<CDADC> pImage) {
    // Set by default, so a newly opened image goes through untouched; cleared, the headless port
    // returns nullptr as a cancelled wizard would.
    if (bWizardKeepsImage) return pImage;
    return CHeadlessUiPort::OpenImageWizard(std::move(pImage));
}

bool CScriptedUiPort::ResizeImageDialog(CResizeRequest& req) {
    SIZE sz{};
    if (!Take(resizes, sz)) return CHeadlessUiPort::ResizeImageDialog(req);
    req.iNewWidth = sz.cx;
    req.iNewHeight = sz.cy;
    // The percentage follows the scripted width: 800 pixels resized to 400 gives 50.0. The height
    // is taken as scripted with no aspect check, and an unknown width of 0 leaves the percentage
    // alone.
    if (req.iWidth > 0) req.dPercent = 100.0 * sz.cx / req.iWidth;
    return true;
}

bool CScriptedUiPort::BorderDialog(double& dPercent, COLORREF& col) {
    std::pair<double, COLORREF> answer;
    if (!Take(borders, answer)) return CHeadlessUiPort::BorderDialog(dPercent, col);
    dPercent = answer.first;
    col = answer.second;
    return true;
}
