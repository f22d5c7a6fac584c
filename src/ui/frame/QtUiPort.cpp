#include "QtUiPort.h"

#include "Convert.h"
#include "MainFrame.h"
#include "base/Log.h"
#include "imaging/DADC.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>

namespace frame {

QStringList QtFilters(const std::string& szFilter) {
    QStringList filters;
    const QStringList parts = QString::fromStdString(szFilter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].trimmed().isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt matches patterns by case on Linux: offer both cases of each.
        QStringList all;
        for (const QString& p : patterns.split(' ', Qt::SkipEmptyParts)) {
            all << p.toLower();
            if (p.toUpper() != p.toLower()) all << p.toUpper();
        }
        all.removeDuplicates();
        QString name = parts[i].simplified();
        name = name.left(name.indexOf('(')).trimmed();
        filters << name + " (" + all.join(' ') + ")";
    }
    return filters;
}

QWidget* CQtUiPort::Parent() const {
    QWidget* p = QApplication::activeModalWidget();
    return p ? p : const_cast<CMainFrame*>(&m_Frame);
}

int CQtUiPort::ShowBox(const CBoxRequest& box) {
    QMessageBox mb(Parent());
    mb.setWindowTitle(QString::fromStdString(box.szCaption));
    mb.setText(QString::fromUtf8(box.szText.c_str()));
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

namespace {

bool RunFileDialog(QWidget* pParent, const CFileDialogRequest& req, CFileDialogAnswer& answer,
                   bool bSave) {
    QFileDialog dlg(pParent, QString::fromStdString(req.szTitle),
                    QString::fromStdString(req.szInitialDir));
    dlg.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtFilters(req.szFilter);
    dlg.setNameFilters(filters);
    if (req.iFilterIndex >= 1 && req.iFilterIndex <= filters.size())
        dlg.selectNameFilter(filters[req.iFilterIndex - 1]);
    if (!req.szInitialName.empty()) dlg.selectFile(QString::fromStdString(req.szInitialName));
    if (!req.bOverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    answer.szPath = dlg.selectedFiles().first().toStdString();
    answer.iFilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (answer.iFilterIndex < 1) answer.iFilterIndex = req.iFilterIndex;
    return true;
}

} // namespace

bool CQtUiPort::OpenFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    return RunFileDialog(Parent(), req, answer, false);
}

bool CQtUiPort::SaveFileDialog(const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    return RunFileDialog(Parent(), req, answer, true);
}

bool CQtUiPort::ChooseEffect(CFilSpec& spec, const CDADC* pdcOriginal) {
    return CHeadlessUiPort().ChooseEffect(spec, pdcOriginal);
}

bool CQtUiPort::SequenceOverview(const CZarfFilterDoc& doc, int& iIndex) {
    return CHeadlessUiPort().SequenceOverview(doc, iIndex);
}

bool CQtUiPort::MultipleImages(CMultipleImagesRequest& req) {
    return CHeadlessUiPort().MultipleImages(req);
}

bool CQtUiPort::ImageQuality(int iWidth, int iHeight, int& iAALevel) {
    return CHeadlessUiPort().ImageQuality(iWidth, iHeight, iAALevel);
}

bool CQtUiPort::VectorOptions(double& dBorderPercent) {
    return CHeadlessUiPort().VectorOptions(dBorderPercent);
}

bool CQtUiPort::AreaSelection(const CDADC& original, int iPreviewDivisor,
                              CHsvSelection& selection) {
    return CHeadlessUiPort().AreaSelection(original, iPreviewDivisor, selection);
}

void CQtUiPort::ImageProperties(const CImageProperties& props) {
    CHeadlessUiPort().ImageProperties(props);
}

void CQtUiPort::Guidance(int iPicture, const char* pszText) {
    CHeadlessUiPort().Guidance(iPicture, pszText);
}

std::unique_ptr<CDADC> CQtUiPort::OpenImageWizard(std::unique_ptr<CDADC> pImage) {
    ZLog(LOG_TRACE, "No open-image wizard yet: the image is used as it is\n");
    return pImage;
}

bool CQtUiPort::ResizeImageDialog(CResizeRequest& req) {
    return CHeadlessUiPort().ResizeImageDialog(req);
}

bool CQtUiPort::BorderDialog(double& dPercent, COLORREF& col) {
    return CHeadlessUiPort().BorderDialog(dPercent, col);
}

bool CQtUiPort::ClipboardPut(const CDibBytes& dib) {
    const QImage image = ImageFromDib(dib);
    if (image.isNull()) return false;
    QApplication::clipboard()->setImage(image);
    return true;
}

bool CQtUiPort::ClipboardGet(CDibBytes& dib) {
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    if (!pData || !pData->hasImage()) return false;
    dib = DibFromImage(QApplication::clipboard()->image());
    return !dib.empty();
}

void CQtUiPort::ClipboardClear() {
    QApplication::clipboard()->clear();
}

SIZE CQtUiPort::FrameClientSize() {
    const QSize s = m_Frame.MdiArea()->viewport()->size();
    return SIZE{std::max(1, s.width()), std::max(1, s.height())};
}

void CQtUiPort::InvalidateView(CZarfFilterDoc& doc) {
    m_Frame.RefreshView(doc);
}

} // namespace frame
