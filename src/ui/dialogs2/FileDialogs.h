// The file dialogs: Qt's own dialog (not the desktop's, so the image-open
// preview can sit beside it) with the commands' filters, folder and filter
// index; the open dialog shows the image under the cursor.
#pragma once

#include "doc/UiPort.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <mutex>
#include <thread>

class QCheckBox;
class QLabel;

namespace ui {

class CPictureFrame;

// "Name (*.EXT)|*.EXT|..." as Qt filters: each name with its own patterns
// ("Name (*.EXT)"); "*.*" stands for every file.
QStringList QtFiltersFrom(const std::string& szFilter);

// What the preview learnt of a file.
struct CPreviewInfo {
    QImage image;   // reduced to fit the preview; null when the file gave none
    int iWidth = 0; // of the image in the file
    int iHeight = 0;
    int iFileBits = 0;
    long long llFileBytes = 0;
    bool bFailed = false; // an image file that could not be read
};

// Reads a file for the preview without showing any message.
CPreviewInfo ReadPreview(const std::string& szPath, QSize szFit);

// The preview beside the image-open dialog: the picture and four texts.
// Files are read on a worker thread, one at a time; only the latest asked for
// is shown.
class CBmpPreview : public QWidget {
    Q_OBJECT
public:
    explicit CBmpPreview(QWidget* pParent);
    ~CBmpPreview() override;
    void ShowFile(const QString& szPath);
    QString Text(int i) const; // 0 width, 1 height, 2 colours, 3 size, 4 note
    CPictureFrame* Picture() const { return m_pPicture; }
    QCheckBox* ShowBox() const { return m_pShow; }
    // True while a file is being read.
    bool Busy() const;

signals:
    void Shown();

private:
    void Start(const QString& szPath, int iRequest);
    void OnRead(int iRequest, CPreviewInfo info);
    void Clear();

    CPictureFrame* m_pPicture;
    QCheckBox* m_pShow;
    QLabel* m_apTexts[5];
    std::thread m_Worker;
    int m_iRequest = 0;
    bool m_bRunning = false;
    QString m_szPending;
    bool m_bHasPending = false;
};

bool RunOpenImageFileDialog(QWidget* pParent, const CFileDialogRequest& req,
                            CFileDialogAnswer& answer);
bool RunSaveFileDialog(QWidget* pParent, const CFileDialogRequest& req, CFileDialogAnswer& answer);

} // namespace ui
