#include "memorize/telamemoria.h"

#include "memorize/integerconversion.h"
#include "memorize/painelespera.h"
#include "memorize/seededdraws.h"
#include "memorize/words.h"
#include "platform/core/exception.h"
#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"
#include "resources/resources.h"
#include "ui_telamemoria.h"

#include <QLineEdit>

WindowReference<TTelaMemoria> TelaMemoria;

namespace {

int g_pressCounter = 0;

// The smallest font size there is, in points. A font cannot take a size of 0
// or less: it would keep its size without a word, so the box would seem to
// have taken a size it did not.
constexpr int kMinFontSize = 1;

DrawSource drawsFromClock()
{
    return [draws = SeededDraws::fromClock()](std::int64_t count) mutable { return draws(count); };
}

std::int32_t integerOf(const QString& text) { return parseInteger(text.toStdString()); }

}  // namespace

TTelaMemoria::TTelaMemoria(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TTelaMemoria>()), m_drawsForPress(drawsFromClock)
{
    initTessResources();
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(1002, 683));
    // The window has no cancel button: only "Retornar" and the close box end
    // the drill, so a stray Escape does not throw the blanks away.
    setDialogKeys(this);

    ui->RichEdit1->setVersion(1);
    ui->RichEdit1->setDefaultFont(ui->RichEdit1->font());
    // A size typed into the box must be taken as typed: completing "1" to
    // "10" would set a size the user never asked for.
    ui->ComboBox1->setCompleter(nullptr);
    ui->UpDown1->setAssociate(ui->Ratear);
    ui->UpDown2->setAssociate(ui->Vezes);

    connectGuarded(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(ui->SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connectGuarded(ui->SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connectGuarded(ui->ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });

    // The focus starts in the first control of the tab order, not in the
    // size box, where a stray key would change the font or raise an error.
    ui->Ratear->setFocus();

    FormCreate();

    centreOnScreen(this);
}

TTelaMemoria::~TTelaMemoria() = default;

int TTelaMemoria::pressCounter() { return g_pressCounter; }

void TTelaMemoria::setDrawsForPress(DrawsForPress source)
{
    m_drawsForPress = source ? std::move(source) : DrawsForPress(drawsFromClock);
}

void TTelaMemoria::setWritable(bool writable)
{
    // Read-only to the user, who still selects (by mouse or keyboard),
    // copies and scrolls.
    ui->RichEdit1->setReadOnly(!writable);
}

void TTelaMemoria::loadText()
{
    RichEdit* edit = ui->RichEdit1;
    setWritable(true);
    edit->clear();
    edit->paste();
    // Only the words are drilled: setting the plain text drops the pasted
    // formatting, and the text shows in the control's own font.
    edit->setText(QString::fromStdU32String(TiraEspaco(edit->text().toStdU32String())));
    setWritable(false);
}

void TTelaMemoria::FormCreate()
{
    g_pressCounter = 0;
    loadText();
}

void TTelaMemoria::SpeedButton3Click() { loadText(); }

void TTelaMemoria::SpeedButton1Click()
{
    ui->SpeedButton1->setEnabled(false);
    try {
        PainelEspera(this, 0, QString(), true);
        blankOrRestore();
    } catch (...) {
        // A number that cannot be read ends the press, and its error goes on
        // to the error box; the button and the notice must not stay as a
        // press left them, or the drill could not go on.
        endPress();
        throw;
    }
    endPress();
}

void TTelaMemoria::endPress()
{
    ui->SpeedButton1->setEnabled(true);
    PainelEspera(this, 0, QString(), false);
}

void TTelaMemoria::blankOrRestore()
{
    RichEdit* edit = ui->RichEdit1;
    std::u32string text = edit->text().toStdU32String();
    const std::size_t before = text.size();
    collapseSpaces(text);
    // Collapsing only ever takes spaces out, so a text of the same length is
    // the one the control holds: setting it again would change nothing but
    // cost as much as the press. A changed text is set, and the words are
    // then counted and blanked on the text as the control holds it, whatever
    // it made of a character it does not keep as given.
    if (text.size() != before) {
        edit->setText(QString::fromStdU32String(text));
        text = edit->text().toStdU32String();
    }

    const std::int32_t presses = integerOf(ui->Vezes->text());
    if (presses == g_pressCounter) {
        SpeedButton3Click();
        g_pressCounter = 0;
    } else {
        ++g_pressCounter;
        const DrawSource draws = m_drawsForPress();
        const std::int32_t percent = integerOf(ui->Ratear->text());
        // The text only changes where a draw blanks a word; setting it once
        // at the end shows what setting it after every draw would.
        PressResult result = press(std::move(text), percent, draws);
        edit->setText(QString::fromStdU32String(result.text));
    }
}

void TTelaMemoria::SpeedButton2Click() { close(); }

void TTelaMemoria::SpeedButton4Click()
{
    RichEdit* edit = ui->RichEdit1;
    QFont font = edit->defaultFont();
    font.setBold(ui->SpeedButton4->isChecked());
    edit->setDefaultFont(font);
}

void TTelaMemoria::ComboBox1Change()
{
    const QString typed = ui->ComboBox1->currentText();
    const std::int32_t size = integerOf(typed);
    if (size < kMinFontSize)
        throw Exception("'" + typed.toStdString() + "' não é um tamanho de fonte válido: o menor é " +
                        std::to_string(kMinFontSize));
    RichEdit* edit = ui->RichEdit1;
    QFont font = edit->defaultFont();
    font.setPointSize(size);
    edit->setDefaultFont(font);
}
