// The document layer's UI port answered by Qt: message boxes, file dialogs,
// the program's dialogs, the clipboard and the views. Every call comes on the
// user-interface thread.
#pragma once

#include "doc/UiPort.h"

#include <string>

class QWidget;

namespace frame {

class CMainFrame;

class CQtUiPort : public IUiPort {
public:
    explicit CQtUiPort(CMainFrame& frame) : m_Frame(frame) {}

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
    bool AreaSelection(const CDADC& original, int iPreviewDivisor,
                       CHsvSelection& selection) override;
    void ImageProperties(const CImageProperties& props) override;
    void Guidance(int iPicture, const char* pszText) override;
    void ShowHelp(const char* pszTopic) override;
    std::unique_ptr<CDADC> OpenImageWizard(std::unique_ptr<CDADC> pImage) override;
    bool ResizeImageDialog(CResizeRequest& req) override;
    bool BorderDialog(double& dPercent, COLORREF& col) override;
    bool ClipboardPut(const CDibBytes& dib) override;
    bool ClipboardGet(CDibBytes& dib) override;
    void ClipboardClear() override;
    SIZE FrameClientSize() override;
    void InvalidateView(CZarfFilterDoc& doc) override;
    void StatusNote(const std::string& szText) override;

    // The file being opened: its boxes name it, carry the decoder's reason as
    // details, and the general "Invalid image file format" after the
    // decoder's own box is only logged.
    void SetFileContext(const std::string& szPath);
    void ClearFileContext();

private:
    QWidget* Parent() const;

    CMainFrame& m_Frame;
    std::string m_szFile;
    int m_nFileBoxes = 0;
};

} // namespace frame
