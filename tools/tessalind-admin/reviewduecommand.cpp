// The day's review from the command line: what the review window lists for
// a day, read from the practice record by the program's own code.
#include "tools/tessalind-admin/command.h"

#include "platform/core/exception.h"
#include "review/dayreview.h"
#include "review/reviewrecord.h"
#include "review/utctime.h"
#include "study/practicerecord.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>

namespace {

int runDue(std::vector<std::string> args);

const AdminCommand due{
    "review due", "ALIAS TABLE [--date YYYY-MM-DD]",
    "the cards due for review today (or on the day given, as at its noon), as the day's review lists them: "
    "oldest due first and within the daily limit, a line each: card (the text's row id, and its stanza's "
    "part name after a colon), title, stanza (empty: the whole text), due time (UTC), last score and "
    "predicted recall (0 to 1), tab-separated",
    [](const std::vector<std::string>& args) { return runDue(args); },
    /*withApplication=*/false};

int runDue(std::vector<std::string> args)
{
    // Without --date, the listing is for this moment.
    std::int64_t now = QDateTime::currentSecsSinceEpoch();
    if (const std::optional<std::string> date = takeOption(args, "--date")) {
        const QDate day = QDate::fromString(QString::fromStdString(*date), Qt::ISODate);
        // The length check insists on exactly ten characters, YYYY-MM-DD, even where the ISO parse
        // would accept other forms.
        if (!day.isValid() || date->size() != 10)
            throw Exception("option --date needs a date as YYYY-MM-DD, not '" + *date + "'");
        // Noon of the given day: 12 * 3600 = 43200 seconds after the day's start.
        now = DayReview::startOf(day) + 12 * 3600;
    }
    // Exactly two arguments remain: the alias and the table.
    expectArgs(args, 2, due);
    // The record of a protected library is protected with its password.
    givePasswordIfProtected(args[0], args[1]);
    PracticeRecord practice(args[0], args[1]);
    // If the sessions table also asks for a password, the user is prompted once; a second failure
    // ends with the engine's error.
    practice.onPassword = askPasswordOnce(practice.sessionsTable());
    ReviewRecord record(practice);
    std::string out;
    for (const DayReview::Item& item : DayReview::at(record, now).today) {
        // Without a last score, the line has an empty score field followed by a tab and the
        // recall, so the columns still line up.
        char numbers[64] = "";
        if (item.card.lastScore)
            std::snprintf(numbers, sizeof numbers, "%.3f\t%.3f", *item.card.lastScore, item.recall);
        else
            std::snprintf(numbers, sizeof numbers, "\t%.3f", item.recall);
        // oneLine keeps a key, title or stanza label containing line breaks on the card's single
        // output line.
        out += oneLine(item.card.key().toStdString()) + '\t' + oneLine(item.card.title.toStdString()) + '\t' +
               oneLine(item.card.label.toStdString()) + '\t' + UtcTime::format(item.card.memory.due) + '\t' + numbers +
               '\n';
    }
    writeStandardOutput(out);
    return 0;
}

}  // namespace
