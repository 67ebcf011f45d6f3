#pragma once
// A rich edit configured as the register window's text, and the editor
// window opened on it as OpenEditor opens it: a test acts on the window
// while it shows and closes it.
#include "richtext/wwcustomrichedit.h"
#include "richtext/wwricheditform.h"
#include "richtext/wwrulerpanel.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/qtprinters.h"
#include "ui_wwricheditform.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The options the register window gives its text.
inline const TwwRichEditOptions editaTextoOptions =
    reoShowLoad | reoShowSaveAs | reoShowSaveExit | reoShowPrint | reoShowPageSetup | reoShowFormatBar |
    reoShowToolBar | reoShowStatusBar | reoShowHints | reoShowRuler | reoShowInsertObject | reoCloseOnEscape |
    reoFlatButtons;

inline void configureAsEditaTexto(TwwCustomRichEdit& edit)
{
    edit.setEditorOptions(editaTextoOptions);
    edit.setEditorCaption(QStringLiteral("Inserção/Alteração/Edição de Textos para memorização"));
    edit.setMeasurementUnits(TwwMeasurementUnits::muCentimeters);
    edit.setTextFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    edit.setPrintJobName(QStringLiteral("Tessalind de Textos"));
}

using EditorAct = std::function<void(TwwRichEditForm&, Ui::TwwRichEditForm&)>;

// Opens the editor on `source`; `act` runs once it shows and must close it.
inline bool withEditor(TwwCustomRichEdit& source, EditorAct act)
{
    whenModal<TwwRichEditForm>([act](TwwRichEditForm& form) {
        QApplication::setActiveWindow(&form);
        act(form, *form.controls());
    });
    return source.OpenEditor();
}

// A key pressed and let go in the editor's text, as the keyboard sends it.
inline void pressKey(TwwRichEditForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == &form
                          ? QApplication::focusWidget()
                          : form.RichEdit1;
    QTest::keyClick(target, key, modifiers);
}

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
    {
        configureAsEditaTexto(source);
        source.setText(QStringLiteral("first line\nsecond line\nthird line"));
        source.setModified(false);
    }

    ErrorRecorder errors;
    TwwCustomRichEdit source;
};
