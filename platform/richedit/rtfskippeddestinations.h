#pragma once
// The RTF destinations that hold none of the document's text and nothing of
// it this program keeps: document properties, headers and footers, notes,
// bookmarks, field instructions, the labels of lists, and the like. The
// document reader drops them whole, and so does the plain-text reading.

#include <array>
#include <string_view>

namespace RtfSkippedDestinations {

inline constexpr std::array<std::string_view, 71> names = {
    "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
    "annotation", "atnid", "atnauthor", "pgdsctbl", "rsidtbl", "xmlnstbl", "listtext", "pntext", "fldinst",
    "themedata", "colorschememapping", "latentstyles", "datastore", "generator", "bkmkstart", "bkmkend",
    "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "template", "filetbl", "revtbl", "userprops", "mmathPr",
    "pnseclvl", "txe", "xe", "tc", "docvar", "objalias", "objsect", "objtime", "picprop", "blipuid",
    "leveltext", "levelnumbers", "listname", "nonshppict", "shpinst", "nonesttables", "falt", "panose",
    "fname", "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "company", "category",
    "manager", "hlinkbase", "formfield", "datafield", "sv", "sn", "pntxta", "pntxtb"};

}  // namespace RtfSkippedDestinations
