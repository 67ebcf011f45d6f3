/*
 * Builds the read-only summary of the criteria: a three-column grid holding one row per criterion,
 * each row produced by rowOf, with an OK button centred below it. Sizes are designed for 96 dpi
 * and scaled by the screen's logical dpi, and the dialog's fixed size is derived from where the OK
 * button ends up.
 */
#include "dbcontrols/filter/wwfilterdialogview.h"

#include "dbcontrols/intl/wwintl.h"
#include "dbcontrols/filter/wwfiltermatcher.h"
#include "platform/ui/windowframe.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

// Removes every '&', the mnemonic markers that a grid cell or an accessible name would otherwise
// show literally.
QString withoutAmpersand(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

QStringList TwwFilterDialogView::rowOf(const TwwFieldInfo& info, const TwwFilterFieldOperators& operators)
{
    const TwwFilterDialogIntl& t = TwwIntl::instance().FilterDialog;
    QString type;
    QString value;
    switch (info.MatchType) {
    case fdMatchExact: type = t.ExactMatch; break;
    case fdMatchAny: type = t.MatchAny; break;
    case fdMatchRange: type = t.ByRange; break;
    // Any match type not listed above falls back to the match-start label.
    default: type = t.MatchStart; break;
    }
    if (info.MatchType == fdMatchRange) {
        // Range example: MinValue "10" and MaxValue "20" give ">=10, <=20"; with only MaxValue set
        // the result is "<=20", and with neither set it is empty.
        QStringList ends;
        if (!info.MinValue.isEmpty())
            ends << QStringLiteral(">=") + info.MinValue;
        if (!info.MaxValue.isEmpty())
            ends << QStringLiteral("<=") + info.MaxValue;
        value = ends.join(QStringLiteral(", "));
    } else if (info.NonMatching) {
        // A value that the matcher splits into more than one part is wrapped in parentheses so the
        // NOT visibly covers all of it; a single value is shown as "NOT value".
        const bool list = TwwFilterMatcher::splitValue(info.FilterValue, operators).join != TwwFilterMatcher::Join::Single;
        value = list ? QStringLiteral("NOT (") + info.FilterValue + QLatin1Char(')')
                     : QStringLiteral("NOT ") + info.FilterValue;
    } else {
        value = info.FilterValue;
    }
    return {info.DisplayLabel, withoutAmpersand(type), value};
}

TwwFilterDialogView::TwwFilterDialogView(const TwwFieldInfoList& criteria, QWidget* parent)
    : QDialog(parent), m_grid(new QTableWidget(this)), m_ok(new QPushButton(this))
{
    const TwwFilterDialogIntl& t = TwwIntl::instance().FilterDialog;
    const QScreen* screen = this->screen();
    // s scales the 96-dpi design sizes; at 144 logical dpi s is 1.5, so the 464-pixel grid becomes
    // 696 pixels wide.
    const double s = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    setObjectName(QStringLiteral("wwFilterDialogView"));
    setWindowTitle(t.SummaryCaption);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    m_grid->setObjectName(QStringLiteral("SummaryGrid"));
    m_grid->setAccessibleName(t.SummaryCaption);
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({t.SummaryField, t.SummarySearchType, t.SummaryValue});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setRowCount(int(criteria.size()));
    // Default-constructed operators, not the filter component's FieldOperators, decide how values
    // are split in this summary.
    const TwwFilterFieldOperators operators;
    for (std::size_t r = 0; r < criteria.size(); ++r) {
        const QStringList cells = rowOf(criteria[r], operators);
        for (int c = 0; c < 3; ++c)
            m_grid->setItem(int(r), c, new QTableWidgetItem(cells[c]));
    }
    const int widths[] = {120, 140, 197};
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnWidth(c, int(widths[c] * s));
    const int gridWidth = int(464 * s);
    const int gridHeight = int(150 * s);
    const int width = int(489 * s);
    // The grid is centred horizontally; at s = 1 it sits (489-464)/2 = 12 pixels from the left and
    // 8 from the top.
    m_grid->setGeometry((width - gridWidth) / 2, 8, gridWidth, gridHeight);

    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setText(t.OK);
    m_ok->setAccessibleName(withoutAmpersand(t.OK));
    m_ok->setIcon(QIcon(QStringLiteral(":/pictures/tick.svg")));
    m_ok->setDefault(true);
    m_ok->resize(75, 25);
    // bottom() is the grid's last pixel row, so +1 gives the edge below it; at s = 1 the grid ends
    // at y 158 and OK is placed at y 167.
    m_ok->move((width - m_ok->width()) / 2, m_grid->geometry().bottom() + 1 + 9);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // The client area leaves 9 pixels below OK; at s = 1 that gives a height of 167+25+9 = 201.
    setFixedDialogFrame(this, QSize(width, m_ok->geometry().bottom() + 1 + 9));
    centreOnScreen(this);
}
