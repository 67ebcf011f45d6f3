#include "dbcontrols/locate/locatefieldvalue.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "dbcontrols/locate/locatematcher.h"
#include "platform/ui/messagedlg.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// The hourglass while the search runs (when there is a screen to show it on).
struct WaitCursor {
    WaitCursor() : shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (shown)
            QGuiApplication::restoreOverrideCursor();
    }
    bool shown;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isRichText(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

}  // namespace

bool LocateFieldValue(TwwTable* table, const QString& fieldName, const QString& value, TwwLocateMatchType matchType,
                      bool caseSensitive, bool fromFirst, bool useLocateMethod)
{
    table->CheckBrowseMode();
    TField* field = table->FindField(fieldName);
    if (!field) {
        messageDlg(QStringLiteral("Field ") + fieldName + QStringLiteral(" not found."), MsgDlgType::mtWarning, mbOK);
        return false;
    }
    LocateMatcher matcher(value, matchType, caseSensitive);
    const bool memo = field->DataType() == storage::FieldType::Memo;

    // The index's way, when the table's order is the field's: its collation
    // decides what equals and begins with the value, at the index's
    // strength. The keys that begin with the value lie in one run of the
    // index at the primary level (accents and case aside), not always next
    // to each other inside it.
    std::shared_ptr<const storage::Collation> collation;
    const std::vector<TField*> keys = table->IndexFields();
    if (!memo && !keys.empty() && keys.front() == field && table->IndexCaseInsensitive() == !caseSensitive &&
        !table->IsEmpty())
        collation = table->indexCollation();
    bool withinRun = false;
    if (collation) {
        const std::string current = field->AsString().toStdString();
        const std::string sought = value.toStdString();
        if (matchType == mtExactMatch && (fromFirst || !collation->equal(current, sought)))
            return table->FindKey(value);
        if (matchType == mtPartialMatchStart) {
            if (sought.empty()) {
                // Nothing begins with an empty value; the seek still moves.
                table->FindNearest(value);
                return false;
            }
            const bool currentMatches = collation->startsWith(current, sought);
            const int run = collation->comparePrimaryRun(current, sought);
            if (fromFirst || (!currentMatches && run < 0))
                return table->FindPrefix(value);
            if (run > 0)
                return false;  // every key that begins with it sorts before this one
            withinRun = true;
        }
    }
    // A whole or beginning match may be left to the table's own locate.
    if (useLocateMethod && fromFirst && !memo && matchType != mtPartialMatchAny) {
        TLocateOptions options;
        if (!caseSensitive)
            options |= loCaseInsensitive;
        if (matchType == mtPartialMatchStart)
            options |= loPartialKey;
        if (matchType == mtPartialMatchStart && value.isEmpty())
            return false;
        return table->Locate(field->FieldName(), {value}, options);
    }

    const TBookmark start = table->GetBookmark();
    if (fromFirst)
        table->First();
    // Decided once, on the record current now.
    const bool rich = memo && isRichText(static_cast<TMemoField*>(field)->AsBytes());
    const auto matches = [&](const QByteArray& bytes) {
        if (!memo)
            return matcher.matches(QString::fromUtf8(bytes));
        return rich ? matcher.matchesRichText(bytes) : matcher.matches(QString::fromLatin1(bytes));
    };

    const WaitCursor wait;
    if (fromFirst && !table->IsEmpty()) {
        const QByteArray first = memo ? static_cast<TMemoField*>(field)->AsBytes() : field->AsString().toUtf8();
        if (matches(first))
            return true;
    }
    const bool found = table->ScanForward(field, [&](const QByteArray& bytes) {
        if (withinRun) {
            const std::string text = bytes.toStdString();
            if (collation->startsWith(text, value.toStdString()))
                return TwwTable::ScanResult::Match;
            return collation->comparePrimaryRun(text, value.toStdString()) > 0 ? TwwTable::ScanResult::Stop
                                                                                : TwwTable::ScanResult::Skip;
        }
        return matches(bytes) ? TwwTable::ScanResult::Match : TwwTable::ScanResult::Skip;
    });
    if (!found)
        table->GotoBookmark(start);
    return found;
}
