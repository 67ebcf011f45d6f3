#include "library/reviewlauncher.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "review/dayreview.h"
#include "review/revisaodia.h"
#include "study/practicerecord.h"

#include <QDateTime>

#include <memory>

void ReviewLauncher::Open(QWidget* owner)
{
    QObject holder;
    TwwTable* table = TextsTable::makeTabMemoria(&holder);
    table->Open();
    TRevisaoDia::Review(
        owner, [table] { return TextsTable::practiceRecord(*table); },
        [table](std::int64_t id) -> std::optional<TTelaEstudo::Source> {
            if (!table->GotoRowId(id))
                return std::nullopt;
            return TTelaEstudo::Source{qobject_cast<TMemoField*>(table->FieldByName(QStringLiteral("Texto")))->AsBytes(),
                                       table->FieldByName(QStringLiteral("Titulo"))->AsString(),
                                       table->FieldByName(QStringLiteral("Autor"))->AsString(), id, std::nullopt};
        });
}

int ReviewLauncher::dueToday()
{
    // Start-up says nothing of a practice it cannot read: whatever goes
    // wrong here shows when the person opens the review.
    try {
        PracticeRecord practice("Tessalind", "Memorizar.DB");
        ReviewRecord record(practice);
        return int(DayReview::at(record, TRevisaoDia::now()).today.size());
    } catch (...) {
        return 0;
    }
}
