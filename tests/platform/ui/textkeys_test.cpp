// Which keys change a text, and the chords that no control taking text may
// type: every kind of such control against a table of chords.
#include "platform/ui/textkeys.h"
#include "tests/support/keychords.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Beside the slips every control meets: chords Qt's edits would type
// without the program's rule (Alt+7, Ctrl with the keypad's 7), Ctrl+7 (which
// they never type), AltGr as some X servers report it (beside Alt) and as it
// must not pass (beside Ctrl), and plain typing.
std::vector<KeyChord> chords()
{
    std::vector<KeyChord> all(std::begin(strayChords), std::end(strayChords));
    all.insert(all.end(), {
                              {"Alt+7", Qt::AltModifier, Qt::Key_7, "7", false},
                              {"Ctrl+7", Qt::ControlModifier, Qt::Key_7, "7", false},
                              {"Ctrl+keypad 7", Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_7, "7", false},
                              {"Meta+7", Qt::MetaModifier, Qt::Key_7, "7", false},
                              altGrSlash,
                              {"AltGr+Q beside Alt", Qt::GroupSwitchModifier | Qt::AltModifier, Qt::Key_Slash, "/", true},
                              {"AltGr+2", Qt::GroupSwitchModifier, Qt::Key_twosuperior, "\xc2\xb2", true},
                              {"AltGr+Ctrl+Q", Qt::GroupSwitchModifier | Qt::ControlModifier, Qt::Key_Slash, "/", false},
                              {"D", Qt::NoModifier, Qt::Key_D, "d", true},
                              {"Shift+D", Qt::ShiftModifier, Qt::Key_D, "D", true},
                              {"7", Qt::NoModifier, Qt::Key_7, "7", true},
                              {"keypad 7", Qt::KeypadModifier, Qt::Key_7, "7", true},
                              {"ç", Qt::NoModifier, Qt::Key_Ccedilla, "\xc3\xa7", true},
                          });
    return all;
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QString(QWidget&)> text;
    bool digitsOnly;
};

template <class W>
W& as(QWidget& w)
{
    return static_cast<W&>(w);
}

const Kind kinds[] = {
    {"edit", [] { return std::make_unique<QLineEdit>(); }, [](QWidget& w) { return as<QLineEdit>(w).text(); },
     false},
    {"password box",
     [] {
         auto box = std::make_unique<QLineEdit>();
         box->setEchoMode(QLineEdit::Password);
         return box;
     },
     [](QWidget& w) { return as<QLineEdit>(w).text(); }, false},
    {"memo", [] { return std::make_unique<QPlainTextEdit>(); },
     [](QWidget& w) { return as<QPlainTextEdit>(w).toPlainText(); }, false},
    {"rich text edit", [] { return std::make_unique<QTextEdit>(); },
     [](QWidget& w) { return as<QTextEdit>(w).toPlainText(); }, false},
    {"combo box edit",
     [] {
         auto box = std::make_unique<QComboBox>();
         box->setEditable(true);
         return box;
     },
     [](QWidget& w) { return as<QComboBox>(w).currentText(); }, false},
    {"spin box",
     [] {
         auto box = std::make_unique<QSpinBox>();
         box->setRange(0, 1000);
         box->setValue(1);
         return box;
     },
     [](QWidget& w) { return as<QSpinBox>(w).text(); }, true},
};

TEST(TextKeys, AChordTypesNothingInAnyControlThatTakesTextAndAltGrTypes)
{
    for (const Kind& kind : kinds) {
        for (const KeyChord& chord : chords()) {
            const QString text = QString::fromUtf8(chord.text);
            if (kind.digitsOnly && !text.at(0).isDigit())
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + chord.name);
            std::unique_ptr<QWidget> control = kind.make();
            control->show();
            control->setFocus();
            const QString before = kind.text(*control);
            pressChord(control.get(), chord);
            const QString after = kind.text(*control);
            if (chord.types)
                EXPECT_EQ(after.size(), before.size() + text.size()) << after.toStdString();
            else
                EXPECT_EQ(after, before);
        }
    }
}

TEST(TextKeys, WhatChangesAText)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        TextKeyOptions options;
        bool changes;
    };
    const TextKeyOptions lines{.returns = true, .tabs = true};
    for (const Case& c : {
             Case{"a letter", Qt::Key_A, Qt::NoModifier, "a", {}, true},
             Case{"Alt+A", Qt::Key_A, Qt::AltModifier, "a", {}, false},
             Case{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {}, true},
             Case{"Shift+Backspace", Qt::Key_Backspace, Qt::ShiftModifier, "\b", {}, true},
             Case{"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, "", {}, true},
             Case{"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, "\b", {}, false},
             Case{"Delete", Qt::Key_Delete, Qt::NoModifier, "", {}, true},
             Case{"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16", {}, true},
             Case{"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "", {}, true},
             Case{"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "\x18", {}, true},
             Case{"Ctrl+Alt+V", Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, "\x16", {}, false},
             Case{"Ctrl+H", Qt::Key_H, Qt::ControlModifier, "\b", {}, false},
             Case{"Enter in a single line", Qt::Key_Return, Qt::NoModifier, "\r", {}, false},
             Case{"Enter in a memo", Qt::Key_Return, Qt::NoModifier, "\r", lines, true},
             Case{"Shift+Enter in a memo", Qt::Key_Return, Qt::ShiftModifier, "\r", lines, true},
             Case{"Alt+Enter in a memo", Qt::Key_Return, Qt::AltModifier, "\r", lines, false},
             Case{"Tab where it moves on", Qt::Key_Tab, Qt::NoModifier, "\t", {}, false},
             Case{"Tab where it types", Qt::Key_Tab, Qt::NoModifier, "\t", lines, true},
             Case{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "\t", lines, false},
             Case{"an arrow", Qt::Key_Left, Qt::NoModifier, "", lines, false},
         }) {
        const QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        EXPECT_EQ(keyChangesText(key, c.options), c.changes) << c.name;
    }
}

}  // namespace
