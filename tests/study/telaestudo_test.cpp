// The study window, as a learner uses it by keyboard and mouse: the text
// with its formatting, hiding by steps, first letters, peeking, typing the
// text and the map, and what the next study finds.
#include "study/avaliacao.h"
#include "study/studytext.h"
#include "study/telaestudo.h"
#include "tests/study/studyfixture.h"
#include "study/worksheetdialog.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/modalscript.h"
#include "tests/support/pdftext.h"
#include "ui_avaliacao.h"
#include "ui_telaestudo.h"
#include "ui_worksheetdialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Every window in these tests reads time through the clock set here. The function reads the member
// clock at each call, so a test that moves clock forward changes what the window sees next.
class StudyWindow : public StudyFixture {
protected:
    StudyWindow() { TTelaEstudo::setClock([this] { return clock; }); }
    // Sets an empty clock, so no later window calls into this fixture after it is gone.
    ~StudyWindow() override { TTelaEstudo::setClock({}); }

    // Builds a window over the given content, with a fresh PracticeRecord on the fixture's
    // library. A nullopt id is a text not stored yet. The window is shown and made active so that
    // Alt shortcuts reach it.
    std::unique_ptr<TTelaEstudo> open(std::optional<std::int64_t> id, const QByteArray& content = kPoemRtf)
    {
        auto window = std::make_unique<TTelaEstudo>(
            nullptr, TTelaEstudo::Source{content, QStringLiteral("Canção do exílio"), QStringLiteral("Gonçalves Dias"), id, std::nullopt},
            std::make_unique<PracticeRecord>("Tessalind", "Memorizar.DB"));
        // A fixed seed gives the same hiding order in every run, which the expected strings below
        // rely on.
        window->setSeed(20260101);
        window->show();
        QApplication::setActiveWindow(window.get());
        return window;
    }
    std::unique_ptr<TTelaEstudo> open() { return open(poem); }

    static StudyText* text(TTelaEstudo& w) { return w.controls()->TextoEstudo; }
    // The text as shown now: hidden words as underscores, paragraphs separated by U+2029 and line
    // breaks within a paragraph by U+2028.
    static QString shown(TTelaEstudo& w) { return text(w)->rawText(); }
    static int hiddenCount(TTelaEstudo& w)
    {
        int n = 0;
        for (int i = 0; i < int(w.words().size()); ++i)
            n += w.hidden(i);
        return n;
    }
    static QString word(TTelaEstudo& w, int i)
    {
        // Reads from originalText, not the shown text, so the word is spelled out even while it is
        // hidden.
        const TextWord& tw = w.words()[std::size_t(i)];
        return text(w)->originalText().mid(tw.start, tw.length);
    }
    // Returns the index of the first word spelled exactly so, or -1 if there is none.
    static int wordIndex(TTelaEstudo& w, const QString& spelled)
    {
        for (int i = 0; i < int(w.words().size()); ++i)
            if (word(w, i) == spelled)
                return i;
        return -1;
    }
    // An Alt letter presses its button, which clicks when it lets go a
    // moment later; a second Alt letter before that would be taken for the
    // same click, so wait for the button itself rather than for a time that
    // a loaded machine may overrun.
    static void alt(TTelaEstudo& w, Qt::Key key)
    {
        // QTRY polls until no button is down, giving up after 5000 ms.
        QTest::keyClick(&w, key, Qt::AltModifier);
        const QList<QAbstractButton*> buttons = w.findChildren<QAbstractButton*>();
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(buttons.begin(), buttons.end(),
                                              [](const QAbstractButton* b) { return b->isDown(); }),
                                 5000);
    }
    // A click in the middle of word i as it is shown.
    static void clickWord(TTelaEstudo& w, int i)
    {
        StudyText* t = text(w);
        // shownPosition maps an offset in the original text to the shown one. The two can differ
        // once a map inserts text. The click lands halfway between the left edges of the word's
        // first two characters, so inside its first letter.
        const int at = t->shownPosition(int(w.words()[std::size_t(i)].start));
        const QRect a = t->positionRect(at);
        const QRect b = t->positionRect(at + 1);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint((a.left() + b.left()) / 2, a.center().y()));
    }
    static QString spoken(TTelaEstudo& w)
    {
        // The text a screen reader gets from the widget that owns the viewport. It is empty when
        // no accessible text interface exists.
        QWidget* view = text(w)->viewport()->parentWidget();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
        return iface && iface->textInterface() ? iface->textInterface()->text(0, iface->textInterface()->characterCount())
                                               : QString();
    }

    std::int64_t clock = 1767225600;  // 2026-01-01
};

TEST_F(StudyWindow, ShowsTheTextWithItsFormattingTitleAndAuthor)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Estudo: Canção do exílio — Gonçalves Dias"));
    StudyText* t = text(*w);
    const QString raw = shown(*w);
    // The title is its own paragraph. "Minha…" and "Onde…" share one paragraph, broken by a line
    // separator.
    EXPECT_TRUE(raw.startsWith(QStringLiteral("Canção do exílio\u2029Minha terra tem palmeiras,\u2028Onde")));
    // One character inside the title is bold, and one inside "Minha" is not.
    t->setSelection(1, 1);
    EXPECT_TRUE(t->selectionCharFormat().bold);
    t->setSelection(int(raw.indexOf(u"Minha")) + 1, 1);
    EXPECT_FALSE(t->selectionCharFormat().bold);
    t->setSelection(int(raw.indexOf(u"aves")), 0);
    EXPECT_EQ(t->paragraphFormat().numbering, ParaFormat::Number::Bullet);
    // 20 words: 3 in the title, 4 and 4 in the next two lines, 5 and 4 in the list. The bullet
    // mark is not a word.
    EXPECT_EQ(w->words().size(), 20u);
    // Loading the text records no error message.
    EXPECT_EQ(errors.messages(), QStringList());
}

TEST_F(StudyWindow, EachStepHidesItsShareAndTheLastHidesEveryWord)
{
    auto w = open();
    const int words = int(w->words().size());
    // At step 0 nothing is hidden, and BotaoVoltar cannot go back any further.
    EXPECT_EQ(hiddenCount(*w), 0);
    EXPECT_EQ(w->controls()->LabelPasso->text(), QStringLiteral("Passo 0 de 5: o texto inteiro"));
    EXPECT_FALSE(w->controls()->BotaoVoltar->isEnabled());
    for (int step = 1; step <= 5; ++step) {
        alt(*w, Qt::Key_A);
        EXPECT_EQ(w->step(), step);
        // The window hides exactly what the schedule counts for 20 words and 5 steps. At step 2
        // that is round(20 × 2 / 5) = 8.
        EXPECT_EQ(hiddenCount(*w), HidingSchedule::hiddenCount(words, 5, step));
        // A hidden word shows one underscore a letter; the others as they are.
        for (int i = 0; i < words; ++i) {
            // letters() counts only a word's letters, so "palmeiras," is compared on its 9 letters
            // and the comma is left out.
            const int at = text(*w)->shownPosition(int(w->words()[std::size_t(i)].start));
            const QString here = shown(*w).mid(at, TextWords::letters(word(*w, i)));
            EXPECT_EQ(here, w->hidden(i) ? QString(TextWords::letters(word(*w, i)), u'_') : word(*w, i)) << i;
        }
    }
    // Every word, the last of a line, of the text and "lá." before its stop.
    EXPECT_TRUE(TextWords::find(shown(*w)).empty()) << shown(*w).toStdString();
    // "lá" has two letters, so the text ends in two underscores and its full stop.
    EXPECT_TRUE(shown(*w).endsWith(QStringLiteral("__.")));
    EXPECT_EQ(w->controls()->LabelPasso->text(), QStringLiteral("Passo 5 de 5: todas as palavras ocultas"));
    // At the last step BotaoAvancar is disabled, so a further Alt+A keeps step 5. Alt+V goes back
    // one step, and the hidden count follows the schedule back down.
    EXPECT_FALSE(w->controls()->BotaoAvancar->isEnabled());
    alt(*w, Qt::Key_A);
    EXPECT_EQ(w->step(), 5);
    alt(*w, Qt::Key_V);
    EXPECT_EQ(w->step(), 4);
    EXPECT_EQ(hiddenCount(*w), HidingSchedule::hiddenCount(words, 5, 4));
    // The text kept is never touched.
    EXPECT_TRUE(text(*w)->originalText().contains(u"Sabiá"));
}

TEST_F(StudyWindow, FirstLettersShowEachHiddenWordsFirstLetter)
{
    auto w = open();
    // Alt+P checks EstiloIniciais. Each hidden word then shows its first letter followed by one
    // underscore per remaining letter: "Canção" becomes "C_____".
    alt(*w, Qt::Key_P);
    EXPECT_TRUE(w->controls()->EstiloIniciais->isChecked());
    for (int step = 0; step < 5; ++step)
        alt(*w, Qt::Key_A);
    EXPECT_TRUE(shown(*w).startsWith(QStringLiteral("C_____ d_ e_____\u2029M____ t____ t__ p________,\u2028O___")));
    // Alt+S returns the hidden words to underscores only.
    alt(*w, Qt::Key_S);
    EXPECT_TRUE(shown(*w).startsWith(QStringLiteral("______ __ ______\u2029")));
}

TEST_F(StudyWindow, AHiddenWordReadsAsOcultaToAScreenReader)
{
    auto w = open();
    for (int step = 0; step < 5; ++step)
        alt(*w, Qt::Key_A);
    // A screen reader hears "oculta" for each hidden word. Paragraph and line separators both
    // reach it as newlines, and punctuation is kept.
    const QString said = spoken(*w);
    EXPECT_FALSE(said.contains(u'_')) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("palmeiras")));
    EXPECT_TRUE(said.startsWith(QStringLiteral("oculta oculta oculta\noculta oculta oculta oculta,\noculta")))
        << said.toStdString();
    // The caret, where a reader finds it, on the spoken text.
    QWidget* view = text(*w)->viewport()->parentWidget();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    // The caret at the start of word 3, "Minha", maps onto the spoken text just after the first
    // newline, because the title's three words fill the first line.
    text(*w)->setSelection(text(*w)->shownPosition(int(w->words()[3].start)), 0);
    EXPECT_EQ(iface->textInterface()->cursorPosition(), int(said.indexOf(u'\n')) + 1);
    // The text view carries its own accessible name.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Texto em estudo"));
}

TEST_F(StudyWindow, APeekedWordShowsForAMomentAndCountsAsMissed)
{
    auto w = open();
    for (int step = 0; step < 5; ++step)
        alt(*w, Qt::Key_A);
    const int palmeiras = wordIndex(*w, QStringLiteral("palmeiras"));
    // Clicking a hidden word reveals only that word. After kPeekMs it is hidden again; the extra
    // 300 ms leave room for the timer.
    clickWord(*w, palmeiras);
    EXPECT_TRUE(shown(*w).contains(u"palmeiras"));
    EXPECT_FALSE(shown(*w).contains(u"terra"));
    QTest::qWait(TTelaEstudo::kPeekMs + 300);
    EXPECT_FALSE(shown(*w).contains(u"palmeiras"));

    // By the keyboard: the caret on a hidden word, then Space.
    const int sabia = wordIndex(*w, QStringLiteral("Sabiá"));
    text(*w)->setFocus();
    // The caret is placed one character inside "Sabiá", so Space peeks at that word as well.
    text(*w)->setSelection(text(*w)->shownPosition(int(w->words()[std::size_t(sabia)].start)) + 1, 0);
    QTest::keyClick(text(*w)->viewport()->parentWidget(), Qt::Key_Space);
    EXPECT_TRUE(shown(*w).contains(u"Sabiá"));
    // Closing the window writes the session. Peeked words are listed in the order they were
    // peeked, and the mode stays Underscores because the style was never changed.
    w->close();
    const auto sessions = PracticeRecord("Tessalind", "Memorizar.DB").sessions(poem);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].missed, (QStringList{QStringLiteral("palmeiras"), QStringLiteral("Sabiá")}));
    EXPECT_EQ(sessions[0].mode, PracticeRecord::Mode::Underscores);
    // Every word hidden and two peeked: 18 of 20 recalled.
    ASSERT_TRUE(sessions[0].score);
    // Every word hidden and two peeked: (20 - 2) / 20 = 0.9.
    EXPECT_DOUBLE_EQ(*sessions[0].score, 0.9);
}

TEST_F(StudyWindow, TypingTheTextShowsTheMapAndTheScore)
{
    auto w = open();
    for (int step = 0; step < 5; ++step)
        alt(*w, Qt::Key_A);
    // The typed text goes into the Digitado box.
    QPlainTextEdit* box = w->controls()->Digitado;
    box->setFocus();
    // "exílio" left out, "bela" put in, "Sabia" without its accent,
    // "gorjeam" for "gorjeiam" (a letter left out), "cá" for "lá".
    // (The test keyboard types no accents: what it cannot type goes in as pasted.)
    box->insertPlainText(QStringLiteral("Canção do\nMinha bela terra tem palmeiras,\nOnde canta o Sabia;\n"
                                        "As aves, que aqui gorjeam,\nNão gorjeiam como cá."));
    // Alt+C checks the typed text against the text and builds the map.
    alt(*w, Qt::Key_C);
    ASSERT_TRUE(w->map());
    // The counts are 16 right; 2 near ("Sabia", "gorjeam"); 1 wrong ("cá"); 1 missing ("exílio");
    // 1 extra ("bela"). The score is (16 + 2 / 2) / 20 = 0.85.
    EXPECT_EQ(w->map()->counts(), (RecallAlignment::Counts{16, 2, 1, 1, 1}));
    // The result uses a decimal comma and a no-break space before the percent sign.
    EXPECT_EQ(w->controls()->Resultado->text(),
              QStringLiteral("Nota: 85,0\u00a0%. Certas: 16; quase: 2; erradas: 1; faltaram: 1; a mais: 1."));
    // The map on the text: every word shown, the extra word where it was
    // typed, the wrong one with what was typed.
    const QString map = shown(*w);
    // The map replaces the text: an extra word is marked with "+" where it was typed, and a wrong
    // word is followed by what was typed, in parentheses.
    EXPECT_TRUE(map.contains(QStringLiteral("Minha +bela terra"))) << map.toStdString();
    EXPECT_TRUE(map.contains(QStringLiteral("como lá (cá).")));
    EXPECT_TRUE(map.contains(QStringLiteral("exílio")));
    // To a screen reader the missing word is marked "(faltou)" once, and a wrong word reads with
    // "errada:" before what was typed.
    EXPECT_EQ(spoken(*w).count(QStringLiteral("(faltou)")), 1);
    EXPECT_TRUE(spoken(*w).contains(QStringLiteral("lá (errada: cá)")));
    StudyText* t = text(*w);
    t->setSelection(int(map.indexOf(u"exílio")) + 1, 1);
    // The missing word is drawn with a background colour.
    EXPECT_FALSE(t->selectionCharFormat().noBackColor);
    // A step takes the map away.
    alt(*w, Qt::Key_V);
    EXPECT_FALSE(w->map());
    alt(*w, Qt::Key_L);
    EXPECT_TRUE(box->toPlainText().isEmpty());

    w->close();
    const auto sessions = PracticeRecord("Tessalind", "Memorizar.DB").sessions(poem);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].mode, PracticeRecord::Mode::Recall);
    EXPECT_DOUBLE_EQ(*sessions[0].score, 0.85);
    // Missed lists the missing and the wrong words in text order. Near words such as "Sabiá" are
    // not listed.
    EXPECT_EQ(sessions[0].missed, (QStringList{QStringLiteral("exílio"), QStringLiteral("lá")}));
}

TEST_F(StudyWindow, NothingTypedChecksNothing)
{
    auto w = open();
    // With an empty box, checking builds no map and shows a prompt. The closed window then records
    // no session.
    alt(*w, Qt::Key_C);
    EXPECT_FALSE(w->map());
    EXPECT_EQ(w->controls()->Resultado->text(), QStringLiteral("Digite o texto de memória antes de conferir."));
    w->close();
    EXPECT_TRUE(PracticeRecord("Tessalind", "Memorizar.DB").sessions().empty()) << "nothing done, nothing recorded";
}

// The next day: the words missed come first, at every step, until recalled
// right twice; the settings of the last session come back.
TEST_F(StudyWindow, TheNextStudyHidesTheWordsMissedFirstAndKeepsTheSettings)
{
    {
        auto w = open();
        // Changes every setting that should come back: first-letter style, 7 steps and size 150.
        // The size is found by its data, not by its position in the list.
        alt(*w, Qt::Key_P);
        w->controls()->Passos->setValue(7);
        w->controls()->Tamanho->setCurrentIndex(w->controls()->Tamanho->findData(150));
        for (int step = 0; step < 7; ++step)
            alt(*w, Qt::Key_A);
        // Espiar is called directly with a word index, which the session records as a peek.
        w->Espiar(wordIndex(*w, QStringLiteral("palmeiras")));
        w->Espiar(wordIndex(*w, QStringLiteral("gorjeiam")));
        w->close();
    }
    // Moves the clock forward one day (86400 seconds) before the next study.
    clock += 86400;
    auto w = open();
    EXPECT_EQ(w->steps(), 7);
    EXPECT_TRUE(w->controls()->EstiloIniciais->isChecked());
    EXPECT_EQ(w->controls()->Tamanho->currentData().toInt(), 150);
    EXPECT_EQ(text(*w)->zoom(), 150);
    // The summary gives one study, its score of 18/20 = 90 % and the two words peeked.
    EXPECT_EQ(w->controls()->Progresso->text(),
              QStringLiteral("Estudado 1 vez; o último estudo em 01/01/2026, nota 90,0\u00a0%. 2 palavras a rever."));
    // After one step of 7, both missed words are already hidden, although that step hides only
    // round(20 / 7) = 3 words.
    alt(*w, Qt::Key_A);
    EXPECT_TRUE(w->hidden(wordIndex(*w, QStringLiteral("palmeiras"))));
    EXPECT_TRUE(w->hidden(wordIndex(*w, QStringLiteral("gorjeiam"))));
    w->close();
}

TEST_F(StudyWindow, RecalledRightTwiceAWordIsNoLongerPending)
{
    // Plain content with 8 words, with no RTF formatting.
    const QString poemText = QStringLiteral("Minha terra tem palmeiras onde canta o sabiá");
    const auto studyOnce = [&](const QString& typed) {
        auto w = open(poem, poemText.toUtf8());
        w->controls()->Digitado->setPlainText(typed);
        // Clicking BotaoConferir directly checks the typed text.
        w->BotaoConferirClick();
        w->close();
        clock += 86400;
    };
    // "coqueiros" in place of "palmeiras" leaves one word pending.
    studyOnce(QStringLiteral("Minha terra tem coqueiros onde canta o sabiá"));
    auto pending = [&] { return PracticeRecord("Tessalind", "Memorizar.DB").text(poem)->memory.pendingCount(); };
    EXPECT_EQ(pending(), 1);
    studyOnce(poemText);
    // One right recall is not enough. The second right recall clears the word.
    EXPECT_EQ(pending(), 1);
    studyOnce(poemText);
    EXPECT_EQ(pending(), 0);
}

// The text edited between two studies: the words that stay keep what was
// learnt of them.
TEST_F(StudyWindow, AnEditedTextKeepsTheHistoryOfItsWords)
{
    {
        // The same 8-word line as a plain text. Peeking at "palmeiras" records one miss on it.
        auto w = open(poem, QByteArray("Minha terra tem palmeiras onde canta o sabiá"));
        for (int step = 0; step < 5; ++step)
            alt(*w, Qt::Key_A);
        w->Espiar(wordIndex(*w, QStringLiteral("palmeiras")));
        w->close();
    }
    // "bela" is inserted, moving "palmeiras" from index 3 to 4.
    auto w = open(poem, QByteArray("Minha bela terra tem palmeiras onde canta o sabiá"));
    const int palmeiras = wordIndex(*w, QStringLiteral("palmeiras"));
    EXPECT_EQ(palmeiras, 4);
    alt(*w, Qt::Key_A);
    EXPECT_TRUE(w->hidden(palmeiras)) << "still the word to review";
    w->close();
    // The memory follows each word, not its position. Index 4 keeps the single miss of
    // "palmeiras", and the new word at index 1 starts with none.
    const auto memory = PracticeRecord("Tessalind", "Memorizar.DB").text(poem)->memory;
    EXPECT_EQ(memory.words()[4].word, QStringLiteral("palmeiras"));
    EXPECT_EQ(memory.words()[4].misses, 1u);
    EXPECT_EQ(memory.words()[1].misses, 0u);
}

// The poem has two stanzas: its title with its first lines, and, after a
// blank line, the list.
TEST_F(StudyWindow, AStanzaIsStudiedAloneTheOthersGreyed)
{
    auto w = open();
    QComboBox* parts = w->controls()->Trecho;
    // Three entries: the whole text and its two stanzas.
    ASSERT_EQ(parts->count(), 3);
    EXPECT_EQ(parts->itemText(0), QStringLiteral("Texto inteiro (20 palavras)"));
    EXPECT_EQ(parts->itemText(2), QStringLiteral("Estrofe 2: As aves que aqui…"));
    parts->setCurrentIndex(2);
    // part() gives the indexes of the first and last word of the chosen stanza.
    const auto [first, last] = w->part();
    EXPECT_EQ(word(*w, first), QStringLiteral("As"));
    EXPECT_EQ(word(*w, last), QStringLiteral("lá"));
    for (int step = 0; step < 5; ++step)
        alt(*w, Qt::Key_A);
    // The first stanza stays fully shown. Only the chosen stanza is hidden.
    EXPECT_TRUE(shown(*w).startsWith(QStringLiteral("Canção do exílio\u2029Minha terra tem palmeiras,")));
    EXPECT_TRUE(shown(*w).endsWith(QStringLiteral("__ ____, ___ ____ ________,\u2029___ ________ ____ __.")));
    StudyText* t = text(*w);
    t->setSelection(1, 1);
    // The other stanza has an explicit colour, not the automatic one.
    EXPECT_FALSE(t->selectionCharFormat().autoColor) << "the other stanza greyed";
    // The check covers only the stanza: "Nao" is near, and the words outside the stanza are not
    // counted as missing.
    w->controls()->Digitado->setPlainText(QStringLiteral("As aves que aqui gorjeiam Nao gorjeiam como lá"));
    alt(*w, Qt::Key_C);
    EXPECT_EQ(w->map()->counts(), (RecallAlignment::Counts{8, 1, 0, 0, 0}));
    w->close();
    const auto sessions = PracticeRecord("Tessalind", "Memorizar.DB").sessions(poem);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_FALSE(sessions[0].part.isEmpty());
    // The stanza has 9 words.
    EXPECT_EQ(sessions[0].words, 9);
    // And the part studied comes back with the text.
    auto again = open();
    EXPECT_EQ(again->controls()->Trecho->currentIndex(), 2);
    EXPECT_EQ(again->part(), std::pair(first, last));
}

TEST_F(StudyWindow, ATextNotYetStoredIsStudiedButNotRecorded)
{
    auto w = open(std::nullopt);
    EXPECT_EQ(w->controls()->Progresso->text(),
              QStringLiteral("Este texto ainda não foi gravado na biblioteca: este estudo não será registrado."));
    alt(*w, Qt::Key_A);
    w->close();
    EXPECT_TRUE(PracticeRecord("Tessalind", "Memorizar.DB").sessions().empty());
}

// The opener's side of a review, as the window sees it: whether a part is
// a card, and the grades it is given.
class Reviews : public SessionReview {
public:
    // Stores every graded session in the caller's vector. The whole text is always a card; a
    // stanza is a card only when the flag says so.
    explicit Reviews(std::vector<Graded>& graded, bool stanzasAreCards = false)
        : m_graded(graded), m_stanzas(stanzasAreCards)
    {
    }
    bool reviews(QStringView, const WordMemory&, const StudySettings&, const QString& part) const override
    {
        // An empty part stands for the whole text.
        return part.isEmpty() || m_stanzas;
    }
    void opened(std::int64_t, QStringView, const WordMemory&, const StudySettings&) override {}
    void graded(const Graded& session) override { m_graded.push_back(session); }

private:
    std::vector<Graded>& m_graded;
    bool m_stanzas;
};

TEST_F(StudyWindow, AReviewEndsWithTheGradeProposedFromTheScoreOrTheLearnersOwn)
{
    std::vector<SessionReview::Graded> graded;
    // Builds a window with a Reviews object as its fourth argument, so the window asks for a grade
    // when it closes.
    const auto reviewing = [&](bool stanzasAreCards = false) {
        auto w = std::make_unique<TTelaEstudo>(
            nullptr,
            TTelaEstudo::Source{kPoemRtf, QStringLiteral("Canção do exílio"), QStringLiteral("Gonçalves Dias"), poem,
                                std::nullopt},
            std::make_unique<PracticeRecord>("Tessalind", "Memorizar.DB"), std::make_unique<Reviews>(graded, stanzasAreCards));
        w->setSeed(20260101);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    };
    // What the box asked, and the button pressed (none: Enter).
    QStringList asked;
    // Handles the next TAvaliacao box. It records the question and the proposal joined by "|" and
    // checks that every control has a name. It then clicks the given grade, or presses Enter to
    // accept the proposal.
    const auto answer = [&](std::optional<SessionReview::Grade> press) {
        whenModal<TAvaliacao>([&, press](TAvaliacao& box) {
            asked << box.controls()->Pergunta->text() + u'|' + box.controls()->Proposta->text();
            EXPECT_EQ(unnamedControls(box), QStringList());
            if (press)
                box.button(*press)->click();
            else
                QTest::keyClick(&box, Qt::Key_Return);
        });
    };
    {
        // A recall of 85 %: "Difícil" proposed, taken with Enter.
        auto w = reviewing();
        EXPECT_TRUE(w->reviewing());
        // No score exists before the typed text is checked.
        EXPECT_FALSE(w->sessionScore());
        w->controls()->Digitado->setPlainText(QStringLiteral("Canção do\nMinha bela terra tem palmeiras,\nOnde canta o Sabia;\n"
                                                             "As aves, que aqui gorjeam,\nNão gorjeiam como cá."));
        alt(*w, Qt::Key_C);
        EXPECT_DOUBLE_EQ(*w->sessionScore(), 0.85);
        // The clock moves forward before closing, and the grade carries the later time. So the
        // grade's time is taken when the window closes, not when it opens.
        clock += 300;
        answer(std::nullopt);
        w->close();
        ASSERT_EQ(graded.size(), 1u);
        EXPECT_EQ(asked.value(0), QStringLiteral("Nota: 85,0\u00a0%. Como foi a revisão de “Canção do exílio”?|"
                                                 "Proposta pela nota: Difícil."));
        EXPECT_EQ(graded[0].text, poem);
        EXPECT_TRUE(graded[0].part.isEmpty());
        EXPECT_EQ(graded[0].time, clock);
        EXPECT_DOUBLE_EQ(graded[0].score, 0.85);
        // A score of 0.85 leads to Hard being proposed and accepted.
        EXPECT_EQ(graded[0].grade, SessionReview::Grade::Hard);
    }
    {
        // Every word hidden and none peeked at: 100 %, "Bom" proposed; the
        // learner says "Fácil".
        auto w = reviewing();
        for (int step = 0; step < 5; ++step)
            alt(*w, Qt::Key_A);
        // All words hidden with none peeked gives 100 %, so Good is proposed, but the learner
        // picks Easy.
        answer(SessionReview::Grade::Easy);
        w->close();
        ASSERT_EQ(graded.size(), 2u);
        EXPECT_TRUE(asked.value(1).endsWith(QStringLiteral("Proposta pela nota: Bom.")));
        EXPECT_EQ(graded[1].grade, SessionReview::Grade::Easy);
    }
    {
        // A session without a score, and one on a part that is no card, ask
        // nothing.
        auto w = reviewing();
        // Switching to a stanza that is not a card turns reviewing off, so the session asks
        // nothing and the two vectors keep their sizes.
        alt(*w, Qt::Key_A);
        w->controls()->Trecho->setCurrentIndex(2);
        EXPECT_FALSE(w->reviewing());
        for (int step = 0; step < 5; ++step)
            alt(*w, Qt::Key_A);
        w->close();
        EXPECT_EQ(graded.size(), 2u);
        EXPECT_EQ(asked.size(), 2);
    }
    {
        // A stanza that is a card is graded under its part's name and label.
        auto w = reviewing(true);
        // With stanzas as cards, the stanza is reviewed and graded under its own part and label.
        w->controls()->Trecho->setCurrentIndex(2);
        EXPECT_TRUE(w->reviewing());
        for (int step = 0; step < 5; ++step)
            alt(*w, Qt::Key_A);
        answer(SessionReview::Grade::Good);
        w->close();
        ASSERT_EQ(graded.size(), 3u);
        EXPECT_FALSE(graded[2].part.isEmpty());
        EXPECT_EQ(graded[2].partLabel, QStringLiteral("Estrofe 2: As aves que aqui…"));
        EXPECT_EQ(graded[2].grade, SessionReview::Grade::Good);
        EXPECT_TRUE(asked.value(2).startsWith(
            QStringLiteral("Nota: 100,0\u00a0%. Como foi a revisão de “Canção do exílio”, Estrofe 2: As aves que aqui…?")));
    }
}

// Opened on a part, the study starts there, whatever the last study was.
TEST_F(StudyWindow, TheOpenerMayNameThePartToStudy)
{
    auto first = open();
    first->controls()->Trecho->setCurrentIndex(2);
    // The stanza's word range, to compare after reopening.
    const std::pair<int, int> stanza = first->part();
    alt(*first, Qt::Key_A);
    first->close();
    // The part name that the last session stored.
    const QString name = PracticeRecord("Tessalind", "Memorizar.DB").sessions(poem).back().part;
    ASSERT_FALSE(name.isEmpty());

    const auto openOn = [&](const QString& part) {
        return std::make_unique<TTelaEstudo>(
            nullptr,
            TTelaEstudo::Source{kPoemRtf, QStringLiteral("Canção do exílio"), QStringLiteral("Gonçalves Dias"), poem, part},
            std::make_unique<PracticeRecord>("Tessalind", "Memorizar.DB"));
    };
    // An empty part opens the whole text, although the last session studied the stanza.
    auto whole = openOn(QString());
    EXPECT_EQ(whole->controls()->Trecho->currentIndex(), 0);
    EXPECT_EQ(whole->part(), std::pair(0, int(whole->words().size()) - 1));
    whole->close();
    auto named = openOn(name);
    EXPECT_EQ(named->controls()->Trecho->currentIndex(), 2);
    EXPECT_EQ(named->part(), stanza);
}

// The lines of the text as the window shows it now.
QStringList shownLines(const QString& raw)
{
    // Both separators become newlines, so the lines compare with the worksheet's lines.
    QString text = raw;
    text.replace(QChar(0x2028), u'\n').replace(QChar(0x2029), u'\n');
    return text.split(u'\n');
}

TEST_F(StudyWindow, AWorksheetHidesTheWordsTheWindowHides)
{
    auto w = open();
    // Two steps, so round(20 × 2 / 5) = 8 words are hidden.
    alt(*w, Qt::Key_A);
    alt(*w, Qt::Key_A);
    const QStringList whole = shownLines(shown(*w));
    QStringList stanza;
    const QString pdf = QString::fromStdString(dir.file("folha.pdf"));
    whenModal<WorksheetDialog>([&](WorksheetDialog& d) {
        // The dialog starts from the window's state: step 2 of 5 in step form, no first letters,
        // the same lines as shown and three parts.
        EXPECT_EQ(d.controls()->Passo->value(), 2);
        EXPECT_EQ(d.controls()->Passo->maximum(), 5);
        EXPECT_TRUE(d.controls()->FormaPasso->isChecked());
        EXPECT_FALSE(d.controls()->PrimeiraLetra->isChecked());
        EXPECT_EQ(d.controls()->Trecho->count(), 3);
        EXPECT_EQ(d.sheet().lines(), whole);
        EXPECT_EQ(d.controls()->Resumo->text().section(QStringLiteral(" · "), 1),
                  QStringLiteral("Passo 2 de 5: 8 de 20 palavras ocultas"));
        EXPECT_EQ(unnamedControls(d), QStringList());
        // Choosing the stanza, then first letters for every word, disables the step. The sheet
        // then shows each word of the stanza as a first letter.
        d.controls()->Trecho->setCurrentIndex(2);
        stanza = d.sheet().lines();
        d.controls()->FormaIniciais->setChecked(true);
        EXPECT_FALSE(d.controls()->Passo->isEnabled());
        EXPECT_EQ(d.sheet().lines().value(0), QStringLiteral("A_ a___, q__ a___ g_______,"));
        d.saveAsPdf(pdf);
    });
    alt(*w, Qt::Key_I);
    const QStringList printed = pdfLines(pdf);
    // The printed text is compared only where havePdfToText says it can be extracted.
    if (havePdfToText()) {
        EXPECT_EQ(firstMissingInOrder(printed, {QStringLiteral("Canção do exílio"), QStringLiteral("Gonçalves Dias"),
                                               QStringLiteral("A_ a___, q__ a___ g_______,"),
                                               QStringLiteral("N__ g_______ c___ l_.")}),
                  QString())
            << printed.join(u'\n').toStdString();
    }

    // The stanza's sheet hides what the window hides when it studies the
    // stanza at that step.
    w->controls()->Trecho->setCurrentIndex(2);
    // The window then studies the stanza at the same two steps as the sheet.
    w->BotaoAvancarClick();
    w->BotaoAvancarClick();
    EXPECT_EQ(stanza, shownLines(shown(*w)).mid(4));
    w->close();
}

TEST_F(StudyWindow, AWorksheetShowsTheHiddenWordsFirstLettersWhenTheWindowDoes)
{
    auto w = open();
    // Three steps in first-letter style: round(20 × 3 / 5) = 12 words are hidden.
    w->controls()->EstiloIniciais->setChecked(true);
    for (int step = 0; step < 3; ++step)
        w->BotaoAvancarClick();
    const QStringList shownNow = shownLines(shown(*w));
    whenModal<WorksheetDialog>([&](WorksheetDialog& d) {
        EXPECT_TRUE(d.controls()->FormaPasso->isChecked());
        EXPECT_TRUE(d.controls()->PrimeiraLetra->isChecked());
        EXPECT_EQ(d.sheet().lines(), shownNow);
        EXPECT_TRUE(d.controls()->Resumo->text().endsWith(QStringLiteral("12 de 20 palavras ocultas, com a primeira letra")))
            << d.controls()->Resumo->text().toStdString();
        d.controls()->FormaIniciais->setChecked(true);
        // Choosing FormaIniciais disables PrimeiraLetra.
        EXPECT_FALSE(d.controls()->PrimeiraLetra->isEnabled());
        d.reject();
    });
    w->BotaoFolhaClick();
    w->close();
}

// "Salvar PDF…": the file chosen in the file dialog; a file that
// cannot be written is said, and the dialog stays for another try.
TEST_F(StudyWindow, AWorksheetIsSavedWhereThePersonChooses)
{
    auto w = open();
    // The folder "nao-ha" does not exist, so writing there fails.
    const QString nowhere = QString::fromStdString(dir.file("nao-ha/folha.pdf"));
    const QString pdf = QString::fromStdString(dir.file("escolhida.pdf"));
    bool stayed = false;
    whenModal<WorksheetDialog>([&](WorksheetDialog& d) {
        // Handles the file dialog before BotaoPdf opens it. The failed save is recorded as an
        // error, and the worksheet dialog stays visible.
        whenModal<QFileDialog>([&](QFileDialog& files) {
            EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
            files.selectFile(nowhere);
            static_cast<QDialog&>(files).accept();
        });
        d.controls()->BotaoPdf->click();
        stayed = d.isVisible();
        whenModal<QFileDialog>([&](QFileDialog& files) {
            files.selectFile(pdf);
            static_cast<QDialog&>(files).accept();
        });
        // The second try, with a writable path, saves the file.
        d.controls()->BotaoPdf->click();
    });
    alt(*w, Qt::Key_I);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_TRUE(errors.messages()[0].contains(nowhere)) << errors.messages()[0].toStdString();
    QFile saved(pdf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file starts with the PDF header.
    EXPECT_TRUE(saved.read(5).startsWith("%PDF"));
    w->close();
}

TEST_F(StudyWindow, EveryControlHasAName)
{
    auto w = open();
    // Every control has a name, and still does after the map appears.
    EXPECT_EQ(unnamedControls(*w), QStringList());
    w->controls()->Digitado->setPlainText(QStringLiteral("Minha"));
    alt(*w, Qt::Key_C);
    EXPECT_EQ(unnamedControls(*w), QStringList());
}

}  // namespace
