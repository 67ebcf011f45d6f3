#include "richtext/wwfontdialog.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/ui/accessiblename.h"
#include "richtext/namedcolors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

QIcon swatch(const QColor& color)
{
    QPixmap p(16, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.setBrush(color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush));
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

// The style of `family` that shows `bold` and `italic` nearest to a plain
// weight (Regular, Bold, Italic, Bold Italic, or such as "Book" and
// "Oblique" where the family names them so); empty for a family without
// styles.
QString styleFor(const QString& family, bool bold, bool italic)
{
    QString best;
    int bestScore = -1;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont f = QFontDatabase::font(family, style, 12);
        const int plainWeight = f.bold() ? QFont::Bold : QFont::Normal;
        const int score = (f.bold() == bold) * 4000 + (f.italic() == italic) * 2000 - std::abs(f.weight() - plainWeight);
        if (score > bestScore) {
            bestScore = score;
            best = style;
        }
    }
    return best;
}

// The chooser is a dialog of its own, which hides itself on Enter in its
// lists and on Escape, and would never show again. Embedded, its closing is
// the font dialog's: Enter is OK, Escape is Cancel.
class EmbeddedFontChooser : public QFontDialog {
public:
    explicit EmbeddedFontChooser(QDialog* owner) : QFontDialog(owner), m_owner(*owner) {}

    void done(int result) override
    {
        if (result == QDialog::Accepted)
            m_owner.accept();
        else
            m_owner.reject();
    }

protected:
    // Enter in an edit of the chooser (the size) comes here unhandled.
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            done(QDialog::Accepted);
            return;
        }
        QFontDialog::keyPressEvent(event);
    }

private:
    QDialog& m_owner;
};

}  // namespace

TwwFontDialog::TwwFontDialog(QWidget* parent) : QDialog(parent)
{
    const TwwRichEditFontLabels& t = TwwIntl::instance().RichEdit.FontDialog;
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(t.Caption);

    // The chooser is embedded as a plain widget, without buttons of its own.
    m_chooser = new EmbeddedFontChooser(this);
    m_chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_chooser->setWindowFlags(Qt::Widget);
    m_chooser->setSizeGripEnabled(false);
    // The chooser's face name is its first edit (the style's and the size's
    // follow); it shows what the chooser's list of faces has chosen.
    m_faceField = m_chooser->findChild<QLineEdit*>();

    m_colors = new QComboBox(this);
    m_colors->setObjectName(QStringLiteral("ColorList"));
    m_colors->addItem(swatch(QColor()), t.Automatic, QColor());
    for (const NamedColor& c : namedColors)
        m_colors->addItem(swatch(QColor(c.rgb)), QString::fromLatin1(c.name), QColor(c.rgb));
    auto* colorLabel = new QLabel(t.Color, this);
    colorLabel->setBuddy(m_colors);
    m_colors->setAccessibleName(spokenCaption(t.Color));
    connect(m_colors, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_settingColor)
            m_colorChanged = true;
    });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(t.OK, QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OKButton"));
    buttons->addButton(t.Cancel, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_colors);
    colorRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

void TwwFontDialog::setSelection(const CharFormat& current, const QFont& fallback)
{
    m_face = current.face.isEmpty() ? fallback.family() : current.face;
    // The chooser lists installed faces only: it stands on the one the face
    // shows in (a substitute such as Liberation Sans for "MS Sans Serif"),
    // which has the styles to show bold and italic, while its face field
    // shows the face by its own name.
    QFont font(QFontInfo(QFont(m_face)).family());
    font.setPointSizeF(current.sizeTwips > 0 ? current.sizeTwips / 20.0 : fallback.pointSizeF());
    font.setBold(current.bold);
    font.setItalic(current.italic);
    // By the family's own name of the style: the chooser finds no "Normal"
    // where a family has "Book".
    font.setStyleName(styleFor(font.family(), current.bold, current.italic));
    font.setUnderline(current.underline);
    font.setStrikeOut(current.strikeOut);
    m_chooser->setCurrentFont(font);
    m_opened = m_chooser->currentFont();
    if (m_faceField)
        m_faceField->setText(m_face);
    std::optional<QColor> color;
    if (current.mask & CharFormat::Color)
        color = current.autoColor ? QColor() : current.color;
    setSelectedColor(color);
}

CharFormat TwwFontDialog::Changes() const
{
    const QFont chosen = m_chooser->currentFont();
    CharFormat f;
    // Choosing a face from the list puts its name in the face field.
    if (m_faceField && m_faceField->text() != m_face) {
        f.mask |= CharFormat::Face;
        f.face = chosen.family();
    }
    if (chosen.pointSize() != m_opened.pointSize()) {
        f.mask |= CharFormat::Size;
        f.sizeTwips = int(std::lround(chosen.pointSizeF() * 20));
    }
    // The style is one choice in the chooser: a style picked gives both its
    // weight and its slant.
    if (chosen.bold() != m_opened.bold() || chosen.italic() != m_opened.italic()) {
        f.mask |= CharFormat::Bold | CharFormat::Italic;
        f.bold = chosen.bold();
        f.italic = chosen.italic();
    }
    const auto effect = [&](CharFormat::Field field, bool now, bool before, bool& into) {
        if (now != before) {
            f.mask |= field;
            into = now;
        }
    };
    effect(CharFormat::Underline, chosen.underline(), m_opened.underline(), f.underline);
    effect(CharFormat::StrikeOut, chosen.strikeOut(), m_opened.strikeOut(), f.strikeOut);
    return f;
}

void TwwFontDialog::setSelectedColor(const std::optional<QColor>& color)
{
    m_settingColor = true;
    int index = -1;
    if (color) {
        for (int i = 0; i < m_colors->count(); ++i)
            if (m_colors->itemData(i).value<QColor>() == *color) {
                index = i;
                break;
            }
        if (index < 0 && color->isValid()) {
            // A colour outside the list gets an entry of its own.
            m_colors->addItem(swatch(*color), color->name(QColor::HexRgb), *color);
            index = m_colors->count() - 1;
        } else if (index < 0) {
            index = 0;
        }
    }
    m_colors->setCurrentIndex(index);
    m_colorChanged = false;
    m_settingColor = false;
}

QColor TwwFontDialog::SelectedColor() const
{
    const int i = m_colors->currentIndex();
    return i < 0 ? QColor() : m_colors->itemData(i).value<QColor>();
}
