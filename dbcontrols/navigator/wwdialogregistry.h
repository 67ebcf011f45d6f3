#pragma once
// The classes of record dialogs, entered by name so the navigator can find
// the class for a button style ("TwwLocateDialog") without knowing the
// dialogs. A name nobody registered finds nothing.
//
// The program enters its dialog classes by calling registerRecordDialogs()
// (wwrecorddialogs.h) at start-up, not from static initialisers: in a static
// library the linker may drop an object file that only registers itself,
// and the buttons would go missing without a word.

#include "dbcontrols/navigator/wwnavtypes.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <map>

class QObject;
class TwwCustomDialog;

class TwwDialogRegistry {
public:
    using Factory = std::function<TwwCustomDialog*(QObject* owner)>;
    struct Entry {
        const QMetaObject* metaObject = nullptr;
        Factory create;
    };

    // Registers T under its class name; a later registration of the same name
    // replaces the earlier one.
    template <class T>
    static void registerClass()
    {
        registerClass(&T::staticMetaObject, [](QObject* owner) -> TwwCustomDialog* { return new T(owner); });
    }
    static void registerClass(const QMetaObject* metaObject, Factory create);
    // Registers a class under another name than its own (a stand-in).
    static void registerClass(const QString& className, const QMetaObject* metaObject, Factory create);
    static void unregisterClass(const QString& className);

    // nullptr when no class of that name is registered.
    static const Entry* find(const QString& className);
    // The class of a dialog style's dialog; nullptr for the other styles and
    // for a dialog the program does not have.
    static const Entry* forStyle(TwwNavButtonStyle style);

private:
    static std::map<QString, Entry>& entries();
};
