/*
 * Runs one study of a text. The constructor finds the words and stanzas, loads the stored word
 * memory and settings, and fills the controls; startPart then sets the words studied, builds the
 * hiding schedule and redraws. Every change of step, style, steps or part rebuilds, in showText,
 * the marks drawn over the text from the schedule, the peeked word and the last check's alignment.
 * Peeks and the first check feed the session. finishSession writes the session to the record and
 * updates the memory, and runs on a change of part and once in done, which then saves memory and
 * settings if anything changed. m_filling stops the slots from acting while the code itself sets
 * the controls.
 */
#include "study/telaestudo.h"

#include "platform/core/exception.h"
#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"
#include "resources/resources.h"
#include "study/avaliacao.h"
#include "study/practicesummary.h"
#include "study/studytext.h"
#include "study/worksheetdialog.h"
#include "ui_telaestudo.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <chrono>

WindowReference<TTelaEstudo> TelaEstudo;

namespace {

// Empty unless a test sets it; now() then falls back to the system time.
TTelaEstudo::Clock g_clock;

std::int64_t now() { return g_clock ? g_clock() : QDateTime::currentSecsSinceEpoch(); }

// The sizes offered, in percent of the text's own.
const int kZooms[] = {50, 75, 100, 125, 150, 200, 300, 400};

// The colours of the recall map, and of a word shown for a moment.
const QColor kRight(0, 128, 0);
const QColor kNear(190, 100, 0);
const QColor kWrong(200, 0, 0);
const QColor kMissing(150, 0, 0);
const QColor kMissingBack(255, 215, 215);
const QColor kExtra(128, 0, 160);
const QColor kPeekBack(255, 245, 150);
const QColor kOtherPart(150, 150, 150);

// A format that sets only the text colour: the mask names the fields that apply, and autoColor is
// cleared.
CharFormat coloured(const QColor& colour)
{
    CharFormat f;
    f.mask = CharFormat::Color;
    f.autoColor = false;
    f.color = colour;
    return f;
}

// Adds a background to coloured's format, with noBackColor cleared.
CharFormat onBackground(const QColor& colour, const QColor& back)
{
    CharFormat f = coloured(colour);
    f.mask |= CharFormat::BackColor;
    f.noBackColor = false;
    f.backColor = back;
    return f;
}

}  // namespace

// Shared by all windows; a test's clock stays until it is replaced.
void TTelaEstudo::setClock(Clock clock) { g_clock = std::move(clock); }

TTelaEstudo::TTelaEstudo(QWidget* owner, Source source, std::unique_ptr<PracticeRecord> record,
                         std::unique_ptr<SessionReview> review)
    : QDialog(owner), ui(std::make_unique<Ui::TTelaEstudo>()), m_source(std::move(source)),
      m_record(std::move(record)), m_review(std::move(review))
{
    initTessResources();
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(1002, 683));
    // Only "Retornar" and the close box end a study: a stray Escape would
    // throw the session away.
    setDialogKeys(this);

    // A blank title shows as "(sem título)"; the author is appended only when it is not blank.
    const QString title = m_source.title.trimmed().isEmpty() ? QStringLiteral("(sem título)") : m_source.title.trimmed();
    setWindowTitle(QStringLiteral("Estudo: ") + title +
                   (m_source.author.trimmed().isEmpty() ? QString() : QStringLiteral(" — ") + m_source.author.trimmed()));
    setAccessibleName(windowTitle());

    StudyText* text = ui->TextoEstudo;
    text->setVersion(2);
    text->setContent(m_source.content);
    // Words and stanzas are found in originalText, the text without marks, and every word index in
    // this class is an index into m_words.
    m_words = TextWords::find(text->originalText());
    m_stanzas = Stanzas::of(text->originalText(), m_words);
    // The memory starts over all the words; loadPractice replaces it if one is stored.
    m_memory = WordMemory(wordsOf(0, int(m_words.size()) - 1));
    // The seed comes from the clock, so each study draws a different hiding unless setSeed fixes
    // it.
    m_seed = std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());

    m_peekTimer = new QTimer(this);
    m_peekTimer->setSingleShot(true);
    // A single-shot timer ends a peek kPeekMs after it starts.
    connectGuarded(m_peekTimer, &QTimer::timeout, this, [this] { endPeek(); });

    for (int zoom : kZooms)
        ui->Tamanho->addItem(QString::number(zoom) + QStringLiteral(" %"), zoom);
    // The legend's colours are the same constants the map's marks use in showText.
    ui->Legenda->setText(QStringLiteral("<span style='color:%1'>certa</span> · <span style='color:%2'>quase</span> · "
                                        "<span style='color:%3'><s>errada</s></span> · <span "
                                        "style='background-color:%4;color:%5'>faltou</span> · <span "
                                        "style='color:%6'><i>+a mais</i></span>")
                             .arg(kRight.name(), kNear.name(), kWrong.name(), kMissingBack.name(), kMissing.name(),
                                  kExtra.name()));
    ui->Legenda->setAccessibleName(QStringLiteral("Cores do mapa: certa, quase, errada, faltou, a mais"));

    // Loading comes first because it may replace m_settings; a part given in the source then
    // overrides the stored one.
    loadPractice();
    if (m_source.part)
        m_settings.part = *m_source.part;
    // A memory that could not be read names no part the record knows.
    if (m_review && m_record && m_source.textId && !m_memoryDamaged)
        m_review->opened(*m_source.textId, text->originalText(), m_memory, m_settings);
    // fillParts must run before applySettings, which selects the part's entry in Trecho by its
    // index.
    fillParts();
    applySettings();

    connectGuarded(ui->BotaoAvancar, &QPushButton::clicked, this, [this] { BotaoAvancarClick(); });
    connectGuarded(ui->BotaoVoltar, &QPushButton::clicked, this, [this] { BotaoVoltarClick(); });
    connectGuarded(ui->BotaoConferir, &QPushButton::clicked, this, [this] { BotaoConferirClick(); });
    connectGuarded(ui->BotaoLimpar, &QPushButton::clicked, this, [this] { BotaoLimparClick(); });
    connectGuarded(ui->BotaoRetornar, &QPushButton::clicked, this, [this] { BotaoRetornarClick(); });
    connectGuarded(ui->BotaoFolha, &QPushButton::clicked, this, [this] { BotaoFolhaClick(); });
    connectGuarded(ui->EstiloSublinhados, &QRadioButton::toggled, this, [this] { EstiloClick(); });
    connectGuarded(ui->Passos, &QSpinBox::valueChanged, this, [this] { PassosChange(); });
    connectGuarded(ui->Tamanho, &QComboBox::currentIndexChanged, this, [this] { TamanhoChange(); });
    connectGuarded(ui->Trecho, &QComboBox::currentIndexChanged, this, [this] { TrechoChange(); });
    // A mark activated in the text passes its word index; Espiar ignores any word that is not
    // hidden.
    text->onMarkActivated = [this](int word) { Espiar(word); };

    // Kept so that done can tell whether the learner changed the settings.
    m_loadedSettings = m_settings;
    m_sessionStart = now();
    showProgress();
    text->setFocus(Qt::OtherFocusReason);
    centreOnScreen(this);
}

TTelaEstudo::~TTelaEstudo() = default;

void TTelaEstudo::Study(QWidget* owner, Source source, std::unique_ptr<PracticeRecord> record,
                        std::unique_ptr<SessionReview> review)
{
    auto* window = new TTelaEstudo(owner, std::move(source), std::move(record), std::move(review));
    TelaEstudo = window;
    showModalAndRelease(window);
}

void TTelaEstudo::setSeed(std::uint64_t seed)
{
    m_seed = seed;
    // The new seed rebuilds the schedule and keeps the current step, so only the text is redrawn.
    makeSchedule();
    showText();
}

std::vector<QStringView> TTelaEstudo::wordsOf(int first, int last) const
{
    std::vector<QStringView> out;
    const QString& text = ui->TextoEstudo->originalText();
    // The range is clamped to the words there are, so last < first, or a text with no words, gives
    // an empty vector.
    for (int w = std::max(0, first); w <= last && w < int(m_words.size()); ++w)
        out.push_back(QStringView(text).mid(m_words[std::size_t(w)].start, m_words[std::size_t(w)].length));
    return out;
}

void TTelaEstudo::loadPractice()
{
    // Nothing is loaded without a record or a stored text.
    if (!m_record || !m_source.textId)
        return;
    std::optional<PracticeRecord::Text> stored;
    try {
        // A failure thrown as Exception keeps the record, so sessions are still written, but marks
        // the memory damaged so that it is never changed or saved. Any other failure drops the
        // record, so nothing of this study is written.
        stored = m_record->text(*m_source.textId);
    } catch (const Exception& e) {
        // A word memory that cannot be read is left as it is: this study
        // starts afresh and does not write over it.
        m_memoryDamaged = true;
        handleException(std::make_exception_ptr(
            Exception("A memória de palavras deste texto no registro de prática não pôde ser lida e fica como está; "
                      "este estudo não a altera: " +
                      e.message())));
        return;
    } catch (...) {
        // Without its record the study goes on, unrecorded.
        m_record.reset();
        handleException(std::current_exception());
        return;
    }
    // A text never studied keeps the default settings and the fresh memory.
    if (!stored)
        return;
    m_settings = stored->settings;
    // The stored memory is given the text's current words before it replaces the fresh one.
    stored->memory.follow(wordsOf(0, int(m_words.size()) - 1));
    m_memory = std::move(stored->memory);
}

void TTelaEstudo::fillParts()
{
    // Raised so that clearing and adding items does not reach TrechoChange.
    m_filling = true;
    ui->Trecho->clear();
    // The first entry's data, -1, stands for the whole text.
    ui->Trecho->addItem(QStringLiteral("Texto inteiro (%1 palavras)").arg(m_words.size()), -1);
    // Stanzas are offered only when there are at least two. Each entry shows the stanza's number
    // and at most its first four words, with an ellipsis when it has more, and carries the
    // stanza's index as data.
    if (m_stanzas.size() >= 2) {
        for (std::size_t s = 0; s < m_stanzas.size(); ++s) {
            const Stanza& stanza = m_stanzas[s];
            QStringList start;
            for (QStringView w : wordsOf(stanza.firstWord, std::min(stanza.lastWord, stanza.firstWord + 3)))
                start << w.toString();
            ui->Trecho->addItem(QStringLiteral("Estrofe %1: %2%3")
                                    .arg(s + 1)
                                    .arg(start.join(u' '))
                                    .arg(stanza.words() > 4 ? QStringLiteral("…") : QString()),
                                int(s));
        }
    }
    m_filling = false;
}

void TTelaEstudo::applySettings()
{
    m_filling = true;
    ui->Passos->setValue(m_settings.steps);
    // The stored size is snapped to the nearest zoom offered. For example, 110 becomes 100
    // (distance 10, against 15 for 125). On a tie the earlier, smaller zoom wins: 175 becomes 150.
    const auto zoom = std::min_element(std::begin(kZooms), std::end(kZooms), [this](int a, int b) {
        return std::abs(a - m_settings.size) < std::abs(b - m_settings.size);
    });
    m_settings.size = *zoom;
    ui->Tamanho->setCurrentIndex(int(zoom - std::begin(kZooms)));
    ui->EstiloIniciais->setChecked(m_settings.style == StudySettings::Style::FirstLetters);
    ui->EstiloSublinhados->setChecked(m_settings.style == StudySettings::Style::Underscores);
    int first = 0;
    int last = int(m_words.size()) - 1;
    // The stored part is used only if the memory names a range for it and that range is exactly
    // one stanza's. Otherwise the whole text is studied and Trecho stays on its first entry.
    if (const auto named = m_memory.partOf(m_settings.part); named && !m_settings.part.isEmpty()) {
        for (std::size_t s = 0; s < m_stanzas.size() && m_stanzas.size() >= 2; ++s) {
            if (m_stanzas[s].firstWord == named->first && m_stanzas[s].lastWord == named->second) {
                // Adding 1 skips the whole-text entry.
                ui->Trecho->setCurrentIndex(int(s) + 1);
                first = named->first;
                last = named->second;
            }
        }
    }
    // Lowered before startPart, which reads Trecho's current text for the part label.
    m_filling = false;
    ui->TextoEstudo->setZoom(m_settings.size);
    startPart(first, last);
}

QString TTelaEstudo::partName() const { return m_words.empty() ? QString() : m_memory.partName(m_first, m_last); }

void TTelaEstudo::startPart(int first, int last)
{
    m_first = first;
    m_last = last;
    // The part's name goes into the settings, so the text's next study starts on it.
    m_settings.part = partName();
    m_step = 0;
    m_peeked = -1;
    m_map.reset();
    const bool whole = m_first <= 0 && m_last >= int(m_words.size()) - 1;
    // The label is empty for the whole text and otherwise Trecho's entry text; it names the part
    // when a grade is asked.
    m_partLabel = whole ? QString() : ui->Trecho->currentText();
    // A card is reviewed only with a review, a record, a stored text and words, and only if the
    // review takes this part as a card.
    m_reviewing = m_review && m_record && m_source.textId && !m_words.empty() &&
                  m_review->reviews(ui->TextoEstudo->originalText(), m_memory, m_settings, m_settings.part);
    makeSchedule();
    showText();
    showStep();
}

HidingSchedule TTelaEstudo::scheduleFor(int first, int last) const
{
    // An empty part gives a count of 0, and the words pending review come first in the hiding
    // order.
    return HidingSchedule(std::max(0, last - first + 1), m_settings.steps, m_seed, m_memory.pendingOrderIn(first, last));
}

void TTelaEstudo::makeSchedule()
{
    m_schedule.emplace(scheduleFor(m_first, m_last));
    // A change in the number of steps keeps the step but caps it at the new maximum.
    m_step = std::min(m_step, m_settings.steps);
}

bool TTelaEstudo::hidden(int word) const
{
    // Word indexes are of the whole text, while the schedule counts from the part's first word.
    return word >= m_first && word <= m_last && m_schedule && m_schedule->hiddenAt(word - m_first, m_step);
}

// Rebuilds every mark from nothing. Words outside a part studied are grey. With a map, each part
// word shows its verdict and typed extras are zero-length marks. Without a map, the peeked word is
// highlighted and hidden words show their hidden form with a spoken text.
void TTelaEstudo::showText()
{
    const QString& text = ui->TextoEstudo->originalText();
    const bool firstLetters = m_settings.style == StudySettings::Style::FirstLetters;
    const bool wholeText = m_first <= 0 && m_last >= int(m_words.size()) - 1;
    std::vector<StudyText::Mark> marks;
    const auto wordAt = [&](int w) { return QStringView(text).mid(m_words[std::size_t(w)].start, m_words[std::size_t(w)].length); };

    // The map: each word of the part with its verdict, the words typed that
    // the text does not have before the text word they came before.
    const int count = m_last - m_first + 1;
    // Pairs with a text word fill verdictOf at the word's place in the part. A pair with no text
    // word is a typed extra, filed before the next text word. For example, pairs (text 0), (extra,
    // typed 2), (text 1) put typed word 2 in extrasBefore[1]. Extras after the last word land in
    // extrasBefore[count], which is why that vector has one more slot.
    std::vector<const RecallAlignment::Pair*> verdictOf(std::size_t(std::max(0, count)), nullptr);
    std::vector<std::vector<int>> extrasBefore(std::size_t(std::max(0, count)) + 1);
    if (m_map) {
        int next = 0;
        for (const RecallAlignment::Pair& p : m_map->pairs()) {
            if (p.text >= 0) {
                verdictOf[std::size_t(p.text)] = &p;
                next = p.text + 1;
            } else {
                extrasBefore[std::size_t(next)].push_back(p.typed);
            }
        }
    }
    const auto typedWord = [&](int t) {
        return m_typed.mid(m_typedWords[std::size_t(t)].start, m_typedWords[std::size_t(t)].length);
    };
    // Extras before a word read "+word " ahead of it; those after the last word read " +word"
    // after it. Each is a zero-length mark at `at`, so it hides no text.
    const auto extras = [&](int rel, int at, bool after) {
        for (int t : extrasBefore[std::size_t(rel)]) {
            CharFormat f = coloured(kExtra);
            f.mask |= CharFormat::Italic;
            f.italic = true;
            const QString word = typedWord(t);
            marks.push_back({at, 0, after ? QStringLiteral(" +") + word : QStringLiteral("+") + word + u' ', f,
                             QStringLiteral("(a mais: %1)").arg(word), QStringLiteral("A mais: %1").arg(word), -1});
        }
    };

    for (int w = 0; w < int(m_words.size()); ++w) {
        const TextWord& tw = m_words[std::size_t(w)];
        const QString word = wordAt(w).toString();
        // Words outside the part keep their index but are never hidden, so Espiar ignores them.
        if (w < m_first || w > m_last) {
            if (!wholeText)
                marks.push_back({int(tw.start), int(tw.length), word, coloured(kOtherPart), word, QString(), w});
            continue;
        }
        const int rel = w - m_first;
        if (m_map) {
            extras(rel, int(tw.start), false);
            const RecallAlignment::Pair& p = *verdictOf[std::size_t(rel)];
            switch (p.verdict) {
            case RecallAlignment::Verdict::Right:
                marks.push_back({int(tw.start), int(tw.length), word, coloured(kRight), word, QStringLiteral("Certa"), w});
                break;
            case RecallAlignment::Verdict::Near: {
                CharFormat f = coloured(kNear);
                f.mask |= CharFormat::Underline;
                f.underline = true;
                const QString typed = typedWord(p.typed);
                marks.push_back({int(tw.start), int(tw.length), word, f, QStringLiteral("%1 (quase: %2)").arg(word, typed),
                                 QStringLiteral("Quase: digitado %1").arg(typed), w});
                break;
            }
            case RecallAlignment::Verdict::Wrong: {
                CharFormat f = coloured(kWrong);
                f.mask |= CharFormat::StrikeOut;
                f.strikeOut = true;
                const QString typed = typedWord(p.typed);
                marks.push_back({int(tw.start), int(tw.length), word, f, QStringLiteral("%1 (errada: %2)").arg(word, typed),
                                 QStringLiteral("Errada: digitado %1").arg(typed), w});
                // A wrong word also gets a zero-length italic mark after it with what was typed.
                CharFormat t = coloured(kWrong);
                t.mask |= CharFormat::Italic;
                t.italic = true;
                marks.push_back({int(tw.end()), 0, QStringLiteral(" (%1)").arg(typed), t, QString(),
                                 QStringLiteral("Errada: digitado %1").arg(typed), w});
                break;
            }
            case RecallAlignment::Verdict::Missing:
                marks.push_back({int(tw.start), int(tw.length), word, onBackground(kMissing, kMissingBack),
                                 QStringLiteral("%1 (faltou)").arg(word), QStringLiteral("Faltou"), w});
                break;
            case RecallAlignment::Verdict::Extra: break;
            }
            // Extras typed after the part's last word go after that word.
            if (w == m_last)
                extras(count, int(tw.end()), true);
            // While the map shows, peeks and hiding are not drawn.
            continue;
        }
        // The peeked word shows as itself on yellow, and is read out as counted forgotten.
        if (w == m_peeked) {
            marks.push_back({int(tw.start), int(tw.length), word, onBackground(QColor(0, 0, 160), kPeekBack), word,
                             QStringLiteral("Espiada: conta como esquecida"), w});
        } else if (hidden(w)) {
            const QString shown = TextWords::hidden(word, firstLetters);
            const QString spoken = firstLetters ? QStringLiteral("oculta, começa com %1").arg(TextWords::firstLetter(word))
                                                : QStringLiteral("oculta");
            marks.push_back({int(tw.start), int(tw.length), shown, CharFormat(), spoken, QString(), w});
        }
    }
    // With no words in the part, any extras go at the text's start.
    if (m_map && count == 0)
        extras(0, 0, false);
    ui->TextoEstudo->showMarks(std::move(marks));
}

void TTelaEstudo::showStep()
{
    const int count = std::max(0, m_last - m_first + 1);
    // The count comes from the same schedule rule for the step, so the label matches the words
    // hidden.
    const int hiddenNow = HidingSchedule::hiddenCount(count, m_settings.steps, m_step);
    QString what;
    if (m_step == 0)
        what = QStringLiteral("o texto inteiro");
    else if (hiddenNow == count)
        what = QStringLiteral("todas as palavras ocultas");
    else
        what = QStringLiteral("%1 de %2 palavras ocultas").arg(hiddenNow).arg(count);
    ui->LabelPasso->setText(QStringLiteral("Passo %1 de %2: %3").arg(m_step).arg(m_settings.steps).arg(what));
    ui->LabelPasso->setAccessibleName(ui->LabelPasso->text());
    // Step 0 shows the whole text; each button is disabled at its end of the range.
    ui->BotaoVoltar->setEnabled(m_step > 0);
    ui->BotaoAvancar->setEnabled(m_step < m_settings.steps);
}

void TTelaEstudo::showProgress()
{
    QString progress;
    // The record's summary and the pending words are shown only when this study can be recorded.
    if (!m_source.textId) {
        progress = QStringLiteral("Este texto ainda não foi gravado na biblioteca: este estudo não será registrado.");
    } else if (!m_record) {
        progress = QStringLiteral("Sem o registro de prática, este estudo não será registrado.");
    } else {
        const std::vector<PracticeRecord::Session> sessions = m_record->sessions(m_source.textId);
        if (sessions.empty()) {
            progress = QStringLiteral("Primeiro estudo deste texto.");
        } else {
            progress = PracticeSummary::of(sessions);
        }
        // The pending count comes from the memory as it is now, so it changes after finishSession.
        const int pending = m_memory.pendingCount();
        if (pending > 0)
            progress += pending == 1 ? QStringLiteral(" 1 palavra a rever.")
                                     : QStringLiteral(" %1 palavras a rever.").arg(pending);
    }
    ui->Progresso->setText(progress);
    ui->Progresso->setAccessibleName(progress);
}

void TTelaEstudo::BotaoAvancarClick()
{
    if (m_step >= m_settings.steps)
        return;
    ++m_step;
    // m_highestStep keeps the furthest step of the session even after going back. It decides
    // whether the session counts and whether it has a score.
    m_highestStep = std::max(m_highestStep, m_step);
    // Any change of step ends a peek and clears the map.
    m_peeked = -1;
    m_map.reset();
    showText();
    showStep();
}

void TTelaEstudo::BotaoVoltarClick()
{
    if (m_step <= 0)
        return;
    --m_step;
    m_peeked = -1;
    m_map.reset();
    showText();
    showStep();
}

void TTelaEstudo::PassosChange()
{
    if (m_filling)
        return;
    m_settings.steps = ui->Passos->value();
    // The map is cleared and the schedule rebuilt for the new number of steps; the step may drop
    // to the new maximum.
    m_map.reset();
    makeSchedule();
    showText();
    showStep();
}

void TTelaEstudo::EstiloClick()
{
    if (m_filling)
        return;
    m_settings.style =
        ui->EstiloIniciais->isChecked() ? StudySettings::Style::FirstLetters : StudySettings::Style::Underscores;
    // Only the look of the hidden words changes; the schedule stays.
    showText();
}

void TTelaEstudo::TamanhoChange()
{
    if (m_filling)
        return;
    m_settings.size = ui->Tamanho->currentData().toInt();
    // The zoom changes only the display, so nothing is redrawn.
    ui->TextoEstudo->setZoom(m_settings.size);
}

void TTelaEstudo::TrechoChange()
{
    if (m_filling)
        return;
    // The session of the part left ends here; the next one starts with
    // the new part.
    finishSession();
    const int stanza = ui->Trecho->currentData().toInt();
    // Data -1 (the whole text), or any index outside the stanzas, studies the whole text.
    if (stanza < 0 || stanza >= int(m_stanzas.size()))
        startPart(0, int(m_words.size()) - 1);
    else
        startPart(m_stanzas[std::size_t(stanza)].firstWord, m_stanzas[std::size_t(stanza)].lastWord);
    ui->Resultado->clear();
    // Progress is shown again because finishSession may have added a session and changed the
    // pending words.
    showProgress();
}

void TTelaEstudo::Espiar(int word)
{
    // No peek while the map shows, nor on a word not hidden at this step, which includes every
    // word outside the part.
    if (m_map || !hidden(word))
        return;
    // A peek counts the word as missed for the session, once however often it is peeked.
    m_missed.insert(word);
    m_peeked = word;
    showText();
    // A new peek restarts the timer, so the new word shows for a full kPeekMs.
    m_peekTimer->start(kPeekMs);
}

void TTelaEstudo::endPeek()
{
    m_peeked = -1;
    showText();
}

void TTelaEstudo::BotaoConferirClick()
{
    const std::vector<QStringView> partWords = wordsOf(m_first, m_last);
    // Nothing is checked for a part with no words, or when the typed text has no words; the map
    // and the first check stay as they were.
    if (partWords.empty()) {
        ui->Resultado->setText(QStringLiteral("O texto não tem palavras para conferir."));
        return;
    }
    const QString typed = ui->Digitado->toPlainText();
    const std::vector<TextWord> typedWords = TextWords::find(typed);
    if (typedWords.empty()) {
        ui->Resultado->setText(QStringLiteral("Digite o texto de memória antes de conferir."));
        return;
    }
    RecallAlignment alignment = RecallAlignment::align(partWords, TextWords::views(typed, typedWords));
    // The typed text and its words are kept because the map's pairs refer to typed words by index.
    m_typed = typed;
    m_typedWords = typedWords;
    // Only the session's first check counts for its score and the memory; later checks only redraw
    // the map.
    if (!m_firstCheck)
        m_firstCheck = alignment;
    const RecallAlignment::Counts& c = alignment.counts();
    ui->Resultado->setText(QStringLiteral("Nota: %1. Certas: %2; quase: %3; erradas: %4; faltaram: %5; a mais: %6.")
                               .arg(PracticeSummary::percent(alignment.score()))
                               .arg(c.right)
                               .arg(c.near)
                               .arg(c.wrong)
                               .arg(c.missing)
                               .arg(c.extra));
    ui->Resultado->setAccessibleName(ui->Resultado->text());
    m_map = std::move(alignment);
    // The peek is dropped because the map replaces the hidden view.
    m_peeked = -1;
    showText();
}

void TTelaEstudo::BotaoLimparClick()
{
    ui->Digitado->clear();
    ui->Resultado->clear();
    ui->Resultado->setAccessibleName(QString());
    // Only the map goes: the session's first check and peeks stay.
    m_map.reset();
    showText();
    ui->Digitado->setFocus(Qt::OtherFocusReason);
}

// close reaches done, where the session is written.
void TTelaEstudo::BotaoRetornarClick() { close(); }

std::optional<double> TTelaEstudo::sessionScore() const
{
    const int count = m_last - m_first + 1;
    if (m_firstCheck)
        return m_firstCheck->score();
    // With no check, a score needs every step reached. For example, 20 words with 3 peeked score
    // (20 − 3) / 20 = 0.85. Before the last step is reached there is no score.
    if (m_highestStep >= m_settings.steps && count > 0)
        return double(count - int(m_missed.size())) / count;
    return std::nullopt;
}

void TTelaEstudo::BotaoFolhaClick()
{
    WorksheetDialog::Source source;
    source.text = ui->TextoEstudo->originalText();
    source.title = m_source.title;
    source.author = m_source.author;
    source.steps = m_settings.steps;
    source.step = m_step;
    source.firstLetters = m_settings.style == StudySettings::Style::FirstLetters;
    source.stanza = ui->Trecho->currentData().toInt();
    for (int i = 0; i < ui->Trecho->count(); ++i)
        source.partNames << ui->Trecho->itemText(i);
    // The worksheet hides through scheduleFor, with the window's seed and memory, so its hiding
    // for any part matches the window's.
    source.schedule = [this](int first, int last) { return scheduleFor(first, last); };
    WorksheetDialog::Execute(this, std::move(source));
}

void TTelaEstudo::finishSession()
{
    // A session counts only after a step past 0, a peek or a check, so a text opened and closed
    // again records nothing.
    const bool active = m_highestStep > 0 || !m_missed.empty() || m_firstCheck;
    if (!m_record || !m_source.textId || !active)
        return;
    const std::int64_t when = now();
    // The missed words are the peeks plus the first check's wrong and missing words, while near
    // words count as neither missed nor right. The check's indexes are into the part, so adding
    // m_first makes them text indexes.
    std::set<int> missed = m_missed;
    std::set<int> right;
    if (m_firstCheck) {
        for (const RecallAlignment::Pair& p : m_firstCheck->pairs()) {
            if (p.text < 0)
                continue;
            if (p.verdict == RecallAlignment::Verdict::Wrong || p.verdict == RecallAlignment::Verdict::Missing)
                missed.insert(m_first + p.text);
            else if (p.verdict == RecallAlignment::Verdict::Right)
                right.insert(m_first + p.text);
        }
    }
    PracticeRecord::Session session;
    session.text = *m_source.textId;
    session.part = partName();
    session.title = m_source.title;
    session.start = m_sessionStart;
    // Clamped to 0 in case the clock goes back.
    session.seconds = int(std::max<std::int64_t>(0, when - m_sessionStart));
    // A check makes it a recall session, whatever the style.
    session.mode = m_firstCheck ? PracticeRecord::Mode::Recall
                   : m_settings.style == StudySettings::Style::FirstLetters ? PracticeRecord::Mode::FirstLetters
                                                                            : PracticeRecord::Mode::Underscores;
    session.steps = m_settings.steps;
    session.words = std::max(0, m_last - m_first + 1);
    session.score = sessionScore();
    // A review of a card ends with the learner's grade.
    std::optional<SessionReview::Graded> graded;
    // A grade is asked only while reviewing a card and only with a score, and it is asked before
    // the session is written.
    if (m_reviewing && session.score) {
        const QString what = m_partLabel.isEmpty() ? QStringLiteral("“%1”").arg(m_source.title.trimmed())
                                                   : QStringLiteral("“%1”, %2").arg(m_source.title.trimmed(), m_partLabel);
        graded = SessionReview::Graded{session.text, session.part, m_partLabel, m_source.title, when, *session.score,
                                       TAvaliacao::Ask(this, what, *session.score)};
    }
    for (int w : missed)
        session.missed << wordsOf(w, w).front().toString();

    // The session is over whatever the record says: a second attempt to
    // write it would write it twice.
    m_sessionStart = when;
    m_highestStep = 0;
    m_missed.clear();
    m_firstCheck.reset();

    // A damaged memory is never changed, just as done never saves it.
    if (!m_memoryDamaged) {
        for (int w : missed)
            m_memory.missed(w, when);
        for (int w : right)
            if (!missed.count(w))
                m_memory.recalledRight(w);
    }
    m_record->addSession(session);
    m_recorded = true;
    // The grade goes to the review only after the session is in the record.
    if (graded)
        m_review->graded(*graded);
}

void TTelaEstudo::done(int result)
{
    // done may be reached more than once; the session and the text are written only the first
    // time.
    if (!m_finished) {
        m_finished = true;
        // Stopped so that endPeek does not redraw a closing window.
        m_peekTimer->stop();
        guarded([this] {
            finishSession();
            // A text opened and closed again leaves nothing behind.
            const bool changed = m_recorded || !(m_settings == m_loadedSettings);
            // The text is saved only with a record, a stored id and an undamaged memory, and only
            // if a session was recorded or the settings changed.
            if (m_record && m_source.textId && !m_memoryDamaged && changed)
                m_record->saveText(*m_source.textId, {m_source.title, m_source.author, m_memory, m_settings});
        });
    }
    QDialog::done(result);
}
