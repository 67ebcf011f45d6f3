// Worksheets from the command line: a text of the library, or one of its
// stanzas, saved as a PDF with its words hidden as the study hides them at a
// step, or as first letters. The text is read as the study window reads it,
// and the person's practice of it gives the steps of its last study and the
// words missed lately, hidden first; so for the same seed the sheet hides
// the words the window hides.
#include "tools/tessalind-admin/command.h"

#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "memorize/integerconversion.h"
#include "platform/core/exception.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/rtfreaderror.h"
#include "study/hidingschedule.h"
#include "study/practicerecord.h"
#include "study/studysettings.h"
#include "study/worksheet.h"
#include "tools/tessalind-admin/opentexts.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include <QDate>

#include <chrono>
#include <iostream>

namespace {

int runWorksheet(std::vector<std::string> args);

const AdminCommand worksheet{
    "worksheet", "ALIAS TABLE N (--step K [--steps S] | --first-letters) [--stanza M] [--seed SEED] --output FILE.pdf",
    "save text N (or its stanza M) as a PDF worksheet with its title, author and today's date: with the words "
    "the study hides at step K of S (as many as the text's last study took, or 5) as underscores, the words "
    "missed lately first and the rest drawn again alike by SEED, or with every word as its first letter",
    [](const std::vector<std::string>& args) { return runWorksheet(args); }};

int wholeNumber(const std::string& option, const std::string& value)
{
    try {
        return parseInteger(value);
    } catch (const Exception&) {
        throw Exception(option + " needs a whole number, not '" + value + "'");
    }
}

// The text as the study window holds it: read by the rich edit control,
// RTF or else plain text, one character per position.
QString studyText(const QByteArray& content)
{
    RichEdit edit;
    try {
        edit.streamIn(content, RichEdit::Stream::Rtf);
    } catch (const RtfReadError&) {
        edit.streamIn(content, RichEdit::Stream::PlainText);
    }
    return edit.rawText();
}

int runWorksheet(std::vector<std::string> args)
{
    const auto stepText = takeOption(args, "--step");
    const auto stepsText = takeOption(args, "--steps");
    const bool firstLetters = takeFlag(args, "--first-letters");
    const auto stanzaText = takeOption(args, "--stanza");
    const auto seedText = takeOption(args, "--seed");
    const auto output = takeOption(args, "--output");
    expectArgs(args, 3, worksheet);
    const std::string usage = "usage: tessalind-admin " + worksheet.name + " " + worksheet.usage;
    if (!output)
        throw Exception("--output FILE.pdf is needed\n" + usage);
    if (bool(stepText) == firstLetters)
        throw Exception("give either --step K or --first-letters\n" + usage);
    if (stepsText && !stepText)
        throw Exception("--steps goes with --step\n" + usage);
    const int stepsGiven = stepsText ? wholeNumber("--steps", *stepsText) : 0;
    if (stepsText && (stepsGiven < StudySettings::kMinSteps || stepsGiven > StudySettings::kMaxSteps))
        throw Exception("--steps must be from " + std::to_string(StudySettings::kMinSteps) + " to " +
                        std::to_string(StudySettings::kMaxSteps) + ", not " + std::to_string(stepsGiven));
    const int step = stepText ? wholeNumber("--step", *stepText) : 0;
    const int stanza = stanzaText ? wholeNumber("--stanza", *stanzaText) : 0;
    if (stanzaText && stanza < 1)
        throw Exception("--stanza must be 1 or more, not " + *stanzaText);
    const std::uint64_t seed =
        seedText ? parseSeed(*seedText)
                 : std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());

    const std::int64_t number = OpenTexts::rowNumber(args[2]);
    OpenTexts texts(args[0], args[1]);
    texts.goToRow(number);
    TwwTable* cursor = texts.cursor;
    Worksheet sheet(studyText(qobject_cast<TMemoField*>(cursor->FieldByName(QStringLiteral("Texto")))->AsBytes()),
                    cursor->FieldByName(QStringLiteral("Titulo"))->AsString(),
                    cursor->FieldByName(QStringLiteral("Autor"))->AsString(), QDate::currentDate());
    if (stanzaText)
        sheet.setStanza(stanza - 1);
    if (firstLetters) {
        sheet.showFirstLetters();
    } else {
        const auto [first, last] = sheet.part();
        int steps = stepsGiven ? stepsGiven : StudySettings::kDefaultSteps;
        std::vector<int> missedFirst;
        if (const std::optional<storage::RowId> id = cursor->CurrentRowId()) {
            PracticeRecord record(args[0], args[1]);
            record.onPassword = askPasswordOnce(record.sessionsTable());
            std::optional<PracticeRecord::Text> practice;
            try {
                practice = record.text(*id);
            } catch (const Exception& e) {
                // As in the study window: a word memory that cannot be read
                // leaves the hiding to the draws alone.
                std::cerr << "tessalind-admin: the practice of this text could not be read, so the words missed "
                             "lately are not hidden first: "
                          << e.message() << '\n';
            }
            if (practice) {
                if (!stepsGiven)
                    steps = practice->settings.steps;
                practice->memory.follow(TextWords::views(sheet.text(), sheet.words()));
                missedFirst = practice->memory.pendingOrderIn(first, last);
            }
        }
        if (step < 0 || step > steps)
            throw Exception("--step must be from 0 to " + std::to_string(steps) + " (the steps), not " +
                            std::to_string(step));
        sheet.hideAtStep(HidingSchedule(last - first + 1, steps, seed, missedFirst), step);
    }
    sheet.saveAsPdf(QString::fromStdString(*output));
    return 0;
}

}  // namespace
