/*
 * Holds the fixed list of 26 tips, each a DialogPicture number with its text, and shows them one
 * at a time in a dialog of fixed width. TipIndex folds any stored tip count into the list. The
 * dialog starts at that tip and "Next tip..." steps round the list. ShowTipsDialog writes back the
 * tip after the one last shown, but only when the user presses OK.
 */
#include "TipsDialog.h"

#include "Help.h"
#include "Pictures.h"
#include "base/Log.h"
#include "common/DialogFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

namespace {

// The array has exactly TIP_LIST_LENGTH slots; any entry left out of the initializer would be a
// zero picture with a null text.
constexpr CTip TIPS[TIP_LIST_LENGTH] = {
    {237, "Once you have an image in Zarfex, the F7 key is an easy way to experiment and see what "
          "Zarfex suggests"},
    {264, "F7 makes a single image. F12 makes many new images. Its an easy way to experiment and "
          "see what Zarfex can do."},
    {266,
     "There is a 60 second tutorial to quickly get you going.Push F1 now and search for Tutorial"},
    {267, "F11, or the V key, gives you vignettes of various types "},
    {237, "F7 key is an easy way to experiment and see what Zarfex suggests"},
    {264, "F12 will generate many variations with a single press.and is a great way to see what "
          "can be achieved"},
    {1668, "Double click on an image to change the effect settings (or use the icon shown above or "
           "use the F9 key.)"},
    {266, "The F1 function key gives you help"},
    {246, "F8 keeps the effect and the mixing the same, and experiments with the settings of the "
          "effect. (Like a feather tickling the effect settings)"},
    {263, "F10 will copy and paste the current image to a new sequence. This is called Internal "
          "Copy and Paste"},
    {249, "Numeric keypad:  + zooms in  - zooms out "},
    {250, "You can use Ctrl-0 to return the image Window to its full Normal size after a zoom in "
          "or out. Or click on the Nicon in the toolbar."},
    {266, "F1 gives you help on keyboard shortcuts: the manual opens at its list of keys."},
    {251, "Try the Magic Framer. Go to the start of a sequence and click on the icon or push the F "
          "key."},
    {269, "The O key will take you back to your original image."},
    {271, "The keyboard cursor keys will move you backwards and forwards among the images you have "
          "created."},
    {270, "The L key will take you to the last image in the sequence."},
    {1668, "The F9 key lets you fine tune the effect's settings."},
    {1669, "The E key will let you change the effect."},
    {240, "Right clicking the mouse on an image is a quick way of accessing Zarfex commands"},
    {1668, "The F9 key lets you change the 'filter properties'."},
    {240, "If you use a digital camera the Help menu has\nsome hints for you."},
    {267, "If you want to leave the center of your image unchanged use F11 (the \"v\" icon or the "
          "V keyboard key)"},
    {240, "Increasing the image quality (IQ icon in toolbar) gets rid of jagged edges and lines"},
    {266, "The quick tutorials included in this package teach you 95% of all you need to know to "
          "use Zarfex well. See the help file, push F1 now."},
    {1671, "Quickly compare the original image with the last you have created using the O and L "
           "keys of the keyboard."},
};

} // namespace

const CTip& Tip(int i) {
    return TIPS[TipIndex(i)];
}

int TipIndex(int iTipCount) {
    // C++ % keeps the sign of the dividend, so negative results are moved up into the list: −1
    // gives 25 and 27 gives 1.
    const int i = iTipCount % TIP_LIST_LENGTH;
    return i < 0 ? i + TIP_LIST_LENGTH : i;
}

CTipsDialog::CTipsDialog(QWidget* pParent, int iTipCount)
    : QDialog(pParent, ui::DialogFlags()), m_iTip(TipIndex(iTipCount)) {
    setWindowTitle("A Zarfex Tip");
    m_pFrame = new CPicturePane(this, QSize(440, 170));
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    // Plain text, so quotes and other characters in the tips show as typed, and the line break
    // inside one tip is kept.
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pText->setMinimumHeight(64);
    QFont font = m_pText->font();
    // The text is 15% larger than the dialog's font.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    m_pText->setFont(font);
    m_pShowOnStartup = new QCheckBox("Show tips on startup", this);
    // The box starts checked every time: the caller's stored choice is not read, only written back
    // on OK.
    m_pShowOnStartup->setChecked(true);
    auto* pNext = new QPushButton("Next tip...", this);
    auto* pOk = new QPushButton("OK", this);
    // Enter presses OK, and Next does not become the default button when it has focus.
    pOk->setDefault(true);
    pNext->setAutoDefault(false);
    connect(pNext, &QPushButton::clicked, this, &CTipsDialog::NextTip);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(m_pShowOnStartup);
    pBottom->addStretch(1);
    pBottom->addWidget(pNext);
    pBottom->addWidget(pOk);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pFrame, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pText, 1);
    pLayout->addLayout(pBottom);
    setFixedWidth(480);
    auto* pHelp = new QShortcut(QKeySequence::HelpContents, this);
    connect(pHelp, &QShortcut::activated, this, [this] { OpenHelp(this, "Tips"); });
    ShowTip();
    // Called after the first tip is in place, so the dialog already holds its text and picture.
    KeepDialogSize(*this);
}

void CTipsDialog::NextTip() {
    // After tip 25 it wraps to 0.
    m_iTip = (m_iTip + 1) % TIP_LIST_LENGTH;
    ShowTip();
}

void CTipsDialog::ShowTip() {
    const CTip& tip = TIPS[m_iTip];
    m_pText->setText(QString::fromUtf8(tip.pszText));
    const QPixmap pm = DialogPicture(tip.iPicture);
    // An unknown picture number gives a null pixmap; it is logged and the pane is still given it.
    if (pm.isNull()) ZLog(LOG_ERROR, "Could not load bitmap");
    m_pFrame->SetPicture(pm);
}

void ShowTipsDialog(QWidget* pParent, int& iTipCount, bool* pbShowOnStartup) {
    CTipsDialog dlg(pParent, iTipCount);
    // Cancel, or closing the window, leaves both the count and the checkbox setting unchanged.
    if (dlg.exec() != QDialog::Accepted) return;
    // Stores the tip after the one last shown and wraps at the end: closing on tip 25 stores 0.
    iTipCount = (dlg.CurrentTip() + 1) % TIP_LIST_LENGTH;
    if (pbShowOnStartup) *pbShowOnStartup = dlg.ShowOnStartup()->isChecked();
}

} // namespace ui
