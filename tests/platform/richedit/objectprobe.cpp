// A program that opens an embedded object's file as the object's verb does,
// prints the file's path, and then ends at once (`exit`, by exit() with the
// control still there) or waits for a signal (`wait`).
#include "platform/richedit/richedit.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool wait = argc > 1 && std::strcmp(argv[1], "wait") == 0;
    auto* edit = new RichEdit;  // never deleted: the process ends with it
    edit->streamIn("{\\rtf1 {\\object\\objemb{\\*\\objclass Package}{\\*\\objname notes.txt}{\\*\\objdata 6f776e}}}",
                   RichEdit::Stream::Rtf);
    edit->setSelection(0, 1);
    QString opened;
    edit->setObjectOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    edit->doObjectVerb(0);
    std::printf("%s\n", QFile::encodeName(opened).constData());
    std::fflush(stdout);
    if (!wait)
        std::exit(0);
    for (;;)
        ::pause();
}
