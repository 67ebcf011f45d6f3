// A text of 1 MiB of formatted RTF as the first row of the library, against
// reading that RTF into a shown control once, in the same run (into an empty
// control, and into one that holds the text already):
//  - the register window opening on it: made (its table opened, the text
//    loaded and selected), shown and painted, as a person waits for it;
//  - the editor window on it, as the register window opens it: a data-bound
//    rich edit on the row, the window opened with every bar and the ruler,
//    one change (a word made bold or plain again), then "&Save and Exit",
//    which writes the text into the field and shows it again in the control.
//
// Goals: register window / one read at most 1.5 (the text is read once);
// editor round trip / one read at most 3.
#include "bench/benchalias.h"
#include "bench/formatteddocument.h"
#include "bench/ratioreporter.h"
#include "bench/registerwindow.h"
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "library/cadmemoria.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "platform/ui/application.h"
#include "richtext/wwdbrichedit.h"
#include "richtext/wwricheditform.h"
#include "ui_cadmemoria.h"
#include "ui_wwricheditform.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// One row whose text is the formatted document, in a table of its own in
// shared memory where the machine has it.
class Library {
public:
    Library()
    {
        rtf = RtfWriter::write(*formattedDocument(1 << 20));
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite)
            ->insert(std::nullopt, {"Canção", "Autor", "Assunto", "Minha terra", rtf.toStdString()});
    }
    // The register window opens its table by the program's own alias.
    BenchAlias alias{"Tessalind"};
    QByteArray rtf;
};

Library& library()
{
    static Library l;
    return l;
}

// The register window's text: bound to the row, with the editor it opens.
struct RegisterText {
    QWidget window;
    TwwTable* table = TextsTable::make(&window, QStringLiteral("TabMemoria"), QStringLiteral("Tessalind"),
                                       QStringLiteral("Memorizar.DB"));
    TwwDataSource source;
    TwwDBRichEdit* text = new TwwDBRichEdit(&window);

    RegisterText()
    {
        source.setDataSet(table);
        text->setDataSource(&source);
        text->setDataField(QStringLiteral("Texto"));
        text->setRichEditVersion(2);
        text->setEditorOptions(reoShowLoad | reoShowSaveAs | reoShowSaveExit | reoShowPrint | reoShowPageSetup |
                               reoShowFormatBar | reoShowToolBar | reoShowStatusBar | reoShowHints | reoShowRuler |
                               reoShowInsertObject | reoCloseOnEscape | reoFlatButtons);
        text->setMeasurementUnits(TwwMeasurementUnits::muCentimeters);
        text->setGeometry(0, 0, 560, 300);
        window.resize(560, 300);
        window.show();
        table->Open();
    }
};

// Once the editor shows: one word's weight changed, then "&Save and Exit".
void changeOneWordAndSave()
{
    auto* form = qobject_cast<TwwRichEditForm*>(QApplication::activeModalWidget());
    if (!form) {
        QTimer::singleShot(0, changeOneWordAndSave);
        return;
    }
    TwwCustomRichEdit& edit = *form->RichEdit1;
    edit.setSelection(1, 5);
    edit.ToggleCharEffect(ceBold, !edit.selectionCharFormat().bold);
    form->controls()->SaveExit1->trigger();
}

void editorRoundTrip(benchmark::State& state)
{
    RegisterText reg;
    for (auto _ : state) {
        QTimer::singleShot(0, changeOneWordAndSave);
        const bool saved = reg.text->OpenEditor();
        if (!saved || !reg.text->isModified()) {
            state.SkipWithError("the editor did not save a changed text");
            break;
        }
    }
    reg.table->Cancel();
}

void registerWindow(benchmark::State& state)
{
    library();
    registerwindow::opening(state);
}

// Reading the RTF once into a shown control of `size`: one that holds the
// text already, or an empty one (`emptyFirst`), as the register window reads
// a row's text when it opens.
void readText(benchmark::State& state, QSize size, bool emptyFirst)
{
    QWidget window;
    TwwCustomRichEdit* text = new TwwCustomRichEdit(&window);
    text->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    for (auto _ : state) {
        if (emptyFirst) {
            state.PauseTiming();
            text->clear();
            state.ResumeTiming();
        }
        text->streamIn(library().rtf, RichEdit::Stream::Rtf);
        benchmark::DoNotOptimize(text->textLength());
    }
}

void readOnce(benchmark::State& state) { readText(state, QSize(560, 300), false); }

// The size of the register window's text.
void readIntoEmpty(benchmark::State& state) { readText(state, QSize(609, 595), true); }

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    // The program's own application object: its font substitutions shape the layout.
    Application app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("text: %lld bytes of RTF\n", (long long)library().rtf.size());
    benchmark::RegisterBenchmark("readOnce", readOnce)->MinTime(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readIntoEmpty", readIntoEmpty)->MinTime(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("registerWindow", registerWindow)->MinTime(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editorRoundTrip", editorRoundTrip)->MinTime(3)->Unit(benchmark::kMillisecond);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both run on this thread alone; processor time is the steadier clock on a
    // loaded machine, wall time says what a person waits.
    using Clock = RatioReporter::Clock;
    // The library names a run after its minimum time.
    const char* const roundTrip = "editorRoundTrip/min_time:3.000";
    const char* const read = "readOnce/min_time:3.000";
    const char* const readEmpty = "readIntoEmpty/min_time:3.000";
    const char* const opening = "registerWindow/min_time:3.000";
    std::printf("\nratios (goal: at most 1.5):\n");
    std::printf("  register window / one read, processor time    %6.2f\n",
                reporter.ratio(opening, Clock::Cpu, readEmpty, Clock::Cpu));
    std::printf("  register window / one read, wall time         %6.2f\n",
                reporter.ratio(opening, Clock::Real, readEmpty, Clock::Real));
    std::printf("\nratios (goal: at most 3):\n");
    std::printf("  editor round trip / one read, processor time  %6.2f\n",
                reporter.ratio(roundTrip, Clock::Cpu, read, Clock::Cpu));
    std::printf("  editor round trip / one read, wall time       %6.2f\n",
                reporter.ratio(roundTrip, Clock::Real, read, Clock::Real));
    benchmark::Shutdown();
    return 0;
}
