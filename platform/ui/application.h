#pragma once
// The application object: the title every error box carries, and a last guard
// around event delivery, so that an exception an event handler forgot to guard
// still reaches the error box instead of unwinding through Qt. Delivery also
// drops the stray chords of textkeys.h before any control that takes text.

#include <QApplication>
#include <QLocale>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // The task-bar caption and the caption of every error box. Static so that
    // message boxes find it without an application object (tests, the tool).
    static void setTitle(const QString& title);
    static QString title();

    // The help file the help command last set; empty at start.
    static void setHelpFile(const QString& path);
    static QString helpFile();

    // Loads the toolkit's own translations for `locale` (the file, print,
    // font and colour dialogs, the standard buttons, the edits' context
    // menus), replacing those loaded before; the application object does it
    // for the user's locale as it starts. The program's own texts are not
    // translated: they stay as they are written. False when the toolkit has
    // no translation for the locale (English stays).
    static bool loadToolkitTranslations(const QLocale& locale);

    // Asks the message loop to end: the request is queued, the loop ends when
    // it reaches it, and main() returns 0.
    static void terminate();

    bool notify(QObject* receiver, QEvent* event) override;
};
