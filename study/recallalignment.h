#pragma once
// What a learner typed from memory, set against the text: the word-level
// alignment with the fewest errors, where a right or near pair costs
// nothing and a wrong, missing or extra word costs one (WordKey says which
// pairs are right and near). Where several alignments have the fewest
// errors, the one that credits the learner most is taken: the highest score,
// and of those the most right words, so that neither the score nor the
// counts hang on which of equally short alignments an algorithm happens to
// find.
//
// The score is the right words plus half the near ones, over the text's
// words; 0 for a text without words.
//
// Cost. The fewest errors E are found by following the diagonals of the
// edit graph from both ends (Landau and Vishkin: time about n + m + E²), and
// with them the cells that lie on some path of E errors, a narrow corridor
// along the diagonal; the best of those paths is then taken over the
// corridor alone. Past 1,024 errors the fronts are not kept, and the
// alignment goes over the whole band of diagonals E errors allow: time and
// memory about (n + m) × E, two bits a cell. bench/bench_recall measures it.

#include <QStringView>

#include <cstdint>
#include <vector>

class RecallAlignment {
public:
    enum class Verdict { Right, Near, Wrong, Missing, Extra };

    // One step of the alignment: a text word with the typed word set against
    // it (right, near, wrong), a text word with none (missing), or a typed
    // word with none (extra). Indices into the two word lists; -1 for none.
    struct Pair {
        int text = -1;
        int typed = -1;
        Verdict verdict = Verdict::Wrong;
        bool operator==(const Pair&) const = default;
    };

    struct Counts {
        int right = 0;
        int near = 0;
        int wrong = 0;
        int missing = 0;
        int extra = 0;
        int errors() const { return wrong + missing + extra; }
        bool operator==(const Counts&) const = default;
    };

    // The most words either side may have, and the most cells of the band:
    // a long book takes, and a band of 100 MB; more raises Exception.
    static constexpr std::size_t kMaxWords = 400'000;
    static constexpr std::int64_t kMaxCells = 400'000'000;

    // Aligns the typed words with the text's words.
    static RecallAlignment align(const std::vector<QStringView>& text, const std::vector<QStringView>& typed);

    // The steps in the text's order; an extra word stands where it was typed,
    // between the text words around it.
    const std::vector<Pair>& pairs() const { return m_pairs; }
    const Counts& counts() const { return m_counts; }
    int textWords() const { return m_textWords; }
    int typedWords() const { return m_typedWords; }
    double score() const;

    // The verdict's name as the administrator's tool prints it: right, near,
    // wrong, missing, extra.
    static const char* verdictName(Verdict verdict);

private:
    std::vector<Pair> m_pairs;
    Counts m_counts;
    int m_textWords = 0;
    int m_typedWords = 0;
};
