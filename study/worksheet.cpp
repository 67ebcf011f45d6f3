/*
 * Builds a printable worksheet from a text. The words and stanzas are found once, and the sheet
 * keeps a chosen part (first to last word) and a hidden flag for each word. It renders the part's
 * lines with hidden words turned into underscores. setPart or setStanza chooses the part and
 * clears any hiding; hideAtStep or showFirstLetters then sets flags in that part. lines, caption
 * and document read this state to lay out a rich-text document, which print sends to a paged
 * device and saveAsPdf writes as an A4 PDF.
 */
#include "study/worksheet.h"

#include "platform/core/exception.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// CR, LF and the Unicode line and paragraph separators all count, so each of them breaks a line on
// paper.
bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029'; }

QFont sheetFont(double points)
{
    QFont font;
    // Liberation Serif where the program registered its fonts, or any serif.
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    return font;
}

}  // namespace

Worksheet::Worksheet(QString text, QString title, QString author, QDate date)
    : m_text(std::move(text)), m_title(title.trimmed()), m_author(author.trimmed()), m_date(date)
{
    m_words = TextWords::find(m_text);
    m_stanzas = Stanzas::of(m_text, m_words);
    // The default part is the whole text. A text with no words gives -1, so loops over the part
    // run zero times.
    m_last = int(m_words.size()) - 1;
    m_hidden.assign(m_words.size(), 0);
}

void Worksheet::setPart(int first, int last, const QString& name)
{
    // Messages count words from 1 while indices count from 0, so indices 0 to 4 read "1 to 5".
    if (first < 0 || last < first || last >= int(m_words.size()))
        throw Exception("the text has no words " + std::to_string(first + 1) + " to " + std::to_string(last + 1) +
                        " (it has " + std::to_string(m_words.size()) + ")");
    m_first = first;
    m_last = last;
    m_partName = name;
    // Clearing the flags and the form makes the caption report the text with no hidden words until
    // a new hiding is set.
    std::fill(m_hidden.begin(), m_hidden.end(), 0);
    m_form.clear();
}

void Worksheet::setStanza(int index)
{
    if (index < 0 || index >= int(m_stanzas.size()))
        throw Exception("the text has no stanza " + std::to_string(index + 1) + " (it has " +
                        std::to_string(m_stanzas.size()) + ")");
    const Stanza& s = m_stanzas[std::size_t(index)];
    setPart(s.firstWord, s.lastWord, QStringLiteral("Estrofe %1").arg(index + 1));
}

void Worksheet::hideAtStep(const HidingSchedule& schedule, int step, bool firstLetters)
{
    // The schedule must cover exactly the part's words. For example, words 10 to 19 need a
    // schedule of 10 words.
    const int count = std::max(0, m_last - m_first + 1);
    if (schedule.words() != count)
        throw Exception("the hiding covers " + std::to_string(schedule.words()) + " words, the part " +
                        std::to_string(count));
    // A step equal to steps() is allowed, so both 0 and the last step are accepted.
    if (step < 0 || step > schedule.steps())
        throw Exception("the step must be from 0 to " + std::to_string(schedule.steps()) + ", not " +
                        std::to_string(step));
    std::fill(m_hidden.begin(), m_hidden.end(), 0);
    for (int w = 0; w < count; ++w)
        m_hidden[std::size_t(m_first + w)] = schedule.hiddenAt(w, step);
    m_firstLetters = firstLetters;
    // The caption's count comes from HidingSchedule::hiddenCount, not from counting the flags set
    // above.
    const int hidden = HidingSchedule::hiddenCount(count, schedule.steps(), step);
    m_form = QStringLiteral("Passo %1 de %2: %3 de %4 palavras ocultas").arg(step).arg(schedule.steps()).arg(hidden).arg(count);
    // The first-letter note is added only when at least one word is hidden.
    if (firstLetters && hidden > 0)
        m_form += QStringLiteral(", com a primeira letra");
}

void Worksheet::showFirstLetters()
{
    std::fill(m_hidden.begin(), m_hidden.end(), 0);
    for (int w = std::max(0, m_first); w <= m_last; ++w)
        m_hidden[std::size_t(w)] = 1;
    m_firstLetters = true;
    m_form = QStringLiteral("Primeiras letras");
}

QStringList Worksheet::lines() const
{
    // From the start of the part's first line to the end of its last.
    qsizetype start = 0;
    qsizetype end = m_text.size();
    // The range widens to whole lines, so text on the part's first and last lines outside the part
    // is kept. With no words, the whole text is used.
    if (m_last >= m_first && !m_words.empty()) {
        start = m_words[std::size_t(m_first)].start;
        while (start > 0 && !isLineEnd(m_text[start - 1]))
            --start;
        end = m_words[std::size_t(m_last)].end();
        while (end < m_text.size() && !isLineEnd(m_text[end]))
            ++end;
    }
    QString shown;
    qsizetype at = start;
    for (int w = std::max(0, m_first); w <= m_last; ++w) {
        const TextWord& word = m_words[std::size_t(w)];
        // The gaps between words, such as spaces and punctuation, are copied as they stand; only
        // the words change.
        shown += QStringView(m_text).mid(at, word.start - at);
        const QStringView letters = QStringView(m_text).mid(word.start, word.length);
        shown += m_hidden[std::size_t(w)] ? TextWords::hidden(letters, m_firstLetters) : letters.toString();
        at = word.end();
    }
    // The tail after the last word, up to the line end found above, is added unchanged.
    shown += QStringView(m_text).mid(at, end - at);

    QStringList out;
    QString line;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A picture or an object in the text has no place on paper.
        if (shown[i] == QChar::ObjectReplacementCharacter)
            continue;
        if (!isLineEnd(shown[i])) {
            line += shown[i];
            continue;
        }
        out << line;
        line.clear();
        // CR LF counts as one line end, so it does not add an empty line. A lone CR or LF still
        // ends one line each.
        if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n')
            ++i;
    }
    // The last line is added even when empty, so a text ending in a line end gives an empty final
    // line.
    out << line;
    return out;
}

QString Worksheet::caption() const
{
    QStringList parts;
    if (m_date.isValid())
        parts << QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_date, QStringLiteral("d 'de' MMMM 'de' yyyy"));
    parts << (m_form.isEmpty() ? QStringLiteral("Texto inteiro, sem palavras ocultas") : m_form);
    if (!m_partName.isEmpty())
        parts << m_partName;
    return parts.join(QStringLiteral(" · "));
}

std::unique_ptr<QTextDocument> Worksheet::document() const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(sheetFont(13));
    QTextCursor cursor(doc.get());
    // add starts a new block for every item but the first, which fills the document's initial
    // empty block so no blank line leads the page.
    const auto add = [&](const QString& text, const QTextCharFormat& format, const QTextBlockFormat& block, bool first) {
        if (!first)
            cursor.insertBlock();
        cursor.setBlockFormat(block);
        cursor.setCharFormat(format);
        cursor.insertText(text, format);
    };

    QTextCharFormat title;
    title.setFont(sheetFont(18));
    title.setFontWeight(QFont::Bold);
    QTextBlockFormat heading;
    heading.setBottomMargin(4);
    add(m_title.isEmpty() ? QStringLiteral("(sem título)") : m_title, title, heading, true);
    if (!m_author.isEmpty()) {
        QTextCharFormat author;
        author.setFont(sheetFont(13));
        author.setFontItalic(true);
        add(m_author, author, heading, false);
    }
    QTextCharFormat small;
    small.setFont(sheetFont(10));
    small.setForeground(QColor(90, 90, 90));
    QTextBlockFormat captionBlock;
    captionBlock.setBottomMargin(18);
    add(caption(), small, captionBlock, false);

    // Room to write over the blanks.
    QTextCharFormat body;
    body.setFont(sheetFont(13));
    // Blanks side by side would read as one long line.
    body.setFontWordSpacing(5);
    QTextBlockFormat line;
    // Each text line takes 160% of its normal height.
    line.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    for (const QString& text : lines())
        add(text, body, line, false);
    return doc;
}

// The document returned by document() lives until the end of this statement, which is after print
// returns.
void Worksheet::print(QPagedPaintDevice& device) const { document()->print(&device); }

void Worksheet::saveAsPdf(const QString& path) const
{
    const auto failure = [&](const QString& why) {
        return Exception(QStringLiteral("Não foi possível gravar a folha em \"%1\": %2").arg(path, why).toStdString());
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(m_title);
        pdf.setCreator(QStringLiteral("Tessalind de Textos"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        print(pdf);
    }
    if (bytes.isEmpty())
        throw failure(QStringLiteral("a folha não pôde ser feita"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file at path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure(file.errorString());
}
