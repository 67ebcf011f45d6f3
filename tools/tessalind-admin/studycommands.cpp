// The study from the command line: what a typed recall scores against a
// text, word by word, and the sessions the practice record keeps. The words,
// the alignment and the record are the study window's own.
#include "tools/tessalind-admin/command.h"

#include "dataset/wwtable.h"
#include "platform/core/exception.h"
#include "platform/richedit/rtfplaintext.h"
#include "study/practicerecord.h"
#include "study/recallalignment.h"
#include "study/textwords.h"
#include "tools/tessalind-admin/opentexts.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdio>
#include <optional>

namespace {

// A file's text as a stored text is read: RTF, or plain UTF-8 text.
QString fileText(const std::string& path)
{
    const std::string bytes = readFileBytes(path);
    return RtfPlainText::of(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

std::string utf8(QStringView word) { return word.toString().toStdString(); }

int runRecallCheck(std::vector<std::string> args);

const AdminCommand recallCheck{
    "recall check", "--text FILE --typed FILE",
    "set the words typed from memory (FILE: RTF or plain text) against the text's, as the study window's "
    "\"Conferir\" does: a line per word in the text's order, text word, typed word and verdict (right, near, "
    "wrong, missing, extra; a field empty where there is no word), tab-separated, and last the score",
    [](const std::vector<std::string>& args) { return runRecallCheck(args); },
    /*withApplication=*/false};

int runRecallCheck(std::vector<std::string> args)
{
    const std::optional<std::string> textPath = takeOption(args, "--text");
    const std::optional<std::string> typedPath = takeOption(args, "--typed");
    expectArgs(args, 0, recallCheck);
    if (!textPath || !typedPath)
        throw Exception("usage: tessalind-admin " + recallCheck.name + " " + recallCheck.usage);
    const QString text = fileText(*textPath);
    const QString typed = fileText(*typedPath);
    const std::vector<QStringView> textWords = TextWords::views(text, TextWords::find(text));
    const std::vector<QStringView> typedWords = TextWords::views(typed, TextWords::find(typed));
    const RecallAlignment alignment = RecallAlignment::align(textWords, typedWords);

    std::string out;
    for (const RecallAlignment::Pair& p : alignment.pairs()) {
        if (p.text >= 0)
            out += utf8(textWords[std::size_t(p.text)]);
        out += '\t';
        if (p.typed >= 0)
            out += utf8(typedWords[std::size_t(p.typed)]);
        out += '\t';
        out += RecallAlignment::verdictName(p.verdict);
        out += '\n';
    }
    char score[32];
    std::snprintf(score, sizeof score, "score\t%.3f\n", alignment.score());
    out += score;
    writeStandardOutput(out);
    return 0;
}

// The library's row id of text `number` (in the order the text commands
// list), opening the library as the program does, password included.
std::int64_t textId(const std::string& alias, const std::string& table, std::int64_t number)
{
    OpenTexts texts(alias, table);
    texts.goToRow(number);
    const std::optional<storage::RowId> id = texts.cursor->CurrentRowId();
    if (!id)
        throw Exception("text " + std::to_string(number) + " has no row in the table");
    return *id;
}

// A field of a listing on one line: tabs and line breaks as spaces.
std::string field(const QString& value)
{
    QString out = value;
    for (QChar& c : out)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return out.toStdString();
}

int runHistory(std::vector<std::string> args);

const AdminCommand history{
    "history", "ALIAS TABLE [N]",
    "the study sessions kept for the texts of the table (or of text N), oldest first, a line each: start "
    "(local time), title, part (empty: the whole text), mode (ocultar, iniciais, recordar), steps, seconds, "
    "score (empty without one), words studied, and the words missed, tab-separated",
    [](const std::vector<std::string>& args) { return runHistory(args); }};

int runHistory(std::vector<std::string> args)
{
    expectArgs(args, args.size() == 3 ? 3 : 2, history);
    std::optional<std::int64_t> text;
    if (args.size() == 3) {
        text = textId(args[0], args[1], OpenTexts::rowNumber(args[2]));
    } else {
        // The record of a protected library is protected with its password.
        givePasswordIfProtected(args[0], args[1]);
    }
    PracticeRecord record(args[0], args[1]);
    record.onPassword = askPasswordOnce(record.sessionsTable());
    std::string out;
    for (const PracticeRecord::Session& s : record.sessions(text)) {
        char score[16] = "";
        if (s.score)
            std::snprintf(score, sizeof score, "%.3f", *s.score);
        out += QDateTime::fromSecsSinceEpoch(s.start).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
        out += '\t' + field(s.title) + '\t' + field(s.part) + '\t' + PracticeRecord::modeName(s.mode).toStdString() +
               '\t' + std::to_string(s.steps) + '\t' + std::to_string(s.seconds) + '\t' + score + '\t' +
               std::to_string(s.words) + '\t' + field(s.missed.join(u' ')) + '\n';
    }
    writeStandardOutput(out);
    return 0;
}

}  // namespace
