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

    // The index's way, when the table's order is the field's.
    bool onlyWhileMatching = false;
    const std::vector<TField*> keys = table->IndexFields();
    if (!memo && !keys.empty() && keys.front() == field && table->IndexCaseInsensitive() == !caseSensitive &&
        !table->IsEmpty()) {
        const QString current = field->AsString();
        if (matchType == mtExactMatch && (fromFirst || matcher.normal(current) != matcher.sought()))
            return table->FindKey(value);
        if (matchType == mtPartialMatchStart) {
            if (fromFirst || !matcher.matches(current)) {
                if (!fromFirst && QString::compare(matcher.sought(), matcher.normal(current)) < 0)
                    return false;
                table->FindNearest(value);
                return matcher.matches(field->AsString());
            }
            onlyWhileMatching = true;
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
        if (matches(bytes))
            return TwwTable::ScanResult::Match;
        return onlyWhileMatching ? TwwTable::ScanResult::Stop : TwwTable::ScanResult::Skip;
    });
    if (!found)
        table->GotoBookmark(start);
    return found;
}
