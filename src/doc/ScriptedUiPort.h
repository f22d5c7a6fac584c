// A user interface played from a script, for the command-line tool and the
// tests: every box is recorded and questions take the next scripted answer;
// each dialog takes its next scripted answer, and one without an answer left
// behaves as the headless port does (Cancel, with a log line).
#pragma once

#include "doc/UiPort.h"

#include <deque>
#include <string>
#include <vector>

class CScriptedUiPort : public CHeadlessUiPort {
public:
    struct CGuidanceShown {
        int iPicture;
        std::string szText;
    };

    int ShowBox(const CBoxRequest& box) override;
    bool OpenFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) override;
    bool SaveFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) override;
    bool ChooseEffect(CFilSpec& spec, const CDADC* pdcOriginal) override;
    bool EffectSettings(CFilSpec& spec, CFilter& working, const CDADC* pdcOriginal) override;
    bool ChooseColour(COLORREF& col) override;
    bool SequenceOverview(const CZarfFilterDoc& doc, int& iIndex) override;
    bool MultipleImages(CMultipleImagesRequest& req) override;
    bool ImageQuality(int iWidth, int iHeight, int& iAALevel) override;
    bool VectorOptions(double& dBorderPercent) override;
    void Guidance(int iPicture, const char* pszText) override;
    void ShowHelp(const char* pszTopic) override;
    std::unique_ptr<CDADC> OpenImageWizard(std::unique_ptr<CDADC> pImage) override;
    bool ResizeImageDialog(CResizeRequest& req) override;
    bool BorderDialog(double& dPercent, COLORREF& col) override;
    void StatusNote(const std::string& szText) override;

    // Scripted answers, oldest first.
    std::deque<int> answers;                     // IDYES, IDNO, IDCANCEL for questions
    std::deque<std::string> files;               // file dialogs (an empty text cancels)
    std::deque<std::string> effects;             // choose effect: the effect's name
    std::deque<bool> settings;                   // effect settings: OK (unchanged) or Cancel
    std::deque<COLORREF> colours;                // colour chooser: the colour chosen
    std::deque<int> overviewIndexes;             // sequence overview: the chosen index
    std::deque<CMultipleImagesRequest> multiple; // count and mode
    std::deque<int> qualityLevels;               // image quality
    std::deque<double> vectorBorders;            // vector options
    std::deque<SIZE> resizes;                    // resize dialog: the size chosen
    std::deque<std::pair<double, COLORREF>> borders;
    // The open-image wizard passes the image through unchanged when set.
    bool bWizardKeepsImage = true;

    // What was shown.
    std::vector<CBoxRequest> boxes;
    std::vector<CGuidanceShown> guidance;
    std::vector<CFileDialogRequest> fileRequests;
    // The size of the original each settings dialog was given ({0, 0}: none).
    std::vector<SIZE> settingsOriginals;
    std::vector<std::string> helpTopics;
    std::vector<std::string> statusNotes;
    // Prints every box to stderr as it comes (the command-line tool).
    bool bEchoBoxes = false;
};
