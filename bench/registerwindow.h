#pragma once
// Opening the register window as a person waits for it: made (its table
// opened, the first text loaded and selected), shown, and its text painted.
#include "library/cadmemoria.h"
#include "richtext/wwdbrichedit.h"
#include "ui_cadmemoria.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <memory>

namespace registerwindow {

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

inline void opening(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = std::make_unique<TCadMemoria>(nullptr);
        PaintWatch watch;
        window->controls()->EditaTexto->viewport()->installEventFilter(&watch);
        window->show();
        for (int i = 0; i < 100 && !watch.painted; ++i)
            QApplication::processEvents();
        if (!watch.painted || window->controls()->EditaTexto->selLength() == 0) {
            state.SkipWithError("the register window did not show its text selected");
            break;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

}  // namespace registerwindow
