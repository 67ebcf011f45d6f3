/*
 * Builds the memo dialog's widgets once in the constructor, and setEditable switches between the
 * view-only and editable layouts. placeControls lays out the memo and buttons from the current
 * size, and it runs again after every resize and every change of mode. Key presses in the memo go
 * to eventFilter first, which turns Esc, F2 and Ctrl+Enter into accept or reject. Any accept or
 * reject then passes through done, which can keep an editable dialog open after asking about
 * unsaved changes. m_changed, set by the memo's textChanged signal, ties typing both to the OK
 * button's state and to that question.
 */
#include "dbcontrols/common/wwmemodialog.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/windowframe.h"
#include "resources/resources.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int Margin = 6;        // memo to the dialog's left and top edges
constexpr int ButtonGap = 17;    // memo to the OK button
constexpr int BottomMargin = 8;  // OK button to the dialog's bottom edge

}  // namespace

TwwMemoDialog::TwwMemoDialog(const QString& caption, const QString& text, const QFont& font, QWidget* parent)
    : QDialog(parent), m_memo(new QPlainTextEdit(this)), m_ok(new QPushButton(this)), m_cancel(new QPushButton(this))
{
    initTessResources();
    // The caption is copied before the replace because QString::replace changes the string in
    // place and `caption` is const.
    setWindowTitle(QString(caption).replace(QLatin1Char('~'), QLatin1Char(' ')));
    setSizeGripEnabled(true);
    resize(561, 395);

    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setFont(font);
    m_memo->setPlainText(text);
    // The memo always starts read-only; only setEditable(true) makes it writable.
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setAccessibleName(windowTitle());
    // With this filter installed, eventFilter sees the memo's key presses before the memo handles
    // them.
    m_memo->installEventFilter(this);

    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setText(TwwIntl::instance().Grid.MemoDialogOK);
    m_ok->setIcon(QIcon(QStringLiteral(":/pictures/tick.svg")));
    m_ok->resize(75, 25);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setText(TwwIntl::instance().RecordView.MemoCancel);
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setIcon(QIcon(QStringLiteral(":/pictures/cross.svg")));
    m_cancel->resize(75, 25);
    // Cancel stays hidden in view-only mode; setEditable shows or hides it.
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // setPlainText has already run before this connection exists, so loading the initial text does
    // not count as a change; in view-only mode OK is left as it is.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        m_changed = true;
        if (m_editable)
            m_ok->setEnabled(true);
    });

    centreOnScreen(this);
    placeControls();
}

void TwwMemoDialog::placeControls()
{
    // Worked example at the default 561x395 size with a 25-pixel-high OK button: buttonTop is
    // 395-8-25 = 362, and the memo is 549 wide and 362-17-6 = 339 high.
    const int buttonTop = height() - BottomMargin - m_ok->height();
    m_memo->setGeometry(Margin, Margin, width() - 2 * Margin, buttonTop - ButtonGap - Margin);
    if (m_editable) {
        const int memoWidth = m_memo->width();
        // Both buttons are 75 wide, so with a 549-wide memo OK is at x 365 and Cancel at x 460;
        // that leaves a 20-pixel gap between them and ends Cancel 20 pixels short of the memo's
        // right edge.
        m_ok->move(memoWidth - 2 * m_ok->width() - 40 + Margin, buttonTop);
        m_cancel->move(memoWidth - m_ok->width() - 20 + Margin, buttonTop);
    } else {
        m_ok->move((width() - m_ok->width()) / 2, buttonTop);
    }
}

void TwwMemoDialog::setEditable(bool editable)
{
    m_editable = editable;
    m_memo->setReadOnly(!editable);
    m_cancel->setVisible(editable);
    // While editable, OK starts disabled until the textChanged handler enables it. Resetting
    // m_changed means that text set before this call is not treated as an edit.
    m_ok->setEnabled(!editable);
    m_changed = false;
    placeControls();
}

QString TwwMemoDialog::text() const { return m_memo->toPlainText(); }

void TwwMemoDialog::done(int result)
{
    // Only an editable dialog with changed text that is closing other than by OK asks for
    // confirmation; answering anything but Yes returns before QDialog::done, so the dialog stays
    // open.
    if (m_editable && result != QDialog::Accepted && m_changed &&
        messageDlg(TwwIntl::instance().RecordView.ConfirmCancelMemo, MsgDlgType::mtConfirmation, mbYes | mbNo,
                   QString(), this) != mrYes)
        return;
    QDialog::done(result);
}

void TwwMemoDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

bool TwwMemoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrlEnter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                               key->modifiers().testFlag(Qt::ControlModifier);
        // This test must come before the next one, which would otherwise accept on Esc: editable,
        // Esc cancels; view-only, Esc closes as OK does.
        if (m_editable && key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F2 || ctrlEnter) {
            accept();
            return true;
        }
        // The memo takes Enter as a multi-line memo does (read-only, it does
        // nothing with it): it must not reach the dialog's default button.
        if (!m_editable && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
