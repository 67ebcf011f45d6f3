#pragma once
// The words RTF gives a run's background colour with: \chcbpat, which this
// control writes and word processors read, and \highlight and \cb, which
// older writers use. The reader takes all three as the background.

#include <QByteArray>

namespace RtfBackground {

// `rtf` without any of those words. The text never changes: a word goes with
// the space that ends it, unless a control word before it needs that space to
// end there too (as in "\b\chcbpat2 two", which becomes "\b two"); literal
// text (an escaped "\\highlight") and the bytes of \bin stay as they are.
QByteArray removed(const QByteArray& rtf);

}  // namespace RtfBackground
