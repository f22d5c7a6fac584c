// The splash window shown while the main window comes up: the program's
// picture with names running past, about three to four seconds, after which
// it closes and deletes itself (connect to its destroyed() signal for what
// follows it, such as the tip of the day).
#pragma once

#include <QPixmap>
#include <QWidget>

#include <random>

class QTimer;

namespace ui {

class CSplash : public QWidget {
public:
    static constexpr int LAST_TICK = 109;

    CSplash();
    int Ticks() const { return m_iTicks; }
    // One step of the timer: the next name, and the end after the last one.
    void Tick();
    // The text the next paint draws.
    QString Phrase();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_Picture;
    QTimer* m_pTimer;
    int m_iTicks = 0;
    std::minstd_rand m_Random;
};

// Shows the splash window (only one at a time: a second call while it is up
// returns the same window).
QWidget* ShowSplash();

} // namespace ui
