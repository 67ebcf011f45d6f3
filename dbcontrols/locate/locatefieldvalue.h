#pragma once
// The search the locate dialog (and the search dialog without an index) runs:
// the first record whose field matches a value, from the first record or
// from the one after the current record, in the table's current order and
// within any filter, without wrapping round.
//
// Steps: pending edits are left first (a post that fails stops the search
// with its error); a field the table does not have is reported ("Field X not
// found.", a warning) and fails. Without regard to case both sides are
// upper-cased by the locale's rules, so "ÁGUA" matches "água". Exact: equal
// (two empty values match); beginning and anywhere: the value at the start
// of, or anywhere in, the field's (an empty value never matches these).
//
// When the table is ordered by an index whose first field is the field (not
// a memo) and whose case rule is the search's, the index finds the record:
// an exact match seeks the key; a match at the beginning goes to the first
// key at or after the value (failing at once, without moving, when a Next
// search's value sorts before the current record's), and where the current
// record already matches, the scan below goes on only while records match.
//
// Otherwise the scan reads the records after the current one without moving
// the table and tests each. A memo is tested on the plain words of its text
// when the text of the record current at the start is rich text (it begins
// with "{\rtf"), never on the formatting codes; otherwise on its bytes as
// characters. A memo value of any length is searched for in full.
//
// On a match the table stands on the matching record, centred, which fires
// no after-scroll; when nothing matches it goes back to the record it was on
// (which does), and false is returned.

#include <QString>

class TwwTable;

enum TwwLocateMatchType { mtExactMatch, mtPartialMatchStart, mtPartialMatchAny };

bool LocateFieldValue(TwwTable* table, const QString& fieldName, const QString& value, TwwLocateMatchType matchType,
                      bool caseSensitive, bool fromFirst, bool useLocateMethod = false);
