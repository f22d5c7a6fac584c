// Answers modal dialogs from a script: each dialog that opens gets the next
// step of the script (a step that leaves its dialog open keeps it; the next
// dialog to open gets the next step).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

class CModalScript {
public:
    using PFNStep = std::function<void(QWidget*)>;

    CModalScript() {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(5);
    }
    ~CModalScript() { EXPECT_TRUE(m_Steps.empty()) << m_Steps.size() << " steps never ran"; }

    // A step for a dialog of type T.
    template <class T> CModalScript& Then(std::function<void(T&)> fn) {
        m_Steps.push_back([fn](QWidget* p) {
            T* pDlg = qobject_cast<T*>(p);
            ASSERT_NE(pDlg, nullptr) << "unexpected dialog " << p->metaObject()->className();
            fn(*pDlg);
        });
        return *this;
    }

    // The dialog's OK or Cancel after fn.
    template <class T> CModalScript& ThenEnd(std::function<void(T&)> fn, bool bOk) {
        return Then<T>([fn, bOk](T& dlg) {
            if (fn) fn(dlg);
            QDialog& d = dlg;
            bOk ? d.accept() : d.reject();
        });
    }

private:
    void Poll() {
        QWidget* p = QApplication::activeModalWidget();
        if (!p) return;
        if (m_Steps.empty() || p->property("scripted").toBool()) {
            // A dialog nobody answers would hang the test: close it and fail.
            if (++m_nIdlePolls > 1000) {
                ADD_FAILURE() << "dialog left open: " << p->metaObject()->className();
                m_nIdlePolls = 0;
                if (auto* pDlg = qobject_cast<QDialog*>(p)) pDlg->reject();
            }
            return;
        }
        m_nIdlePolls = 0;
        p->setProperty("scripted", true);
        PFNStep step = std::move(m_Steps.front());
        m_Steps.pop_front();
        step(p);
        if (testing::Test::HasFatalFailure())
            if (auto* pDlg = qobject_cast<QDialog*>(p)) pDlg->reject();
    }

    QTimer m_Timer;
    std::deque<PFNStep> m_Steps;
    int m_nIdlePolls = 0;
};
