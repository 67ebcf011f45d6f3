#pragma once
// How the rich edit's document holds what RTF carries, shared by the reader,
// the writer and the control.
//
// Lengths: the document lays out at 96 pixels per inch, so one pixel is 15
// twips. Lengths are kept as pixels in the document's own formats (margins,
// indents, tab positions, line heights, picture sizes) so the screen shows
// them as they are, and twips are recovered exactly by rounding px × 15.
//
// Pictures and embedded objects are object characters with an image format;
// the properties below carry what the document itself has no place for, so a
// picture is written back with its own bytes and an object with its file.

#include "platform/richedit/paraformat.h"

#include <QTextFormat>

#include <array>
#include <cmath>

namespace DocumentUnits {

constexpr int pixelsPerInch = 96;
constexpr int twipsPerPixel = 1440 / pixelsPerInch;

inline double twipsToPixels(int twips) { return double(twips) / twipsPerPixel; }
inline int pixelsToTwips(double pixels) { return int(std::lround(pixels * twipsPerPixel)); }

// A paragraph's alignment by index: 0 left, 1 right, 2 centre, 3 justified.
// Left and right stay where they are in right-to-left text too; justified
// must carry no other flag, or the layout leaves the lines ragged.
inline Qt::Alignment alignment(int index)
{
    switch (index) {
    case 1: return Qt::AlignRight | Qt::AlignAbsolute;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

// The kinds of numbering, each once: how the document shows it, RTF's
// number format of a list level (\levelnfc) and the word of the older
// paragraph numbering (\pn...) for it.
struct Numbering {
    ParaFormat::Number number;
    QTextListFormat::Style style;
    int levelNfc;
    const char* pnWord;
};
inline constexpr std::array<Numbering, 6> numberings{{
    {ParaFormat::Number::Bullet, QTextListFormat::ListDisc, 23, "pnlvlblt"},
    {ParaFormat::Number::Arabic, QTextListFormat::ListDecimal, 0, "pndec"},
    {ParaFormat::Number::LowerLetter, QTextListFormat::ListLowerAlpha, 4, "pnlcltr"},
    {ParaFormat::Number::UpperLetter, QTextListFormat::ListUpperAlpha, 3, "pnucltr"},
    {ParaFormat::Number::LowerRoman, QTextListFormat::ListLowerRoman, 2, "pnlcrm"},
    {ParaFormat::Number::UpperRoman, QTextListFormat::ListUpperRoman, 1, "pnucrm"},
}};

// The list style of a numbering kind; any kind not in the table (None
// included) shows as bullets, so a caller checks None first.
inline QTextListFormat::Style listStyle(ParaFormat::Number number)
{
    for (const Numbering& n : numberings)
        if (n.number == number)
            return n.style;
    return QTextListFormat::ListDisc;
}

// The numbering kind of a list style; a style the control does not make
// (circles, squares) is a bullet.
inline ParaFormat::Number numberOf(QTextListFormat::Style style)
{
    for (const Numbering& n : numberings)
        if (n.style == style)
            return n.number;
    return ParaFormat::Number::Bullet;
}

// RTF's \levelnfc: 255 is a level without a number; formats this control
// does not show (ordinals, Far East counting...) number in Arabic digits.
inline ParaFormat::Number numberOfLevelNfc(int nfc)
{
    if (nfc == 255)
        return ParaFormat::Number::None;
    for (const Numbering& n : numberings)
        if (n.levelNfc == nfc)
            return n.number;
    return ParaFormat::Number::Arabic;
}

enum Property : int {
    // On an image format: the picture's stored bytes and their kind.
    PictureData = QTextFormat::UserProperty + 1,  // QByteArray
    PictureKind,                                  // QString: "png", "jpeg", "wmf", "emf", "dib", "bmp"
    PicturePixelWidth,                            // int: \picw as stored
    PicturePixelHeight,                           // int: \pich as stored
    // On an image format of an embedded object: its class name and its data.
    ObjectClass,                                  // QString
    ObjectData,                                   // QByteArray
    ObjectFileName,                               // QString: the name its file opens under
    // On a block format of a list item: the first-line indent in twips. The
    // document itself shows a list item's marker in the margin, so its text
    // indent stays 0 and the hanging indent lives here.
    ListFirstIndent,                              // int
    // On a block format with a proportional line height: set when the
    // spacing was given as a multiple (rule 5) in twentieths of a line, so
    // that 30 and 40 read back as they were given and not as the named one
    // and a half and double lines.
    LineSpacingMultiple,                          // bool
};

}  // namespace DocumentUnits
