/*
 * Builds the study-choice window around a texts table of its own: the grid shows that table, the
 * table's AfterScroll hook refreshes the practice line under the grid, and the Estudar button, a
 * double click and Enter in the grid all lead to BitBtn1Click. The practice record is taken from
 * the table after it opens and kept in m_record. When reading the record fails, m_record is
 * dropped, and from then on the line keeps the error message instead of a summary.
 */
#include "library/escolhetexto.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "dbcontrols/grid/wwdbgrid.h"
#include "platform/core/exception.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/windowframe.h"
#include "resources/resources.h"
#include "study/practicerecord.h"
#include "study/practicesummary.h"
#include "study/telaestudo.h"
#include "ui_escolhetexto.h"

#include <QKeyEvent>

WindowReference<TEscolheTexto> EscolheTexto;

TEscolheTexto::TEscolheTexto(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TEscolheTexto>())
{
    initTessResources();
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(560, 420));
    setDialogKeys(this);

    // The Titulo index orders the table, so the grid lists the texts by title.
    TabMemoria = TextsTable::makeTabMemoria(this);
    TabMemoria->setIndexName(QStringLiteral("Titulo"));
    wwDataSource1 = new TwwDataSource(this);
    wwDataSource1->setDataSet(TabMemoria);
    TwwDBGrid* grid = ui->wwDBGrid1;
    grid->setSelected({QStringLiteral("Titulo\t40\tTítulo"), QStringLiteral("Autor\t32\tAutor")});
    grid->setTitleColor(QColor(0, 0, 160));
    grid->setTitleFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    grid->setAllowInsert(false);
    grid->setRowSelect(true);
    grid->setAlwaysShowSelection(true);
    grid->setDataSource(wwDataSource1);
    // The filter catches Enter in the grid; see eventFilter.
    grid->installEventFilter(this);
    // From here on, every move to another row refreshes the practice line.
    TabMemoria->AfterScroll = [this](TwwTable*) { TabMemoriaAfterScroll(); };

    connectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connectGuarded(grid, &TwwDBGrid::dataCellDoubleClicked, this, [this] { BitBtn1Click(); });

    // An error here fails the window's creation, as the register window's.
    TabMemoria->Open();
    m_record = TextsTable::practiceRecord(*TabMemoria);
    // The text studied last comes selected; a record that cannot be read
    // leaves the first text, and says why.
    try {
        const std::vector<PracticeRecord::Session> sessions = m_record->sessions();
        if (!sessions.empty())
            TabMemoria->GotoRowId(sessions.back().text);
    } catch (const Exception& e) {
        // With m_record gone, TabMemoriaAfterScroll returns at once, so the error text set below
        // stays on screen instead of being overwritten by the next row move.
        m_record.reset();
        ui->UltimoEstudo->setText(QStringLiteral("O registro de prática não pôde ser lido: ") +
                                  QString::fromStdString(e.message()));
    }
    // Fills the line for the row selected now, whether or not Open and GotoRowId above fired the
    // hook.
    TabMemoriaAfterScroll();
    grid->setFocus(Qt::OtherFocusReason);
    centreOnScreen(this);
}

TEscolheTexto::~TEscolheTexto() = default;

void TEscolheTexto::TabMemoriaAfterScroll()
{
    // Without a record, the constructor's error message is left as it is.
    if (!m_record)
        return;
    const std::optional<storage::RowId> id = TabMemoria->CurrentRowId();
    QString said;
    // With no current row (an empty library), said stays empty and the line is cleared.
    if (id) {
        const std::vector<PracticeRecord::Session> sessions = m_record->sessions(*id);
        if (sessions.empty()) {
            said = QStringLiteral("Texto ainda não estudado.");
        } else {
            said = PracticeSummary::of(sessions);
        }
    }
    ui->UltimoEstudo->setText(said);
    ui->UltimoEstudo->setAccessibleName(said);
}

void TEscolheTexto::BitBtn1Click()
{
    const std::optional<storage::RowId> id = TabMemoria->CurrentRowId();
    // An empty table has no current row, so there is nothing to study.
    if (!id) {
        messageDlg(QStringLiteral("Não há texto para estudar: acrescente um texto à biblioteca."),
                   MsgDlgType::mtInformation, mbOK, QStringLiteral("Estudar"), this);
        return;
    }
    // The study gets a record and a review taken from the table for this call, not m_record. The
    // memo is read as bytes.
    TTelaEstudo::Study(this,
                       {qobject_cast<TMemoField*>(TabMemoria->FieldByName(QStringLiteral("Texto")))->AsBytes(),
                        TabMemoria->FieldByName(QStringLiteral("Titulo"))->AsString(),
                        TabMemoria->FieldByName(QStringLiteral("Autor"))->AsString(), id, std::nullopt},
                       TextsTable::practiceRecord(*TabMemoria), TextsTable::sessionReview(*TabMemoria));
    // What the study added shows at once.
    TabMemoriaAfterScroll();
}

void TEscolheTexto::BitBtn2Click() { close(); }

bool TEscolheTexto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so it does not also reach the dialog's own Enter
            // handling.
            guarded([this] { BitBtn1Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
