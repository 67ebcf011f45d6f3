// Worksheets from the command line: a text of the library, or one of its
// stanzas, saved as a PDF with its words hidden as the study hides them at a
// step, or as first letters. The text is read as the study window reads it,
// so its words, stanzas and, for the same seed, hidden words are the same.
#include "tools/tessalind-admin/command.h"

#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "memorize/integerconversion.h"
#include "platform/core/exception.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/rtfreaderror.h"
#include "study/hidingschedule.h"
#include "study/studysettings.h"
#include "study/worksheet.h"
#include "tools/tessalind-admin/opentexts.h"

#include <QDate>

#include <chrono>
#include <iostream>

namespace {

int runWorksheet(std::vector<std::string> args);

const AdminCommand worksheet{
    "worksheet", "ALIAS TABLE N (--step K [--steps S] | --first-letters) [--stanza M] [--seed SEED] --output FILE.pdf",
    "save text N (or its stanza M) as a PDF worksheet with its title, author and today's date: with the words "
    "the study hides at step K of S (5 unless given) as underscores, the draws repeated by SEED, or with every "
    "word as its first letter",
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
    const int steps = stepsText ? wholeNumber("--steps", *stepsText) : StudySettings::kDefaultSteps;
    if (steps < StudySettings::kMinSteps || steps > StudySettings::kMaxSteps)
        throw Exception("--steps must be from " + std::to_string(StudySettings::kMinSteps) + " to " +
                        std::to_string(StudySettings::kMaxSteps) + ", not " + std::to_string(steps));
    const int step = stepText ? wholeNumber("--step", *stepText) : 0;
    if (stepText && (step < 0 || step > steps))
        throw Exception("--step must be from 0 to " + std::to_string(steps) + " (the steps), not " +
                        std::to_string(step));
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
        sheet.hideAtStep(HidingSchedule(last - first + 1, steps, seed), step);
    }
    sheet.saveAsPdf(QString::fromStdString(*output));
    return 0;
}

}  // namespace
