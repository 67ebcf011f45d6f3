#include "app/menuprincipal.h"

#include "app/boxsobre.h"
#include "library/cadmemoria.h"
#include "library/escolhetexto.h"
#include "library/reviewlauncher.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "resources/resources.h"
#include "platform/ui/modal.h"
#include "platform/ui/shell.h"
#include "platform/ui/windowframe.h"
#include "ui_menuprincipal.h"

#include <QMouseEvent>

const char* const kHomePage = "https://www.quorvane.example/";

namespace {
constexpr int kClientWidth = 1012;
constexpr int kClientHeight = 664;
}  // namespace

TMenuPrincipal::TMenuPrincipal(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMenuPrincipal>())
{
    initTessResources();
    ui->setupUi(this);
    setObjectName(QStringLiteral("MenuPrincipal"));

    // The client area is the central widget; the menu bar sits above it.
    // Its controls keep their places when the window is resized: enlarging it
    // shows more of the tiles that run past the edges.
    resize(kClientWidth, kClientHeight + ui->MainMenu1->sizeHint().height());

    // The tool bar and the notice are windows: they lie above every picture.
    ui->Panel1->raise();
    ui->Memo1->raise();

    // A screen reader says the notice by what it says; its hint tells what
    // a click on it does.
    ui->Memo1->setAccessibleName(ui->Memo1->toPlainText().simplified());
    ui->Memo1->setAccessibleDescription(ui->Memo1->toolTip());
    ui->Memo1->viewport()->setCursor(Qt::PointingHandCursor);
    ui->Memo1->viewport()->installEventFilter(this);
    ui->Memo1->setFocus();

    // "&Cadastros Gerais " takes F6 but has no command of its own.
    ui->CadastrosGeais1->menuAction()->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(ui->CadastrosGeais1->menuAction());

    connectGuarded(ui->TextosparaMemorizao1, &QAction::triggered, this, [this] { TextosparaMemorizao1Click(); });
    connectGuarded(ui->Memorizao1, &QAction::triggered, this, [this] { Memorizao1Click(); });
    connectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(ui->Sobre1, &QAction::triggered, this, [this] { Sobre1Click(); });
    connectGuarded(ui->SairdoSistema1, &QAction::triggered, this, [this] { SairdoSistema1Click(); });
    connectGuarded(ui->BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connectGuarded(ui->BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connectGuarded(ui->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connectGuarded(ui->Estudar1, &QAction::triggered, this, [this] { Estudar1Click(); });
    connectGuarded(ui->BitBtn6, &QPushButton::clicked, this, [this] { Estudar1Click(); });
    connectGuarded(ui->Revisao1, &QAction::triggered, this, [this] { Revisao1Click(); });
    connectGuarded(ui->BitBtn7, &QPushButton::clicked, this, [this] { Revisao1Click(); });
    showDueNotice();

    centreOnScreen(this);
}

TMenuPrincipal::~TMenuPrincipal() = default;

void TMenuPrincipal::TextosparaMemorizao1Click()
{
    openRegister();
}

void TMenuPrincipal::Memorizao1Click()
{
    openRegister();
}

void TMenuPrincipal::BitBtn1Click()
{
    openRegister();
}

void TMenuPrincipal::openRegister()
{
    // Creating the window opens the texts table; when that fails the error
    // ends the command here and CadMemoria keeps what it held.
    auto* window = new TCadMemoria(this);
    CadMemoria = window;
    showModalAndRelease(window);
    // A study there may have graded a card.
    showDueNotice();
}

void TMenuPrincipal::Sobre1Click()
{
    Boxsobre = new TBoxsobre(this);
    showModalAndRelease(Boxsobre);
}

void TMenuPrincipal::SairdoSistema1Click()
{
    Application::terminate();
}

void TMenuPrincipal::BitBtn4Click()
{
    Application::terminate();
}

void TMenuPrincipal::BitBtn5Click()
{
    shellOpenUrl(QString::fromLatin1(kHomePage));
}

void TMenuPrincipal::BitBtn3Click()
{
    Application::setHelpFile(QStringLiteral("\\BRELLIX\\TESSALIND\\TESSALIND.HLP"));
    showHelpContents(Application::helpFile(), this);
}

void TMenuPrincipal::Estudar1Click()
{
    // As the register window: a table that cannot be opened fails the
    // creation, and the error box says why.
    auto* window = new TEscolheTexto(this);
    EscolheTexto = window;
    showModalAndRelease(window);
    showDueNotice();
}

void TMenuPrincipal::Revisao1Click()
{
    ReviewLauncher::Open(this);
    showDueNotice();
}

void TMenuPrincipal::showDueNotice()
{
    // Quiet: a line beside the tool bar when something is due, nothing
    // otherwise, and never a box to dismiss.
    const int due = ReviewLauncher::dueToday();
    const QString notice = due == 0 ? QString()
                           : due == 1 ? QStringLiteral("Revisão do dia: 1 cartão para rever hoje (F8).")
                                      : QStringLiteral("Revisão do dia: %1 cartões para rever hoje (F8).").arg(due);
    ui->AvisoRevisao->setText(notice);
    ui->AvisoRevisao->setAccessibleName(notice);
    ui->AvisoRevisao->setVisible(due > 0);
}

bool TMenuPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the notice is a press and a release over it. A double click
    // comes as press, release, double click, release: its second release
    // follows no press, so it ends no click and the home page opens once.
    if (watched == ui->Memo1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_noticePressed = true;
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            const bool click =
                m_noticePressed && ui->Memo1->viewport()->rect().contains(mouse->position().toPoint());
            m_noticePressed = false;
            if (click)
                guarded([this] { BitBtn5Click(); });
            break;
        }
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
