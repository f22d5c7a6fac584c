// TEMPORARY main window for trying the effect-settings dialogs by hand: it
// shows the picture named on the command line and opens the settings of the
// effect chosen in the list; the real main frame replaces all of this.
#include "app/Folders.h"
#include "base/MessageBox.h"
#include "effects/Effects.h"
#include "engine/FilSpec.h"
#include "engine/FilterRegistry.h"
#include "engine/Textures.h"
#include "imaging/DADC.h"
#include "settings/PrevControl.h"
#include "settings/SettingsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

class CBoxSink : public IMessageSink {
public:
    int ShowBox(const CBoxRequest& box) override {
        QMessageBox::information(nullptr, QString::fromStdString(box.szCaption),
                                 QString::fromStdString(box.szText));
        return IDOK;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CBoxSink sink;
    SetMessageSink(&sink);
    InstallEffects();
    SetTexturesFolder(FindMainFolder() + "/ReadOnlyData/Textures");

    std::unique_ptr<CDADC> pImage;
    if (argc > 1) pImage = std::make_unique<CDADC>(argv[1]);
    if (pImage && !pImage->IsValid()) pImage.reset();
    settings::SetPreviewImageSource([&pImage] { return pImage.get(); });

    QWidget window;
    window.setWindowTitle("Zarfex");
    auto* pLayout = new QVBoxLayout(&window);
    auto* pRow = new QHBoxLayout;
    auto* pCombo = new QComboBox(&window);
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        pCombo->addItem(GetFilterRow(iRow).pszName, GetFilterRow(iRow).iType);
    auto* pButton = new QPushButton("Effect Settings...", &window);
    pRow->addWidget(pCombo, 1);
    pRow->addWidget(pButton);
    pLayout->addLayout(pRow);
    auto* pLabel = new QLabel(&window);
    pLabel->setMinimumSize(320, 240);
    pLabel->setAlignment(Qt::AlignCenter);
    if (pImage) {
        QImage image(pImage->Width(), pImage->Height(), QImage::Format_BGR888);
        for (int y = 0; y < pImage->Height(); ++y)
            std::memcpy(image.scanLine(y), pImage->Row(y), std::size_t(pImage->Width()) * 3);
        pLabel->setPixmap(QPixmap::fromImage(image.scaled(640, 480, Qt::KeepAspectRatio)));
    } else {
        pLabel->setText("Start with a picture: zarfex PICTURE");
    }
    pLayout->addWidget(pLabel, 1);

    InstallSettingsDialogs(&window);
    CFilSpec spec;
    QObject::connect(pButton, &QPushButton::clicked, [&] {
        const int iType = pCombo->currentData().toInt();
        if (spec.GetFilterType() != iType) spec.SetFilter(iType, false);
        spec.DoChangeParamsDlg();
    });
    window.show();
    return app.exec();
}
