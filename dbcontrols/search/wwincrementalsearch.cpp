#include "dbcontrols/search/wwincrementalsearch.h"

#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/locate/locatefieldvalue.h"
#include "platform/core/exception.h"
#include "platform/ui/guard.h"

#include <QKeyEvent>

namespace {

// Whether a released key changes what is sought.
bool searchesOn(const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space)
        return true;
    if (event->modifiers().testFlag(Qt::KeypadModifier))
        return true;
    // Digits, letters and punctuation, the accented letters of Latin-1
    // included; a dead key's letter comes with its text.
    if (key >= Qt::Key_Exclam && key <= Qt::Key_ydiaeresis)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint();
}

// Equal when only the case of the letters A to Z differs.
bool equalIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        if (upper(x) != upper(y))
            return false;
    }
    return true;
}

}  // namespace

TwwIncrementalSearch::TwwIncrementalSearch(QWidget* parent)
    : QLineEdit(parent), m_timer(TwwRepeatTimer::create())
{
    m_timer->onTick = [this] { timerFired(); };
}

TwwIncrementalSearch::~TwwIncrementalSearch() = default;

TwwDataSource* TwwIncrementalSearch::DataSource() const { return m_dataSource; }

void TwwIncrementalSearch::setDataSource(TwwDataSource* source) { m_dataSource = source; }

TwwTable* TwwIncrementalSearch::searchTable() const
{
    const TwwSearchDialogIntl& texts = TwwIntl::instance().SearchDialog;
    if (!m_dataSource)
        throw Exception((texts.DataSourceNotDefined + objectName()).toStdString());
    if (!m_dataSource->DataSet())
        throw Exception(texts.DataSetNotDefined.toStdString());
    return m_dataSource->DataSet();
}

void TwwIncrementalSearch::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (event->isAutoRepeat() || !searchesOn(event) || text() == m_searched)
        return;
    guarded([&] {
        const TwwTable* table = searchTable();
        const int base = SearchDelay > 0 ? SearchDelay : BaseInterval;
        // A local table answers at once, so the wait can be shorter.
        m_pending = table->Active() ? base / 2 : base;
        m_timer->start(m_pending);
    });
}

void TwwIncrementalSearch::timerFired()
{
    m_timer->stop();
    m_pending = 0;
    if (text() != m_searched)
        DoSearch();
}

void TwwIncrementalSearch::flushPendingSearch()
{
    if (m_pending > 0)
        timerFired();
}

void TwwIncrementalSearch::clearSearch()
{
    m_timer->stop();
    m_pending = 0;
    clear();
    m_searched.clear();
}

void TwwIncrementalSearch::DoSearch()
{
    TwwTable* table = searchTable();
    const QString sought = text();
    m_searched = sought;
    if (!table->Active())
        return;
    const std::vector<TField*> keys = table->IndexFields();
    if (!keys.empty() && CaseSensitivity == wwcsAutoDetect) {
        if (sought.isEmpty()) {
            table->First();
            return;
        }
        // The engine's indexes have one field, so the search field is the
        // first key or no key: either way the first key is sought.
        if (UseLocateMethodForSearch)
            table->FindPrefix(sought);
        else
            table->FindNearest(sought);
        return;
    }
    TField* field = m_searchField.isEmpty() ? (table->Fields().empty() ? nullptr : table->Fields().front())
                                            : table->FindField(m_searchField);
    if (!field || table->IsEmpty() || equalIgnoringAsciiCase(field->AsString(), sought))
        return;
    // A beginning match on nothing never matches: spare the search.
    if (sought.isEmpty())
        return;
    // The table's own locate: the engine narrows a beginning match on an
    // indexed field by that index instead of reading every text before it.
    LocateFieldValue(table, field->FieldName(), sought, mtPartialMatchStart, false, true, true);
}
