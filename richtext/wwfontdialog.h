#pragma once
// The font dialog of a rich edit: the system's font chooser (face, style,
// size, strikeout and underline) with a colour list beside it.
//  - It opens on the selection's own format: its face by name, whether or
//    not the face is installed (the chooser's lists then stand on the font
//    that shows it), its size, its effects, and its colour, or no colour
//    when the selection has several.
//  - What the user leaves alone stays as it was: Changes() names only the
//    face, size and effects the user changed, and ColorChanged() says
//    whether a colour was picked, so that OK with nothing changed changes
//    nothing, and a selection of mixed faces, sizes or colours keeps them.
//  - Enter anywhere in the chooser is the dialog's OK, Escape its Cancel.

#include "platform/richedit/charformat.h"

#include <QColor>
#include <QDialog>
#include <QFont>

#include <optional>

class QComboBox;
class QFontDialog;
class QLineEdit;

class TwwFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TwwFontDialog(QWidget* parent);

    // `current` is the selection's format as the rich edit reads it (its
    // mask names what is the same over all of it); `fallback` gives the face
    // and size of text that has none of its own.
    void setSelection(const CharFormat& current, const QFont& fallback);
    CharFormat Changes() const;
    QColor SelectedColor() const;  // invalid for automatic
    bool ColorChanged() const { return m_colorChanged; }

    QFontDialog* fontChooser() const { return m_chooser; }
    // The face name as the chooser shows it.
    QLineEdit* faceField() const { return m_faceField; }
    QComboBox* colorList() const { return m_colors; }

private:
    // nullopt: mixed colours; an invalid colour: automatic.
    void setSelectedColor(const std::optional<QColor>& color);

    QFontDialog* m_chooser = nullptr;
    QLineEdit* m_faceField = nullptr;
    QComboBox* m_colors = nullptr;
    QString m_face;    // the face the dialog opened on, as it showed it
    QFont m_opened;    // the chooser's font when it opened
    bool m_colorChanged = false;
    bool m_settingColor = false;
};
