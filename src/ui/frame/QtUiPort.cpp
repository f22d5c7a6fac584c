/*
 * Answers the document layer's UI requests with Qt. Most calls open a dialog parented to the
 * topmost modal widget, or else the main frame, return whether the user accepted it and write
 * results back through reference parameters. A file context, set when the open dialog picks a
 * file, makes OK-only boxes name that file and carry the decoder's last detail, and keeps a
 * repeated general format error from showing. Clipboard calls convert between DIB bytes and
 * QImage, while view, size and status calls go straight to the main frame.
 */
#include "QtUiPort.h"

#include "Convert.h"
#include "MainFrame.h"
#include "base/Log.h"
#include "dialogs1/Dialogs1.h"
#include "dialogs2/AreaSelectionDialog.h"
#include "dialogs2/BorderDialog.h"
#include "dialogs2/FileDialogs.h"
#include "dialogs2/ImagePropertiesDialog.h"
#include "dialogs2/ImageQualityDialog.h"
#include "dialogs2/MultipleImagesDialog.h"
#include "dialogs2/OpenImageWizard.h"
#include "dialogs2/ResizeDialog.h"
#include "dialogs2/VectorOptionsDialog.h"
#include "imaging/DADC.h"
#include "imaging/vic/VicImage.h"
#include "settings/SettingsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>

namespace frame {

namespace {

// Long enough to read a sentence, short enough not to stand in for the status.
constexpr int STATUS_NOTE_MS = 15000;

} // namespace

// When a dialog is already up, a box asked for from inside it is parented to that dialog, so it
// stays above it; otherwise the main frame owns it.
QWidget* CQtUiPort::Parent() const {
    QWidget* p = QApplication::activeModalWidget();
    return p ? p : const_cast<CMainFrame*>(&m_Frame);
}

// Resets the box count and the decoder's last detail, so details left over from an earlier file
// cannot show on this file's boxes.
void CQtUiPort::SetFileContext(const std::string& szPath) {
    m_szFile = szPath;
    m_nFileBoxes = 0;
    vic::SetLastDetail({});
}

void CQtUiPort::ClearFileContext() {
    m_szFile.clear();
    m_nFileBoxes = 0;
}

int CQtUiPort::ShowBox(const CBoxRequest& box) {
    // Only OK-only boxes count as file failures; Yes/No questions asked while a file is open are
    // shown as plain boxes.
    const bool bFileFailure = !m_szFile.empty() && box.eButtons == EBoxButtons::Ok;
    // The decoder's box already said why; the general one adds nothing.
    if (bFileFailure && m_nFileBoxes++ > 0 && box.szText == "Invalid image file format") {
        ZLog(LOG_TRACE, "%s\n", box.szText.c_str());
        return IDOK;
    }
    QMessageBox mb(Parent());
    mb.setWindowTitle(box.szCaption.empty() ? QApplication::applicationName()
                                            : QString::fromStdString(box.szCaption));
    mb.setText(QString::fromUtf8(box.szText.c_str()));
    // The short text gives only the file's base name. The expandable details hold the full path,
    // plus the decoder's last detail when it is not empty.
    if (bFileFailure) {
        mb.setInformativeText(
            QString("File: %1").arg(QFileInfo(QString::fromStdString(m_szFile)).fileName()));
        QString details = QString::fromStdString(m_szFile);
        if (!vic::LastDetail().empty()) details += "\n" + QString::fromStdString(vic::LastDetail());
        mb.setDetailedText(details);
        // A file failure that asked for no icon still gets a warning icon.
        if (box.iIcon == MB_ICONNONE) mb.setIcon(QMessageBox::Warning);
    }
    // Any icon value not listed leaves the icon as it already is.
    switch (box.iIcon) {
    case 16:
        mb.setIcon(QMessageBox::Critical);
        break;
    case 32:
        mb.setIcon(QMessageBox::Question);
        break;
    case 48:
        mb.setIcon(QMessageBox::Warning);
        break;
    case 64:
        mb.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (box.eButtons) {
    case EBoxButtons::Ok:
        mb.setStandardButtons(QMessageBox::Ok);
        break;
    case EBoxButtons::YesNo:
        mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case EBoxButtons::YesNoCancel:
        mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Any other result, such as Ok, becomes IDOK for an OK-only box and IDCANCEL for the others.
    switch (mb.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return box.eButtons == EBoxButtons::Ok ? IDOK : IDCANCEL;
    }
}

bool CQtUiPort::OpenFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    if (!ui::RunOpenImageFileDialog(Parent(), req, answer)) return false;
    // The command that asked reads this file next; the frame clears it after.
    SetFileContext(answer.szPath);
    return true;
}

bool CQtUiPort::SaveFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    return ui::RunSaveFileDialog(Parent(), req, answer);
}

bool CQtUiPort::ChooseEffect(CFilSpec& spec, const CDADC* pdcOriginal) {
    return ui::RunChooseEffectDialog(Parent(), spec, pdcOriginal);
}

bool CQtUiPort::EffectSettings(CFilSpec& spec, CFilter& working, const CDADC* pdcOriginal) {
    return settings::RunSettingsDialog(spec, working, pdcOriginal, Parent());
}

// The COLORREF's channels seed the dialog. A cancelled dialog gives an invalid colour, so col
// stays unchanged and the call returns false.
bool CQtUiPort::ChooseColour(COLORREF& col) {
    const QColor c =
        QColorDialog::getColor(QColor(GetRValue(col), GetGValue(col), GetBValue(col)), Parent());
    if (!c.isValid()) return false;
    col = RGB(c.red(), c.green(), c.blue());
    return true;
}

bool CQtUiPort::SequenceOverview(const CZarfFilterDoc& doc, int& iIndex) {
    return ui::RunSequenceOverview(Parent(), doc, iIndex);
}

bool CQtUiPort::MultipleImages(CMultipleImagesRequest& req) {
    return ui::RunMultipleImagesDialog(Parent(), req);
}

bool CQtUiPort::ImageQuality(int iWidth, int iHeight, int& iAALevel) {
    return ui::RunImageQualityDialog(Parent(), iWidth, iHeight, iAALevel);
}

bool CQtUiPort::VectorOptions(double& dBorderPercent) {
    return ui::RunVectorOptionsDialog(Parent(), dBorderPercent);
}

bool CQtUiPort::AreaSelection(const CDADC& original, int iPreviewDivisor,
                              CHsvSelection& selection) {
    return ui::RunAreaSelectionDialog(Parent(), original, iPreviewDivisor, selection);
}

void CQtUiPort::ImageProperties(const CImageProperties& props) {
    ui::ShowImageProperties(Parent(), props);
}

void CQtUiPort::Guidance(int iPicture, const char* pszText) {
    // Hints are parented to the main frame, not to a modal dialog. The callback turns hints off
    // through the frame when the user ticks the hint's option.
    ui::ShowHint(&m_Frame, iPicture, QString::fromUtf8(pszText ? pszText : ""),
                 [this] { m_Frame.TurnHintsOff(); });
}

void CQtUiPort::ShowHelp(const char* pszTopic) {
    ui::OpenHelp(Parent(), pszTopic);
}

std::unique_ptr<CDADC> CQtUiPort::OpenImageWizard(std::unique_ptr<CDADC> pImage) {
    return ui::RunOpenImageWizard(Parent(), std::move(pImage));
}

bool CQtUiPort::ResizeImageDialog(CResizeRequest& req) {
    return ui::RunResizeDialog(Parent(), req);
}

bool CQtUiPort::BorderDialog(double& dPercent, COLORREF& col) {
    return ui::RunBorderDialog(Parent(), dPercent, col);
}

// If the DIB does not convert to an image, the clipboard is left as it was and the call returns
// false.
bool CQtUiPort::ClipboardPut(const CDibBytes& dib) {
    const QImage image = ImageFromDib(dib);
    if (image.isNull()) return false;
    QApplication::clipboard()->setImage(image);
    return true;
}

// Content that is not an image fails before any conversion, and a conversion that yields no bytes
// also returns false.
bool CQtUiPort::ClipboardGet(CDibBytes& dib) {
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    if (!pData || !pData->hasImage()) return false;
    dib = DibFromImage(QApplication::clipboard()->image());
    return !dib.empty();
}

void CQtUiPort::ClipboardClear() {
    QApplication::clipboard()->clear();
}

// Each side is clamped to at least 1, so a collapsed workspace of 0x300 reports 1x300 and callers
// never get a zero side.
SIZE CQtUiPort::FrameClientSize() {
    const QSize s = m_Frame.MdiArea()->viewport()->size();
    return SIZE{std::max(1, s.width()), std::max(1, s.height())};
}

void CQtUiPort::InvalidateView(CZarfFilterDoc& doc) {
    m_Frame.RefreshView(doc);
}

void CQtUiPort::StatusNote(const std::string& szText) {
    // The note disappears after STATUS_NOTE_MS (15 seconds), and the status bar's usual content
    // returns.
    m_Frame.statusBar()->showMessage(QString::fromStdString(szText), STATUS_NOTE_MS);
}

} // namespace frame
