#pragma once
// Which kinds of file the desktop has a program for: what its "open" of a
// file of that kind would start. Read from the desktop's own records
// (the applications folders' mimeinfo.cache and the mimeapps.list files of
// the XDG specifications), so it answers as the desktop's file managers do.

#include <QString>

class DesktopApplications {
public:
    // Whether a program opens files of `mimeType`, or of a kind it is a
    // special case of (an SVG drawing is XML, which a text editor opens).
    static bool canOpen(const QString& mimeType);
};
