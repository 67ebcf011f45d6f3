/*
 * A modal dialog that lists the cards due today and lets the learner study them, change the review
 * settings and save progress charts. The constructor makes one PracticeRecord and, on it, a
 * ReviewRecord; refresh then asks DayReview for the day at now(), fills the list and summary, and
 * redraws both charts. Moving in the list reloads the chosen text's line setting and its chart;
 * changing retention or limit saves and refreshes; studying opens TTelaEstudo on fresh records and
 * refreshes after it returns. m_filling marks changes made by the code, so handlers do not save
 * them back.
 */
#include "review/revisaodia.h"

#include "platform/core/exception.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/windowframe.h"
#include "resources/resources.h"
#include "review/cardreview.h"
#include "review/libraryprogresschart.h"
#include "review/textprogresschart.h"
#include "review/reviewrecord.h"
#include "study/practicerecord.h"
#include "study/practicesummary.h"
#include "ui_revisaodia.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include <cmath>
#include <set>

// The open window, set by Review.
WindowReference<TRevisaoDia> RevisaoDia;

namespace {

// Empty unless setClock gives one; now() then falls back to the system time.
TRevisaoDia::Clock g_clock;

// Rounds to the nearest whole percent: 0.875 gives "88 %".
QString percent(double share) { return QStringLiteral("%1 %").arg(int(std::lround(share * 100))); }

// Since when a card is due, as a person says it; a card brought forward
// says when it falls due.
QString dueSince(const DayReview::Item& item, std::int64_t now)
{
    const QDateTime due = QDateTime::fromSecsSinceEpoch(item.card.memory.due);
    if (item.dueDay > 0)
        return QStringLiteral("adiantado: vence em %1").arg(due.toString(QStringLiteral("dd/MM/yyyy")));
    // Counted between local calendar dates, not in 24-hour spans: due Monday 23:00 and now Tuesday
    // 08:00 gives 1, "ontem".
    const qint64 days = due.date().daysTo(QDateTime::fromSecsSinceEpoch(now).date());
    if (days == 0)
        return QStringLiteral("hoje, %1").arg(due.toString(QStringLiteral("HH:mm")));
    if (days == 1)
        return QStringLiteral("ontem");
    return QStringLiteral("%1 (há %2 dias)").arg(due.toString(QStringLiteral("dd/MM/yyyy"))).arg(days);
}

// Singular only for exactly one card.
QString cards(int n) { return n == 1 ? QStringLiteral("1 cartão") : QStringLiteral("%1 cartões").arg(n); }

}  // namespace

void TRevisaoDia::setClock(Clock clock) { g_clock = std::move(clock); }

std::int64_t TRevisaoDia::now() { return g_clock ? g_clock() : QDateTime::currentSecsSinceEpoch(); }

TRevisaoDia::TRevisaoDia(QWidget* owner, Records records, Texts texts)
    : QDialog(owner), ui(std::make_unique<Ui::TRevisaoDia>()), m_records(std::move(records)), m_texts(std::move(texts))
{
    // The window's resources are set up before the form is built from them.
    initTessResources();
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(900, 740));
    setDialogKeys(this);
    setAccessibleName(windowTitle());

    QTreeWidget* list = ui->Lista;
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The five columns fit the list's width: no scrolling sideways to the
    // recall.
    list->setColumnWidth(0, 240);
    list->setColumnWidth(1, 230);
    list->setColumnWidth(2, 160);
    list->setColumnWidth(3, 90);
    // Lets eventFilter catch Return and Enter on the list.
    list->installEventFilter(this);

    // An error here fails the window's creation, as the chooser's.
    m_practice = m_records();
    // ReviewRecord keeps a reference to the practice record, so m_practice is made first and
    // outlives it.
    m_record = std::make_unique<ReviewRecord>(*m_practice);
    const ReviewSettings settings = m_record->settings();
    // The spin boxes' handlers are connected only after this, and m_filling is set around these
    // values as well.
    m_filling = true;
    ui->Retencao->setValue(int(std::lround(settings.retention * 100)));
    ui->Limite->setValue(settings.dailyLimit);
    m_filling = false;

    connectGuarded(ui->BotaoEstudar, &QPushButton::clicked, this, [this] { BotaoEstudarClick(); });
    connectGuarded(ui->BotaoRetornar, &QPushButton::clicked, this, [this] { BotaoRetornarClick(); });
    connectGuarded(ui->Retencao, &QSpinBox::valueChanged, this, [this] { RetencaoChange(); });
    connectGuarded(ui->Limite, &QSpinBox::valueChanged, this, [this] { LimiteChange(); });
    connectGuarded(ui->Linhas, &QSpinBox::valueChanged, this, [this] { LinhasChange(); });
    connectGuarded(list, &QTreeWidget::currentItemChanged, this, [this] { ListaChange(); });
    connectGuarded(list, &QTreeWidget::itemDoubleClicked, this, [this] { BotaoEstudarClick(); });
    connectGuarded(ui->BotaoImagem, &QPushButton::clicked, this, [this] { BotaoImagemClick(); });
    connectGuarded(ui->Paginas, &QTabWidget::currentChanged, this, [this] { PaginasChange(); });

    // PaginasChange runs once by hand so the image button matches the starting page.
    refresh();
    PaginasChange();
    list->setFocus(Qt::OtherFocusReason);
    centreOnScreen(this);
}

TRevisaoDia::~TRevisaoDia() = default;

void TRevisaoDia::Review(QWidget* owner, Records records, Texts texts)
{
    auto* window = new TRevisaoDia(owner, std::move(records), std::move(texts));
    RevisaoDia = window;
    // The window is kept in RevisaoDia while shown, then released.
    showModalAndRelease(window);
}

void TRevisaoDia::refresh()
{
    const std::int64_t at = now();
    // A new DayReview each time, so due cards, limit and counts follow the latest settings and
    // reviews.
    m_day = DayReview::at(*m_record, at);
    QTreeWidget* list = ui->Lista;
    // The row index, not the item, is kept, since clear() deletes the items; no current item (-1)
    // becomes 0.
    const int row = std::max(0, list->indexOfTopLevelItem(list->currentItem()));
    // Clearing and refilling change the current item; m_filling keeps ListaChange from running for
    // each change, and it runs once at the end.
    m_filling = true;
    list->clear();
    for (const DayReview::Item& item : m_day.today) {
        const QStringList columns{
            item.card.title.isEmpty() ? QStringLiteral("(sem título)") : item.card.title,
            item.card.part.isEmpty() ? QStringLiteral("Texto inteiro")
                                     : (item.card.label.isEmpty() ? QStringLiteral("Estrofe") : item.card.label),
            dueSince(item, at),
            item.card.lastScore ? PracticeSummary::percent(*item.card.lastScore) : QStringLiteral("—"),
            percent(item.recall)};
        auto* line = new QTreeWidgetItem(list, columns);
        line->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        line->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(std::min(row, list->topLevelItemCount() - 1)));
    m_filling = false;

    QString said;
    if (m_day.today.empty()) {
        said = QStringLiteral("Nada a rever hoje.");
        // Only the first coming day with any card is named.
        for (const DayReview::Day& d : m_day.coming) {
            if (d.count > 0) {
                said += QStringLiteral(" Próxima revisão: %1, %2.")
                            .arg(d.date.toString(QStringLiteral("dd/MM/yyyy")), cards(d.count));
                break;
            }
        }
    } else {
        said = QStringLiteral("%1 para hoje.").arg(cards(int(m_day.today.size())));
    }
    if (m_day.overdue > 0)
        said += QStringLiteral(" Acima do limite diário, %1 vencido%2 fica%3 para os próximos dias, os mais esquecidos primeiro.")
                    .arg(cards(m_day.overdue), m_day.overdue == 1 ? QString() : QStringLiteral("s"),
                         m_day.overdue == 1 ? QString() : QStringLiteral("m"));
    if (m_day.reviewedToday > 0)
        said += QStringLiteral(" Revisto%1 hoje: %2.")
                    .arg(m_day.reviewedToday == 1 ? QString() : QStringLiteral("s"), cards(m_day.reviewedToday));
    ui->Resumo->setText(said);
    ui->Resumo->setAccessibleName(said);
    ListaChange();
    showLibraryChart();
}

void TRevisaoDia::showLibraryChart()
{
    const QDate today = QDateTime::fromSecsSinceEpoch(now()).date();
    std::set<QDate> days;
    for (const PracticeRecord::Session& session : m_practice->sessions())
        days.insert(QDateTime::fromSecsSinceEpoch(session.start).date());
    // Today's count comes first, then each coming day in DayReview's order.
    std::vector<DueCount> due{{today, int(m_day.today.size())}};
    for (const DayReview::Day& d : m_day.coming)
        due.push_back({d.date, d.count});
    LibraryProgressChart* chart = ui->GraficoBiblioteca;
    chart->setToday(today);
    // The set gives each practised day once, in date order.
    chart->setPractisedDays(std::vector<QDate>(days.begin(), days.end()));
    chart->setDueCounts(due);
}

void TRevisaoDia::showTextChart()
{
    TextProgressChart* chart = ui->GraficoTexto;
    const int row = ui->Lista->indexOfTopLevelItem(ui->Lista->currentItem());
    std::vector<ScorePoint> scores;
    std::vector<RecallPoint> recall;
    // With no row the series stay empty, which clears the text chart.
    if (row >= 0) {
        const ReviewRecord::Card& card = m_day.today[std::size_t(row)].card;
        for (const PracticeRecord::Session& session : m_practice->sessions(card.text))
            if (session.score)
                scores.push_back({session.start, *session.score});
        // The card's predicted recall from its last review to some time
        // past now, so that the curve shows where it stands and where it goes.
        const FsrsScheduler scheduler = m_record->scheduler();
        const std::int64_t from = card.memory.lastReview;
        // Runs to the later of now and the due time, plus the larger of a week and the time since
        // the last review: reviewed 10 days ago and due in 3, it ends 13 days from now.
        const std::int64_t to = std::max(now(), card.memory.due) + std::max<std::int64_t>(7 * 86400, now() - from);
        constexpr int kPoints = 60;
        // A card with no last review (lastReview 0) gets no curve; otherwise 61 evenly spaced
        // points from the last review to `to`.
        for (int i = 0; i <= kPoints && from > 0; ++i) {
            const std::int64_t t = from + (to - from) * i / kPoints;
            recall.push_back({t, scheduler.retrievability(card.memory, t)});
        }
    }
    chart->setScores(scores);
    chart->setRecallCurve(recall);
}

void TRevisaoDia::PaginasChange()
{
    // The image button works on any page past the first.
    ui->BotaoImagem->setEnabled(ui->Paginas->currentIndex() > 0);
}

void TRevisaoDia::saveChart(const QString& path)
{
    if (ui->Paginas->currentWidget() == ui->PaginaTexto)
        ui->GraficoTexto->saveAs(path);
    else if (ui->Paginas->currentWidget() == ui->PaginaBiblioteca)
        ui->GraficoBiblioteca->saveAs(path);
    else
        throw Exception("Escolha a página de um gráfico para salvar a sua imagem.");
}

void TRevisaoDia::BotaoImagemClick()
{
    const bool text = ui->Paginas->currentWidget() == ui->PaginaTexto;
    // The suggested name follows the page; an empty path means the learner cancelled.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salvar imagem"),
        text ? QStringLiteral("progresso-do-texto.png") : QStringLiteral("progresso-da-biblioteca.png"),
        QStringLiteral("Imagem PNG (*.png);;Imagem SVG (*.svg)"));
    if (!path.isEmpty())
        saveChart(path);
}

void TRevisaoDia::ListaChange()
{
    if (m_filling)
        return;
    const int row = ui->Lista->indexOfTopLevelItem(ui->Lista->currentItem());
    ui->BotaoEstudar->setEnabled(row >= 0);
    // The text may be gone from the record; then the line setting is disabled and shows the
    // default.
    std::optional<PracticeRecord::Text> text;
    if (row >= 0)
        text = m_practice->text(m_day.today[std::size_t(row)].card.text);
    // Keeps LinhasChange from saving the value just shown back to the text.
    m_filling = true;
    ui->Linhas->setEnabled(text.has_value());
    ui->LabelLinhas->setEnabled(text.has_value());
    ui->Linhas->setValue(text ? text->settings.cardLines : StudySettings::kDefaultCardLines);
    m_filling = false;
    showTextChart();
}

void TRevisaoDia::saveSettings()
{
    ReviewSettings settings;
    // The spin box counts in percent: 85 becomes 0.85.
    settings.retention = ui->Retencao->value() / 100.0;
    settings.dailyLimit = ui->Limite->value();
    m_record->saveSettings(settings);
    // A new retention moves due times and a new limit changes today's share, so the list is read
    // again.
    refresh();
}

void TRevisaoDia::RetencaoChange()
{
    if (!m_filling)
        saveSettings();
}

void TRevisaoDia::LimiteChange()
{
    if (!m_filling)
        saveSettings();
}

void TRevisaoDia::LinhasChange()
{
    const int row = ui->Lista->indexOfTopLevelItem(ui->Lista->currentItem());
    if (m_filling || row < 0)
        return;
    const std::int64_t id = m_day.today[std::size_t(row)].card.text;
    // The text is read again and only its cardLines changed before it is saved; the list is not
    // refreshed.
    std::optional<PracticeRecord::Text> text = m_practice->text(id);
    if (!text)
        return;
    text->settings.cardLines = ui->Linhas->value();
    m_practice->saveText(id, *text);
}

void TRevisaoDia::BotaoEstudarClick()
{
    const int row = ui->Lista->indexOfTopLevelItem(ui->Lista->currentItem());
    if (row < 0)
        return;
    const ReviewRecord::Card card = m_day.today[std::size_t(row)].card;
    // A text no longer in the library gets a message instead of a study window.
    std::optional<TTelaEstudo::Source> source = m_texts(card.text);
    if (!source) {
        messageDlg(QStringLiteral("O texto deste cartão, \"%1\", não está mais na biblioteca.").arg(card.title),
                   MsgDlgType::mtInformation, mbOK, QStringLiteral("Revisão do dia"), this);
        return;
    }
    source->part = card.part;
    // The study window and its CardReview each get their own new practice record; refresh runs
    // after Study returns, so a graded card leaves the list or moves.
    TTelaEstudo::Study(this, std::move(*source), m_records(), std::make_unique<CardReview>(m_records()));
    refresh();
}

void TRevisaoDia::BotaoRetornarClick() { close(); }

bool TRevisaoDia::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Lista && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return or Enter on the list studies the chosen card and the key press goes no
            // further; guarded runs it as the connected handlers are run.
            guarded([this] { BotaoEstudarClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
