#pragma once
// Which kinds of file the desktop has a program for: what its "open" of a
// file of that kind would start. Read from the desktop's own records
// (the applications folders' mimeinfo.cache and the mimeapps.list files of
// the XDG specifications), so it answers as the desktop's file managers do.

#include <QString>

class DesktopApplications {
public:
    // Whether a program is installed for files of `mimeType` (or of one of
    // its other names). A program for a more general kind does not count:
    // a text editor opens an SVG drawing, but is no program for drawings.
    static bool canOpen(const QString& mimeType);
};
