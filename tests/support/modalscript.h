#pragma once
// Acts on a modal window the code under test is about to show: `act` runs
// once a window of class W is the active modal widget (looked for every few
// milliseconds, so one opened from inside another is found too). The test
// fails when none shows within `timeoutMs`.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

template <class W>
void whenModal(std::function<void(W&)> act, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act = std::move(act), timeoutMs] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            act(*window);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no " << W::staticMetaObject.className() << " showed";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(5);
}

// The default locale for a test's scope, such as one with a comma for the
// decimal separator.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_previous;
};
