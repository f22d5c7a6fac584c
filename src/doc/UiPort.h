// The document layer's window onto the user. Commands stop in the middle to
// ask something (a question, a file name, a dialog's values) or to show
// something; every such call goes through this one interface, synchronous and
// on the user-interface thread. The GUI answers with modal dialogs, the
// command-line tool and the tests answer from a script.
//
// A dialog that a front end does not have answers as its Cancel button would
// and writes one line to the log: never a silent success.
#pragma once

#include "base/MessageBox.h"
#include "base/WinTypes.h"
#include "gdi/Dib.h"

#include <memory>
#include <string>
#include <vector>

class CDADC;
class CFilSpec;
class CFilter;
class CHsvSelection;
class CZarfFilterDoc;
struct CBatcher;

// A file dialog as the commands describe it. The filter text keeps the
// "Name (*.EXT)|*.EXT|" pairs; indexes count from 1.
struct CFileDialogRequest {
    std::string szTitle;
    std::string szFilter;
    std::string szDefaultExt;
    std::string szInitialDir;
    std::string szInitialName;
    int iFilterIndex = 1;
    bool bOverwritePrompt = false;
};

struct CFileDialogAnswer {
    std::string szPath;
    int iFilterIndex = 1;
};

// The "Resize Image" dialog: the current size, the proposed size and the
// percentage it stands for; OK gives the chosen size and percentage.
struct CResizeRequest {
    int iWidth = 0;
    int iHeight = 0;
    int iNewWidth = 0;
    int iNewHeight = 0;
    double dPercent = 100.0;
    bool bLockAspect = true;
};

// What the image-properties dialog shows; it only displays.
struct CImageProperties {
    std::string szEffect;
    std::string szDocName;
    std::string szSize;       // "%d by %d"
    std::string szMemory;     // "%dKbytes"
    std::string szPosition;   // "This is the original image" or "Image #%d in the sequence"
    std::string szSavedAs;    // the saved name or "(unsaved)"
    std::string szRecipe;     // the line that remakes the picture (none for the original)
    std::string szRecipeNote; // why that line may not give the same bytes, if it may not
};

// The "Multiple Image Settings (F12)" dialog.
struct CMultipleImagesRequest {
    int iCount = 10; // images to do offered
    int iMin = 2;
    int iMax = 26;
    int iMode = 0; // 0 wizard (F7), 1 variations (F8), 2 vignettes (F11)
    std::string szVariationsLabel;
};

class IUiPort : public IMessageSink {
public:
    // Messages and questions (ShowBox of the message sink).

    // File dialogs: false when cancelled.
    virtual bool OpenFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) = 0;
    virtual bool SaveFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) = 0;

    // The choose-effect dialog on a specification: true when accepted, the
    // specification then holds the chosen effect (seed included).
    virtual bool ChooseEffect(CFilSpec& spec, const CDADC* pdcOriginal) = 0;
    // The settings dialog of the specification's effect on a working copy of
    // it, previewed on the original: true when confirmed, the copy then holds
    // the new parameters (the dialog writes the mix and seed into spec).
    virtual bool EffectSettings(CFilSpec& spec, CFilter& working, const CDADC* pdcOriginal) = 0;
    // The colour chooser on col: true, with col changed, when confirmed.
    virtual bool ChooseColour(COLORREF& col) = 0;
    // The sequence overview of a document: true with the chosen index.
    virtual bool SequenceOverview(const CZarfFilterDoc& doc, int& iIndex) = 0;
    virtual bool MultipleImages(CMultipleImagesRequest& req) = 0;
    // Image quality: the image's size and the anti-alias level, 1..4.
    virtual bool ImageQuality(int iWidth, int iHeight, int& iAALevel) = 0;
    // Vector options for EPS output: the border percentage.
    virtual bool VectorOptions(double& dBorderPercent) = 0;
    // Advanced area selection on the original with its preview divisor.
    virtual bool AreaSelection(const CDADC& original, int iPreviewDivisor,
                               CHsvSelection& selection) = 0;
    virtual void ImageProperties(const CImageProperties& props) = 0;
    // "Some extra help" with its picture number and text.
    virtual void Guidance(int iPicture, const char* pszText) = 0;
    // The program's manual, asked for on a topic (F1 in a dialog).
    virtual void ShowHelp(const char* pszTopic) = 0;
    // The open-image wizard (brightness and contrast, rotation, cropping) on a
    // newly opened image: the surface to use, or nullptr when cancelled.
    virtual std::unique_ptr<CDADC> OpenImageWizard(std::unique_ptr<CDADC> pImage) = 0;
    virtual bool ResizeImageDialog(CResizeRequest& req) = 0;
    // "Border Size and Color": the percentage and the colour.
    virtual bool BorderDialog(double& dPercent, COLORREF& col) = 0;

    // The clipboard holds one packed DIB.
    virtual bool ClipboardPut(const CDibBytes& dib) = 0;
    // False when the clipboard holds no bitmap raster image.
    virtual bool ClipboardGet(CDibBytes& dib) = 0;
    virtual void ClipboardClear() = 0;

    // The view's window: the main frame's client size (for the initial zoom),
    // and a repaint of the document's view.
    virtual SIZE FrameClientSize() = 0;
    virtual void InvalidateView(CZarfFilterDoc& doc) = 0;
    // A passing remark for the status line, never a box: an image that was
    // opened though its file ends early.
    virtual void StatusNote(const std::string& szText) = 0;
};

// The port for a front end without dialogs: messages go to the message sink in
// force, every dialog answers Cancel and logs that it is missing, the clipboard
// lives in memory, the frame is as large as any image.
class CHeadlessUiPort : public IUiPort {
public:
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

protected:
    // Logs that the dialog is missing; the caller then answers as Cancel.
    static void NoDialog(const char* pszDialog);

    CDibBytes m_Clipboard;
    bool m_bClipboardFull = false;
};

// The port in force (a headless one until a front end sets its own). Setting a
// port also makes it the message sink; nullptr restores the headless port.
void SetUiPort(IUiPort* pPort);
IUiPort& UiPort();
