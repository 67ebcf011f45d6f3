#pragma once
// Applies word-index draws to a text exactly as AchaPalavra followed by
// TrocaPalavra would, without scanning the text at every draw.
//
// Why it can: blanking only turns characters that are neither separators nor
// CR into underscores, so the separators never move and the stretch an index
// names is always the text between two known separators. TrocaPalavra looks
// past every CR, so below a run's "word" is its characters less its CRs.
//
// Index 1 names the first word and its separator; the text read without CRs
// starts with it, so it always blanks the first word itself.
//
// An index n from 2 to the number of separators names "separator, word,
// separator", and its first occurrence is the first run between two
// consecutive separators with the same three parts. Runs are therefore
// grouped by that key; a group's first member is the occurrence a draw
// blanks. A run blanked whole becomes all underscores, and such a key can
// change nothing any more; a run whose beginning was blanked (see the tail)
// moves to the group of its new shape, where it may come before members that
// read so from the start.
//
// The last index, one above the count, names what follows the last counted
// separator. In a text that ends in a separator that is the last run, keyed
// like the others. Otherwise it is the tail, the text after the last
// separator: "separator, word" with nothing after it (or the whole text,
// where there is no separator), so its first occurrence may be the beginning
// of any run after the same separator ("sol" at the end blanks the "sol" of
// an earlier "solar"). That match is tracked with a cursor: while the word
// has a character other than an underscore, blanking can destroy
// occurrences of it but never create one, so the cursor only moves forward,
// and the tail itself is always an occurrence.
//
// settled() tells when no index can change the text any more, so that the
// remaining draws of a press may be skipped.

#include <cstdint>
#include <string>
#include <vector>

class Blanker {
public:
    // The text as it stands; the press collapses its spaces first. Raises
    // Exception for a text of 2^32 - 1 characters or more.
    explicit Blanker(std::u32string text);

    // The separator count of the text (TotPalavras); draws name 1 to
    // count() + 1.
    std::int64_t count() const { return m_count; }

    // One draw: blanks the first occurrence of the stretch index n names.
    // Returns whether the text changed. Raises Exception for n outside 1 to
    // count() + 1.
    bool apply(std::int64_t n);

    // True when no index from 1 to count() + 1 would change the text.
    bool settled() const { return m_live == 0; }

    const std::u32string& text() const { return m_text; }
    // The text, leaving the blanker empty.
    std::u32string takeText() { return std::move(m_text); }

private:
    static constexpr std::int32_t kInert = -1;

    // Separator j of the text and the run that ends at it: run 0 is the text
    // before the first separator, run j >= 1 the text between separators
    // j-1 and j. Kept together so that a draw finds its run in one place.
    // The text after the last separator, the tail, has no entry.
    struct Run {
        std::uint32_t sep = 0;        // position of separator j
        std::int32_t group = kInert;  // key group of run j (j >= 1)
        bool hasCr = false;           // run j holds a CR
    };

    struct Group {
        std::uint32_t keyOffset = 0;
        std::uint32_t keyLength = 0;
        std::uint64_t hash = 0;
        std::vector<std::uint32_t> members;  // runs with this key, by position
        std::size_t head = 0;                // members before it have left the group
    };

    // Run j for j below the number of separators; j equal to it is the tail.
    std::size_t runBegin(std::size_t j) const { return j == 0 ? 0 : m_runs[j - 1].sep + 1; }
    std::size_t runEnd(std::size_t j) const { return j == m_runs.size() ? m_text.size() : m_runs[j].sep; }
    bool hasLetter(std::size_t from, std::size_t to) const;
    void blank(std::size_t from, std::size_t to);

    bool applyFirstWord();
    bool applyRun(std::size_t run);
    bool applyTail();

    std::int32_t keyGroup(std::size_t run);
    std::int32_t findOrAddGroup(std::uint64_t hash, std::size_t run);
    bool keyEquals(const Group& group, std::size_t run) const;
    void growTable();
    void refresh(std::int32_t group);
    void regroup(std::size_t run, std::int32_t after);

    bool tailMatches(std::size_t run) const;
    void seekTail(std::size_t fromRun);

    std::u32string m_text;
    std::vector<Run> m_runs;  // one per separator, the last character's included
    std::int64_t m_count = 0;

    std::vector<Group> m_groups;
    // Each group's first member, the run its draws blank; 0 when none is
    // left (run 0 is never a member). Apart from the groups so that the
    // draws, which go all over the text, find it in a small table.
    std::vector<std::uint32_t> m_heads;
    std::u32string m_keys;              // the groups' keys, back to back
    std::vector<std::int32_t> m_table;  // open addressing over m_groups

    // Index 1: whether the first word still has a letter.
    bool m_firstWordLive = false;

    // The last index: the tail's characters without CR, the separator
    // before it, and the run (the tail itself at the latest) whose head
    // holds its first occurrence.
    std::u32string m_tail;
    char32_t m_tailSeparator = 0;
    bool m_tailLive = false;
    std::size_t m_tailMatch = 0;

    std::int64_t m_live = 0;  // indices whose draw would change the text
};
