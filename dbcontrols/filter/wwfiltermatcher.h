#pragma once
// The filter dialog's record test: whether a row meets every criterion of a
// list (the first failure decides).
//
// Value criteria: the value is cut into words at spaces and control
// characters, a double-quoted phrase being one word. The first word after the
// first that is the "or" or "and" word makes the value a list of that kind,
// cut at every occurrence of that word into parts (an "or" list holds when a
// part matches, an "and" list when all do); otherwise the whole value is one
// part. A part that is the "null" word also matches an empty field. Unless
// case-sensitive, both sides are upper-cased by the locale's rules first.
// Text fields match a part at the start, anywhere or exactly. Ranges compare
// by the table's collation (dictionary order: case aside unless
// case-sensitive, accents kept), and the upper end takes in every text that
// begins with it, accents aside: A to A keeps "Abelha", "Álvares" and
// "Ângela". Memos match on their whole stored text (any length); a range on
// a memo holds always.
//
// The same test reads either the table's fields (as its record filter) or a
// row's stored values (as the condition the table keeps the answers of).

#include "dbcontrols/filter/wwfiltertypes.h"
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class TField;
class TwwTable;

class TwwFilterMatcher {
public:
    enum class Join { Single, Or, And };
    struct SplitValue {
        Join join = Join::Single;
        QStringList parts;
        bool operator==(const SplitValue&) const = default;
    };
    // The value syntax alone.
    static SplitValue splitValue(const QString& value, const TwwFilterFieldOperators& operators);

    // Criteria naming no field of `table` are left out.
    TwwFilterMatcher(const TwwFieldInfoList& criteria, const TwwTable& table,
                     const TwwFilterFieldOperators& operators);

    // The row the table's fields read.
    bool accepts(const TwwTable& table) const;
    // A row's stored values, one per column of the table.
    bool acceptsValues(const std::vector<storage::Value>& values) const;
    // Whether any criterion looks at a memo.
    bool needsMemos() const;

private:
    struct Criterion {
        int column = -1;
        bool memo = false;
        TwwFilterMatchType matchType = fdMatchStart;
        bool caseSensitive = false;
        bool nonMatching = false;
        Join join = Join::Single;
        const TField* field = nullptr;
        QStringList parts;           // upper-cased unless case-sensitive
        std::vector<bool> nullWord;  // the part is the null word
        std::string minValue, maxValue;
        bool hasMin = false, hasMax = false;
        // A range compares by the table's collation (`order`: case aside
        // unless case-sensitive), and its upper end takes in every text
        // that begins with it, accents aside (`run`).
        std::shared_ptr<const storage::Collation> order, run;
    };

    bool holds(const Criterion& criterion, const QString& text) const;
    bool partMatches(const Criterion& criterion, const QString& text, std::size_t part) const;
    QString fold(const Criterion& criterion, const QString& text) const;

    std::vector<Criterion> m_criteria;
    QLocale m_locale;
    bool m_specialCasing = false;
};
