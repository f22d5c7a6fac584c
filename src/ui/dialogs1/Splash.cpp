/*
 * Shows a frameless, always-on-top splash of picture 262. It repaints on a timer that fires every
 * 30 to 40 ms, drawing an outlined phrase each time, and closes after LAST_TICK ticks, after which
 * WA_DeleteOnClose deletes it. Each phrase is either a random one from the fixed list or the name
 * of the filter row that matches the tick count. ShowSplash keeps at most one splash alive through
 * a guarded pointer.
 */
#include "Splash.h"

#include "Pictures.h"
#include "base/Log.h"
#include "engine/FilterRegistry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <chrono>

namespace ui {

namespace {

// Nine phrases, matching the 0 to 8 range that Phrase draws from.
constexpr const char* PHRASES[] = {
    "Loading DLLs...",     "Registry settings...", "Vector library...",
    "Vector interface...", "Vic32 autoload...",    "Static lib...",
    "Dynamic lib...",      "Link-unlink...",       "Autoload...",
};

// QPointer clears itself when the splash is deleted, so a later ShowSplash makes a new one.
QPointer<CSplash> g_pSplash;

} // namespace

CSplash::CSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_Picture(DialogPicture(262)) {
    // The splash draws from its own generator: the program's generator keeps
    // its sequence for the images.
    m_Random.seed(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() * 100));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_Picture.size());
    m_pTimer = new QTimer(this);
    // 30 to 40 ms, so the 109 ticks last about 3.3 to 4.4 seconds.
    m_pTimer->setInterval(20 + std::uniform_int_distribution<int>(10, 20)(m_Random));
    connect(m_pTimer, &QTimer::timeout, this, &CSplash::Tick);
    m_pTimer->start();
}

void CSplash::Tick() {
    if (m_iTicks < LAST_TICK) {
        ++m_iTicks;
        update();
        return;
    }
    m_pTimer->stop();
    close();
}

QString CSplash::Phrase() {
    if (m_Random() & 1) {
        const int i = std::uniform_int_distribution<int>(0, 8)(m_Random);
        return QString::fromLatin1(PHRASES[i]);
    }
    // Past the last filter row, the last name repeats.
    const int iRow = m_iTicks < FILTER_COUNT ? m_iTicks : FILTER_COUNT - 1;
    return QString::fromUtf8(GetFilterRow(iRow).pszName);
}

void CSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_Picture);
    QFont font("Arial");
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    const QString sz = Phrase();
    const int cx = p.fontMetrics().horizontalAdvance(sz);
    const int x = (width() - cx) / 2, y = m_Picture.height() - 48 + p.fontMetrics().ascent();
    // Outlined: black all around, then white on top.
    p.setPen(Qt::black);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            p.drawText(x + dx, y + dy, sz);
    p.setPen(Qt::white);
    p.drawText(x, y, sz);
}

QWidget* ShowSplash() {
    if (g_pSplash) return g_pSplash;
    auto* pSplash = new CSplash;
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect rc = pScreen->availableGeometry();
        pSplash->move(rc.center() - QPoint(pSplash->width() / 2, pSplash->height() / 2));
    }
    pSplash->show();
    g_pSplash = pSplash;
    return pSplash;
}

} // namespace ui
