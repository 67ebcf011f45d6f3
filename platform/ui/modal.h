#pragma once
// Windows made for one use are shown modally and then released: destroyed once
// the events already waiting have been handled, as deleteLater does.

#include <QDialog>
#include <QPointer>

inline int showModalAndRelease(QDialog* window)
{
    const int result = window->exec();
    window->deleteLater();
    return result;
}

// The module-level reference of a window class: the window its opener made
// last. It is cleared when that window is destroyed, so it never names a
// window that is gone, whoever destroyed it.
template <class W>
using WindowReference = QPointer<W>;
