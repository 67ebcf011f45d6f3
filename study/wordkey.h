#pragma once
// A word as the recall compares it. Two words are the same word ("right")
// when they are equal but for letter case; "near" when they differ only in
// accents (and other marks: the cedilla too), or by one letter (one put in,
// left out or replaced) in a word of five letters or more, accents aside.
//
// folded(): the word case-folded, in composed form, so that a word typed with
// its accents apart from its letters is the same word.
// base(): folded() decomposed with its marks dropped ("Coração" gives
// "coracao").

#include <QString>
#include <QStringView>

class WordKey {
public:
    enum class Match { Right, Near, Wrong };

    explicit WordKey(QStringView word);

    const QString& folded() const { return m_folded; }
    const QString& base() const { return m_base; }
    // Code points of base(): its letters and digits.
    int letters() const { return m_letters; }

    // How a typed word stands to the text's word.
    static Match compare(const WordKey& text, const WordKey& typed);
    // The shortest word whose one-letter slips still count as near.
    static constexpr int kNearLetters = 5;
    // Whether two base forms are one letter apart: one put in, left out or
    // replaced (not the same: equal forms are not apart).
    static bool oneLetterApart(QStringView a, QStringView b);

private:
    QString m_folded;
    QString m_base;
    int m_letters = 0;
};
