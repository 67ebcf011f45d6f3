/*
 * Keeps a name-keyed table of dialog classes, each with its meta-object and factory. forStyle
 * turns a dialog button style into its class name and looks that up, so a style whose class was
 * never registered gives nullptr.
 */
#include "dbcontrols/navigator/wwdialogregistry.h"

std::map<QString, TwwDialogRegistry::Entry>& TwwDialogRegistry::entries()
{
    // A function-local static is built on first use, so a registration works whenever it comes.
    static std::map<QString, Entry> map;
    return map;
}

void TwwDialogRegistry::registerClass(const QMetaObject* metaObject, Factory create)
{
    registerClass(QString::fromLatin1(metaObject->className()), metaObject, std::move(create));
}

void TwwDialogRegistry::registerClass(const QString& className, const QMetaObject* metaObject, Factory create)
{
    entries()[className] = Entry{metaObject, std::move(create)};
}

void TwwDialogRegistry::unregisterClass(const QString& className) { entries().erase(className); }

const TwwDialogRegistry::Entry* TwwDialogRegistry::find(const QString& className)
{
    const auto it = entries().find(className);
    // The pointer addresses the map's own node and stays usable until that name is unregistered.
    return it == entries().end() ? nullptr : &it->second;
}

const TwwDialogRegistry::Entry* TwwDialogRegistry::forStyle(TwwNavButtonStyle style)
{
    return wwIsDialogStyle(style) ? find(wwDialogClassName(style)) : nullptr;
}
