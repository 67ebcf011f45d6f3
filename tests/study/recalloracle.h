#pragma once
// The recall alignment as a plain dynamic program over every pair of words:
// the literal statement of what the fast alignment must find, kept as its
// oracle. A cell holds the best (fewest errors, highest score, most right
// words) way to set the first i text words against the first j typed ones.
#include "study/wordkey.h"

#include <QStringView>

#include <tuple>
#include <vector>

struct OracleRecall {
    int errors = 0;
    int right = 0;
    int near = 0;
};

inline OracleRecall oracleRecall(const std::vector<QStringView>& text, const std::vector<QStringView>& typed)
{
    struct Cell {
        int errors = 0;
        int right = 0;
        int near = 0;
        // Smaller is better: errors, then minus the score, then minus right.
        auto rank() const { return std::tuple(errors, -(2 * right + near), -right); }
    };
    const std::size_t n = text.size();
    const std::size_t m = typed.size();
    std::vector<WordKey> textKeys, typedKeys;
    for (QStringView w : text)
        textKeys.emplace_back(w);
    for (QStringView w : typed)
        typedKeys.emplace_back(w);
    std::vector<std::vector<Cell>> d(n + 1, std::vector<Cell>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (i == 0 && j == 0)
                continue;
            Cell best{1 << 30, 0, 0};
            const auto consider = [&](Cell c) {
                if (c.rank() < best.rank())
                    best = c;
            };
            if (i > 0 && j > 0) {
                Cell c = d[i - 1][j - 1];
                switch (WordKey::compare(textKeys[i - 1], typedKeys[j - 1])) {
                case WordKey::Match::Right: ++c.right; break;
                case WordKey::Match::Near: ++c.near; break;
                case WordKey::Match::Wrong: ++c.errors; break;
                }
                consider(c);
            }
            if (i > 0) {
                Cell c = d[i - 1][j];
                ++c.errors;
                consider(c);
            }
            if (j > 0) {
                Cell c = d[i][j - 1];
                ++c.errors;
                consider(c);
            }
            d[i][j] = best;
        }
    }
    return {d[n][m].errors, d[n][m].right, d[n][m].near};
}
