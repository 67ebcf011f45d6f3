/*
 * Decides whether a row passes a list of filter criteria. The constructor turns each criterion
 * into a Criterion that holds its resolved field and column and the memo flag. A range criterion
 * keeps its two ends and two collations. A value criterion keeps case-folded parts split on the
 * "or" or "and" operator word. accepts() reads the table's current record through its fields, and
 * acceptsValues() reads a raw row by column. Both return false at the first criterion that fails,
 * and holds() and partMatches() do the test.
 */
#include "dbcontrols/filter/wwfiltermatcher.h"

#include "dataset/field.h"
#include "dataset/wwtable.h"

namespace {

// Controls, the space and every code unit up to it separate words.
bool isSeparator(QChar c) { return c.unicode() <= 0x20 || c.category() == QChar::Other_Control; }

struct Word {
    QString text;
    bool quoted = false;
};

// Splits a value into words at separators and keeps a quoted phrase as one word. For example, `a
// "b c" or d` gives a, "b c" (marked as quoted), or and d. A quote left open runs to the end.
std::vector<Word> wordsOf(const QString& value)
{
    std::vector<Word> words;
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n) {
        if (isSeparator(value[i])) {
            ++i;
            continue;
        }
        if (value[i] == QLatin1Char('"')) {
            // A phrase runs to the closing quote, or to the end of the value.
            const qsizetype close = value.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            words.push_back({value.mid(i + 1, end - i - 1), true});
            i = close < 0 ? n : close + 1;
            continue;
        }
        qsizetype end = i;
        while (end < n && !isSeparator(value[end]))
            ++end;
        words.push_back({value.mid(i, end - i), false});
        i = end;
    }
    return words;
}

// A quoted word is never an operator, so `"or"` searches for the text itself. An empty operator
// matches nothing.
bool isWord(const Word& word, const QString& operatorWord)
{
    return !word.quoted && !operatorWord.isEmpty() && word.text.compare(operatorWord, Qt::CaseInsensitive) == 0;
}

QString valueText(const storage::Value& value, bool memo)
{
    // A null value reads as empty text, which a part equal to the null word matches.
    if (!value)
        return QString();
    // As the fields read them: a string is UTF-8, a memo its bytes one by one.
    return memo ? QString::fromLatin1(value->data(), qsizetype(value->size())) : QString::fromStdString(*value);
}

}  // namespace

TwwFilterMatcher::SplitValue TwwFilterMatcher::splitValue(const QString& value,
                                                          const TwwFilterFieldOperators& operators)
{
    const std::vector<Word> words = wordsOf(value);
    SplitValue split;
    QString cutAt;
    // The first operator word after the first word fixes the join, and only that word cuts parts.
    // Other operator words stay in the text.
    for (std::size_t i = 1; i < words.size() && cutAt.isEmpty(); ++i) {
        if (isWord(words[i], operators.OrChar)) {
            split.join = Join::Or;
            cutAt = operators.OrChar;
        } else if (isWord(words[i], operators.AndChar)) {
            split.join = Join::And;
            cutAt = operators.AndChar;
        }
    }
    QStringList part;
    const auto endPart = [&] {
        // An operator word at either end, or two in a row, leaves no part.
        if (!part.isEmpty())
            split.parts << part.join(QLatin1Char(' '));
        part.clear();
    };
    // The words of each part are joined back with single spaces. With "or" as the operator, `smith
    // or jones  and co` gives an Or join with the parts "smith" and "jones and co", and `or a or
    // b` gives "a" and "b".
    for (const Word& word : words) {
        if (split.join != Join::Single && isWord(word, cutAt))
            endPart();
        else
            part << word.text;
    }
    endPart();
    return split;
}

TwwFilterMatcher::TwwFilterMatcher(const TwwFieldInfoList& criteria, const TwwTable& table,
                                   const TwwFilterFieldOperators& operators)
{
    using Strength = storage::Collation::Strength;
    // The languages whose upper case differs from Unicode's default (the
    // dotted and dotless i, the Lithuanian dot above).
    const QLocale::Language language = m_locale.language();
    m_specialCasing = language == QLocale::Turkish || language == QLocale::Azerbaijani ||
                      language == QLocale::Lithuanian;
    for (const TwwFieldInfo& info : criteria) {
        // Criteria of type fdMatchNone and criteria naming no field of the table are dropped, so
        // they filter nothing.
        if (info.MatchType == fdMatchNone)
            continue;
        const TField* field = table.FindField(info.FieldName);
        if (!field)
            continue;
        Criterion c;
        c.field = field;
        // FieldNo() counts from 1, while the row vector in acceptsValues is indexed from 0.
        c.column = field->FieldNo() - 1;
        c.memo = field->DataType() == storage::FieldType::Memo;
        c.matchType = info.MatchType;
        c.caseSensitive = info.CaseSensitive;
        c.nonMatching = info.NonMatching && info.MatchType != fdMatchRange;
        if (info.MatchType == fdMatchRange) {
            c.hasMin = !info.MinValue.isEmpty();
            c.hasMax = !info.MaxValue.isEmpty();
            c.minValue = info.MinValue.toStdString();
            c.maxValue = info.MaxValue.toStdString();
            // Collations are fetched only for a non-memo range with at least one end. holds() does
            // not read them in any other case.
            if (!c.memo && (c.hasMin || c.hasMax)) {
                c.order = table.collation(c.caseSensitive ? Strength::Tertiary : Strength::Secondary);
                c.run = table.collation(c.caseSensitive ? Strength::PrimaryAndCase : Strength::Primary);
            }
        } else {
            const SplitValue split = splitValue(info.FilterValue, operators);
            c.join = split.join;
            for (const QString& part : split.parts) {
                c.parts << fold(c, part);
                // Each part records whether it is the null word, so that part also matches an
                // empty value.
                c.nullWord.push_back(part.compare(operators.NullChar, Qt::CaseInsensitive) == 0);
            }
        }
        m_criteria.push_back(std::move(c));
    }
}

QString TwwFilterMatcher::fold(const Criterion& criterion, const QString& text) const
{
    if (criterion.caseSensitive)
        return text;
    // Unicode's own upper-casing is every locale's but a few, and far
    // cheaper than asking the locale for each row.
    return m_specialCasing ? m_locale.toUpper(text) : text.toUpper();
}

bool TwwFilterMatcher::needsMemos() const
{
    for (const Criterion& c : m_criteria)
        if (c.memo)
            return true;
    return false;
}

// The table is not read here. Each criterion reads its field, which yields the current record's
// value.
bool TwwFilterMatcher::accepts(const TwwTable& table) const
{
    (void)table;  // the criteria hold the table's fields
    for (const Criterion& c : m_criteria)
        if (!holds(c, c.field->AsString()))
            return false;
    return true;
}

bool TwwFilterMatcher::acceptsValues(const std::vector<storage::Value>& values) const
{
    static const storage::Value none;
    for (const Criterion& c : m_criteria) {
        // A column beyond the end of the row reads as null, which is empty text.
        const storage::Value& value = std::size_t(c.column) < values.size() ? values[std::size_t(c.column)] : none;
        if (!holds(c, valueText(value, c.memo)))
            return false;
    }
    return true;
}

bool TwwFilterMatcher::holds(const Criterion& c, const QString& text) const
{
    // Memo ranges pass every row. Both ends are inclusive, and the upper end also admits values
    // that start with it under the run collation. With a maximum of "Sm", "Smith" passes even
    // though it sorts after "Sm".
    if (c.matchType == fdMatchRange) {
        if (c.memo)
            return true;
        const std::string w = text.toStdString();
        return (!c.hasMin || c.order->compare(w, c.minValue) >= 0) &&
               (!c.hasMax || c.order->compare(w, c.maxValue) <= 0 || c.run->startsWith(w, c.maxValue));
    }
    // A value that left no parts, being empty or only operator words, passes every row.
    if (c.parts.isEmpty())
        return true;
    const QString w = fold(c, text);
    // An Or join needs any part to match, while And and a single part need every part to match.
    // The null-word test uses the unfolded text.
    bool result = c.join != Join::Or;
    for (std::size_t i = 0; i < std::size_t(c.parts.size()); ++i) {
        const bool match = (c.nullWord[i] && text.isEmpty()) || partMatches(c, w, i);
        if (c.join == Join::Or && match) {
            result = true;
            break;
        }
        if (c.join != Join::Or && !match) {
            result = false;
            break;
        }
    }
    // Non-matching inverts the whole result, after the parts are combined.
    return c.nonMatching ? !result : result;
}

bool TwwFilterMatcher::partMatches(const Criterion& c, const QString& w, std::size_t part) const
{
    // Both the row text and the parts have gone through fold(), so the comparison is without case
    // unless the criterion is case-sensitive. Types without a case here never match.
    const QString& p = c.parts[qsizetype(part)];
    switch (c.matchType) {
    case fdMatchStart: return w.startsWith(p);
    case fdMatchAny: return w.contains(p);
    case fdMatchEnd: return w.endsWith(p);
    case fdMatchExact: return w == p;
    default: return false;
    }
}
