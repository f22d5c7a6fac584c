/*
 * Runs Qt's own (non-native) open and save dialogs from a request with pipe-separated filter
 * strings, and adds an image preview to the open dialog. Prepare turns the request into the
 * dialog's filters, folder, default extension and proposed name, and Finish reads back the chosen
 * path and 1-based filter index. The preview reads each file the user points at on a worker thread
 * with ReadPreview. It shows the result on the user-interface thread, dropping results that a
 * later choice has made stale.
 */
#include "FileDialogs.h"

#include "DialogKit.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "imaging/ImageFiles.h"
#include "imaging/vic/VicImage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>

namespace ui {

namespace {

// Remembered while the program runs.
bool g_bShowPreview = true;

// Size of the preview frame, and the bound ReadPreview scales pictures into.
const QSize PICTURE_SIZE(200, 160);

// Keeps empty pieces: "a||b|" gives "a", "", "b", "", and an empty string gives one empty piece.
std::vector<std::string> Split(const std::string& sz, char c) {
    std::vector<std::string> v;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = sz.find(c, i);
        if (j == std::string::npos) {
            v.push_back(sz.substr(i));
            return v;
        }
        v.push_back(sz.substr(i, j - i));
        i = j + 1;
    }
}

// Trims spaces and tabs only; a blank string becomes empty.
std::string Trimmed(const std::string& sz) {
    const std::size_t b = sz.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return sz.substr(b, sz.find_last_not_of(" \t") - b + 1);
}

// The image type of a name's extension (the last component's), or 0.
int ImageTypeOf(const std::string& szPath) {
    return FindImageType(szPath.c_str());
}

// Bit depths not listed give an empty text, leaving that line blank.
QString ColoursText(int iBits) {
    switch (iBits) {
    case 1:
        return "Colors: 2 (monocromatic)";
    case 4:
        return "Colors: 16";
    case 8:
        return "Colors: 256";
    case 16:
        return "Colors: 65,536";
    case 24:
        return "Colors: 16 millions";
    default:
        return {};
    }
}

// Applies the request's filters and folder to a Qt file dialog.
void Prepare(QFileDialog& dlg, const CFileDialogRequest& req) {
    // Qt's own dialog has a layout the open dialog's preview can be added to.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Extensions match without regard to case ("*.JPG" finds "photo.jpg").
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    if (!req.szTitle.empty()) dlg.setWindowTitle(QString::fromStdString(req.szTitle));
    const QStringList vFilters = QtFiltersFrom(req.szFilter);
    if (!vFilters.isEmpty()) {
        dlg.setNameFilters(vFilters);
        // The request's index is 1-based; 0 or a value past the end selects the first filter.
        const int i =
            req.iFilterIndex >= 1 && req.iFilterIndex <= vFilters.size() ? req.iFilterIndex - 1 : 0;
        dlg.selectNameFilter(vFilters[i]);
    }
    if (!req.szInitialDir.empty() && QFileInfo(QString::fromStdString(req.szInitialDir)).isDir())
        dlg.setDirectory(QString::fromStdString(req.szInitialDir));
    // Leading stars and dots are stripped and the rest lowered: "*.BMP" becomes "bmp".
    std::string szExt = req.szDefaultExt;
    while (!szExt.empty() && (szExt[0] == '*' || szExt[0] == '.'))
        szExt.erase(0, 1);
    if (!szExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(szExt).toLower());
    if (!req.szInitialName.empty()) {
        // The proposed name's extension in lower case, as the filters offer it.
        QString name = QString::fromStdString(req.szInitialName);
        const int iDot = name.lastIndexOf('.');
        // Only an extension matching the default one is lowered, so "Photo.JPG" becomes
        // "Photo.jpg"; iDot > 0 leaves names starting with a dot alone.
        if (iDot > 0 && !szExt.empty() &&
            name.mid(iDot + 1).compare(QString::fromStdString(szExt), Qt::CaseInsensitive) == 0)
            name = name.left(iDot + 1) + name.mid(iDot + 1).toLower();
        dlg.selectFile(name);
    }
}

bool Finish(QFileDialog& dlg, CFileDialogAnswer& answer) {
    const QStringList vFiles = dlg.selectedFiles();
    if (vFiles.isEmpty()) return false;
    // The path is stored in the local 8-bit file-name encoding; a filter not found in the list
    // reports index 1.
    answer.szPath = QFile::encodeName(vFiles.first()).toStdString();
    const int i = dlg.nameFilters().indexOf(dlg.selectedNameFilter());
    answer.iFilterIndex = i >= 0 ? i + 1 : 1;
    return true;
}

} // namespace

QStringList QtFiltersFrom(const std::string& szFilter) {
    QStringList vOut;
    const std::vector<std::string> v = Split(szFilter, '|');
    // Reads the string as name|patterns pairs, ignoring a trailing unpaired piece: "Bitmap
    // (*.BMP)|*.BMP;*.DIB|All Files (*.*)|*.*" gives "Bitmap (*.bmp *.dib)" and "All Files (*)". A
    // pair whose patterns are all blank adds no filter.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        std::string szName = v[i];
        // The name's own "(...)" is replaced by the patterns that really apply.
        if (const std::size_t p = szName.rfind('('); p != std::string::npos) szName.erase(p);
        szName = Trimmed(szName);
        QStringList vPatterns;
        for (const std::string& szPattern : Split(v[i + 1], ';')) {
            const std::string s = Trimmed(szPattern);
            if (s.empty()) continue;
            // Linux names its files in lower case; matching ignores case anyway,
            // and the save dialog takes its extension from the pattern.
            vPatterns << (s == "*.*" ? QString("*") : QString::fromStdString(s).toLower());
        }
        if (vPatterns.isEmpty()) continue;
        // "All Files" that lists the image types is every image, not every file.
        if (szName == "All Files" && vPatterns.size() > 1) szName = "All images";
        vOut << QString("%1 (%2)").arg(QString::fromStdString(szName), vPatterns.join(' '));
    }
    return vOut;
}

CPreviewInfo ReadPreview(const std::string& szPath, QSize szFit) {
    CPreviewInfo info;
    struct stat st {};
    // Missing, non-regular or unknown-type files return the info as default-constructed, so OnRead
    // shows neither a picture nor the failure text.
    if (szPath.empty() || ::stat(szPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return info;
    const int iType = ImageTypeOf(szPath);
    if (!iType) return info;
    info.llFileBytes = st.st_size;
    // From here any early return or memory failure leaves bFailed set; it is cleared only once the
    // picture is built.
    info.bFailed = true;
    try {
        vic::CFileInfo fi;
        if (vic::FileInfo(iType, szPath.c_str(), fi) != vic::VIC_OK) return info;
        vic::CVicImage img;
        if (vic::AllocImage(img, fi.iWidth, fi.iHeight, fi.iBpp) != vic::VIC_OK) return info;
        if (vic::LoadFile(iType, szPath.c_str(), img) != vic::VIC_OK) return info;
        // Converting to 24 bits lets every depth go through the same copy into a 3-bytes-per-pixel
        // BGR image.
        if (img.iBpp != 24) {
            vic::CVicImage img24;
            if (vic::ConvertTo24(img, img24) != vic::VIC_OK) return info;
            img = std::move(img24);
        }
        QImage full(img.iWidth, img.iHeight, QImage::Format_BGR888);
        if (full.isNull()) return info;
        // Rows are copied one at a time, width*3 bytes each, because QImage aligns each scanline
        // to 32 bits and the source rows are reached only through Row.
        for (int y = 0; y < img.iHeight; ++y)
            std::memcpy(full.scanLine(y), img.Row(y), std::size_t(img.iWidth) * 3);
        // Pictures are only scaled down, never up; the reported width and height stay the file's
        // own.
        info.image = full.width() > szFit.width() || full.height() > szFit.height()
                         ? full.scaled(szFit, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : full;
        info.iWidth = fi.iWidth;
        info.iHeight = fi.iHeight;
        info.iFileBits = fi.iFileBits;
        info.bFailed = false;
    } catch (const std::bad_alloc&) {
        info.image = QImage();
    }
    return info;
}

CBmpPreview::CBmpPreview(QWidget* pParent) : QWidget(pParent) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel("Preview", this));
    m_pPicture = new CPictureFrame(PICTURE_SIZE, this);
    pLayout->addWidget(m_pPicture);
    m_pShow = new QCheckBox("Show Preview", this);
    m_pShow->setChecked(g_bShowPreview);
    pLayout->addWidget(m_pShow);
    for (QLabel*& p : m_apTexts) {
        p = new QLabel(this);
        pLayout->addWidget(p);
    }
    m_apTexts[4]->setWordWrap(true);
    pLayout->addStretch(1);
    connect(m_pShow, &QCheckBox::toggled, this, [this](bool b) {
        g_bShowPreview = b;
        // Turning the preview on shows the file already selected in the enclosing file dialog.
        if (b) {
            if (auto* pDlg = qobject_cast<QFileDialog*>(window())) {
                const QStringList v = pDlg->selectedFiles();
                if (!v.isEmpty()) ShowFile(v.first());
            }
        } else {
            ++m_iRequest; // a read under way is no longer wanted
            Clear();
        }
    });
}

CBmpPreview::~CBmpPreview() {
    if (m_Worker.joinable()) m_Worker.join();
}

QString CBmpPreview::Text(int i) const {
    return m_apTexts[i]->text();
}

bool CBmpPreview::Busy() const {
    return m_bRunning;
}

void CBmpPreview::Clear() {
    m_pPicture->SetImage({});
    for (QLabel* p : m_apTexts)
        p->clear();
}

// Every call bumps m_iRequest. While a read runs only the latest path is kept, so clicking A, B
// and C quickly reads A, then C, and shows only C.
void CBmpPreview::ShowFile(const QString& szPath) {
    if (!m_pShow->isChecked()) {
        Clear();
        return;
    }
    ++m_iRequest;
    if (m_bRunning) {
        m_szPending = szPath;
        m_bHasPending = true;
        return;
    }
    Start(szPath, m_iRequest);
}

void CBmpPreview::Start(const QString& szPath, int iRequest) {
    // Assigning over a still-joinable std::thread terminates the program, so any previous worker
    // is joined first.
    if (m_Worker.joinable()) m_Worker.join();
    m_bRunning = true;
    const std::string szFile = QFile::encodeName(szPath).toStdString();
    // The destructor joins the worker, so the widget outlives it; the result
    // comes back as a queued call on the user-interface thread.
    m_Worker = std::thread([this, szFile, iRequest] {
        CPreviewInfo info = ReadPreview(szFile, PICTURE_SIZE);
        QMetaObject::invokeMethod(
            this, [this, iRequest, info = std::move(info)] { OnRead(iRequest, info); },
            Qt::QueuedConnection);
    });
}

void CBmpPreview::OnRead(int iRequest, CPreviewInfo info) {
    // Runs on the user-interface thread after the worker has posted its result; the join waits
    // only for the thread's last steps.
    m_bRunning = false;
    if (m_Worker.joinable()) m_Worker.join();
    // A queued path wins: this result is dropped and the newest path is read under the current
    // request number.
    if (m_bHasPending) {
        m_bHasPending = false;
        Start(m_szPending, m_iRequest);
        return;
    }
    // Drops stale results, where a later ShowFile or unticking bumped m_iRequest, and results
    // arriving while the preview is off.
    if (iRequest != m_iRequest || !m_pShow->isChecked()) return;
    Clear();
    if (info.bFailed) {
        m_apTexts[4]->setText("This file could not be read as an image.");
    } else if (!info.image.isNull()) {
        m_pPicture->SetImage(info.image);
        m_apTexts[0]->setText(QString("Width: %1 pixels").arg(info.iWidth));
        m_apTexts[1]->setText(QString("Height: %1 pixels").arg(info.iHeight));
        m_apTexts[2]->setText(ColoursText(info.iFileBits));
        // Sizes are whole kilobytes rounded down: 1536 bytes shows as 1 Kb.
        m_apTexts[3]->setText(QString("Size: %1 Kb").arg(info.llFileBytes / 1024));
    }
    // Also emitted when the info has neither a picture nor a failure, as for a file of unknown
    // type, after the labels were cleared.
    emit Shown();
}

bool RunOpenImageFileDialog(QWidget* pParent, const CFileDialogRequest& req,
                            CFileDialogAnswer& answer) {
    try {
        QFileDialog dlg(pParent);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        Prepare(dlg, req);
        // Every image the program reads shows at first, whichever type was
        // opened last.
        for (const QString& filter : dlg.nameFilters())
            if (filter.startsWith("All images")) dlg.selectNameFilter(filter);
        auto* pPreview = new CBmpPreview(&dlg);
        // The preview goes in a new column spanning all grid rows; without a grid layout it stays
        // hidden.
        if (auto* pGrid = qobject_cast<QGridLayout*>(dlg.layout()))
            pGrid->addWidget(pPreview, 0, pGrid->columnCount(), pGrid->rowCount(), 1);
        else
            pPreview->hide();
        // currentChanged covers moving through entries; the selection models below cover names
        // typed or clicked in either view.
        QObject::connect(&dlg, &QFileDialog::currentChanged, pPreview, &CBmpPreview::ShowFile);
        // A file chosen by typing its name or clicking it in either view.
        auto selected = [&dlg, pPreview] {
            const QStringList v = dlg.selectedFiles();
            if (!v.isEmpty()) pPreview->ShowFile(v.first());
        };
        for (QAbstractItemView* pView : dlg.findChildren<QAbstractItemView*>())
            if (QItemSelectionModel* pModel = pView->selectionModel())
                QObject::connect(pModel, &QItemSelectionModel::selectionChanged, pPreview,
                                 selected);
        if (dlg.exec() != QDialog::Accepted) return false;
        return Finish(dlg, answer);
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the file dialog");
        return false;
    }
}

bool RunSaveFileDialog(QWidget* pParent, const CFileDialogRequest& req, CFileDialogAnswer& answer) {
    try {
        QFileDialog dlg(pParent);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to, so the option is the inverse of
        // bOverwritePrompt.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.bOverwritePrompt);
        Prepare(dlg, req);
        // A name typed without an extension takes the filter the user chose,
        // not the one the dialog opened with.
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& filter) {
            // Takes the letters and digits after the first "*.": "JPEG (*.jpg *.jpeg)" gives
            // "jpg", while "All Files (*)" has no "*." and leaves the suffix as it was.
            const int i = filter.indexOf("*.");
            int j = i < 0 ? -1 : i + 2;
            while (j >= 0 && j < filter.size() && filter[j].isLetterOrNumber())
                ++j;
            if (i >= 0 && j > i + 2) dlg.setDefaultSuffix(filter.mid(i + 2, j - i - 2));
        });
        if (dlg.exec() != QDialog::Accepted) return false;
        return Finish(dlg, answer);
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the file dialog");
        return false;
    }
}

} // namespace ui
