/*
 * Writes a WordMemory as the line format described in the header, and reads it back strictly.
 * write emits the header, the next identity, and one tab-separated line per word. read walks the
 * bytes line by line with a counter that every damaged() call reports. It parses each field with
 * number and checks identities against next and against each other. It checks each word with
 * TextWords::find, and builds the memory only at the end, so a failure never yields part of a
 * memory.
 */
#include "study/wordmemoryformat.h"

#include "platform/core/exception.h"
#include "study/textwords.h"

#include <charconv>
#include <limits>
#include <optional>
#include <unordered_set>

namespace {

constexpr std::string_view kHeader = "tessalind word memory 1";

[[noreturn]] void damaged(std::size_t line, const std::string& what)
{
    throw Exception("the word memory is damaged: line " + std::to_string(line) + ": " + what);
}

// A decimal number of type T, the whole of `field`.
template <class T>
T number(std::string_view field, std::size_t line, const char* what)
{
    T value = 0;
    // "0" alone passes and "05" fails. from_chars accepts '-' for signed types, so the explicit
    // sign checks keep "-5" out of lastMissed. An overflowing field sets ec and fails too.
    const bool leadingZero = field.size() > 1 && field[0] == '0';
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || leadingZero || ec != std::errc() || end != field.data() + field.size() ||
        field[0] == '-' || field[0] == '+')
        damaged(line, std::string(what) + " is not a whole number from 0");
    return value;
}

}  // namespace

std::string WordMemoryFormat::write(const WordMemory& memory)
{
    std::string out;
    out.reserve(32 + memory.words().size() * 24);
    out += kHeader;
    out += "\nnext ";
    out += std::to_string(memory.nextId());
    out += '\n';
    for (const WordMemory::Word& w : memory.words()) {
        out += std::to_string(w.id);
        out += '\t';
        out += std::to_string(w.misses);
        out += '\t';
        out += std::to_string(w.rightSince);
        out += '\t';
        out += std::to_string(w.lastMissed);
        out += '\t';
        out += w.word.toStdString();
        out += '\n';
    }
    return out;
}

WordMemory WordMemoryFormat::read(std::string_view bytes)
{
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    // nextLine returns nullopt only once the bytes are used up. Trailing bytes with no LF throw,
    // so the last word line must end in LF as well. The counter rises before that check, so the
    // message names the unfinished line.
    const auto nextLine = [&]() -> std::optional<std::string_view> {
        if (at >= bytes.size())
            return std::nullopt;
        const std::size_t end = bytes.find('\n', at);
        ++lineNumber;
        if (end == std::string_view::npos)
            damaged(lineNumber, "the line does not end");
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        return line;
    };

    const auto header = nextLine();
    if (!header || *header != kHeader)
        damaged(1, "it does not begin with \"" + std::string(kHeader) + "\"");
    const auto nextText = nextLine();
    // On a line shorter than five characters, substr just gives the shorter text, which fails the
    // comparison.
    if (!nextText || nextText->substr(0, 5) != "next ")
        damaged(2, "the next identity is missing");
    const std::uint32_t nextId = number<std::uint32_t>(nextText->substr(5), lineNumber, "the next identity");
    // A next of 0 would leave no valid identity, since identities run from 1 to below next.
    if (nextId < 1)
        damaged(lineNumber, "the next identity is 0");

    std::vector<WordMemory::Word> words;
    std::unordered_set<std::uint32_t> ids;
    while (const auto line = nextLine()) {
        // The limit is checked before each line is parsed, so at most kMaxWords words are held.
        if (words.size() >= kMaxWords)
            damaged(lineNumber, "more than " + std::to_string(kMaxWords) + " words");
        std::string_view fields[5];
        std::string_view rest = *line;
        // Only the first four tabs split fields. The fifth field is the rest of the line, so a tab
        // inside it is left for the word check to reject.
        for (int f = 0; f < 4; ++f) {
            const std::size_t tab = rest.find('\t');
            if (tab == std::string_view::npos)
                damaged(lineNumber, "a word needs five fields");
            fields[f] = rest.substr(0, tab);
            rest = rest.substr(tab + 1);
        }
        fields[4] = rest;
        WordMemory::Word w;
        w.id = number<std::uint32_t>(fields[0], lineNumber, "the identity");
        w.misses = number<std::uint32_t>(fields[1], lineNumber, "the misses");
        w.rightSince = number<std::uint32_t>(fields[2], lineNumber, "the right recalls");
        w.lastMissed = number<std::int64_t>(fields[3], lineNumber, "the time");
        // Keeping every identity below nextId means identities later given by WordMemory never
        // clash with stored ones.
        if (w.id < 1 || w.id >= nextId)
            damaged(lineNumber, "the identity " + std::to_string(w.id) + " is not below the next one");
        if (!ids.insert(w.id).second)
            damaged(lineNumber, "the identity " + std::to_string(w.id) + " is given twice");
        const QByteArray utf8(fields[4].data(), qsizetype(fields[4].size()));
        QString word = QString::fromUtf8(utf8);
        const std::vector<TextWord> found = TextWords::find(word);
        // The round trip through UTF-8 rejects byte sequences that fromUtf8 would replace. find
        // must give exactly one word spanning the whole string, so "d'água", which is two words,
        // fails, and so does any word holding a space.
        if (word.toUtf8() != utf8 || found.size() != 1 || found[0].start != 0 || found[0].length != word.size())
            damaged(lineNumber, "the word is not one word of letters and digits");
        w.word = std::move(word);
        words.push_back(std::move(w));
    }
    return WordMemory(std::move(words), nextId);
}
