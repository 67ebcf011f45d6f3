#pragma once
// The text a learner studies, shown with its formatting: paragraphs, line
// breaks, lists, emphasis, as the library keeps it. Over the text it shows
// marks: ranges shown otherwise (a hidden word as underscores, a word of the
// recall map in its colour), each with what a screen reader says for it
// ("oculta" for a hidden word, never its underscores) and a hint shown on
// hovering.
//
// The text itself is kept apart and never changed: every showing starts
// from it, so no mark can leave anything behind. Positions of marks are
// positions of the text as kept (rawText of the original); the control's own
// positions follow from them.
//
// A click on a mark, or Space or Enter with the caret on one, activates it.

#include "platform/richedit/richedit.h"

#include <QString>

#include <functional>
#include <vector>

class StudyText : public RichEdit {
    Q_OBJECT
public:
    explicit StudyText(QWidget* parent = nullptr);
    ~StudyText() override;

    // The text as RTF, or plain text when it is not RTF.
    void setContent(const QByteArray& content);
    // The text as kept, one character per position.
    const QString& originalText() const { return m_original; }

    struct Mark {
        int start = 0;   // in the text as kept
        int length = 0;  // 0: shown text put in before `start`
        QString shown;
        CharFormat format;
        QString spoken;  // what a screen reader says in place of the range
        QString hint;
        int tag = -1;    // the caller's own: the word it stands for
    };
    // The text with these marks, in order, not overlapping; none shows the
    // text as it is. The caret goes back to where it was, or near.
    void showMarks(std::vector<Mark> marks);
    const std::vector<Mark>& marks() const { return m_marks; }

    // The text's letters at `percent` % of their own sizes (100: as kept).
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    // The mark shown at a position of the control, or -1.
    int markAt(int position) const;
    // The control's position of a position of the text as kept.
    int shownPosition(int position) const;

    // Activated marks, by their tags.
    std::function<void(int tag)> onMarkActivated;

    // What a screen reader reads: the text as shown, with each mark's
    // spoken words in place of what it shows, lines ending in LF.
    const QString& spokenText() const { return m_spoken; }
    int spokenOffset(int position) const;  // of a position of the control
    int positionOfSpoken(int offset) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A stretch of the control's text and of the spoken text that stand for
    // each other: plain text (the same both sides) or one mark.
    struct Segment {
        int shownStart = 0;
        int shownLength = 0;
        int spokenStart = 0;
        int spokenLength = 0;
        int mark = -1;
    };
    int segmentAtShown(int position) const;

    RichEdit* m_kept = nullptr;  // the text as kept, never shown
    QFont m_baseFont;            // the control's font, before any zoom
    bool m_haveBaseFont = false;
    int m_zoom = 100;
    QString m_original;
    std::vector<Mark> m_marks;
    std::vector<Segment> m_segments;
    QString m_spoken;
};
