#pragma once
// One field of one row of a Paradox table, as the reader gives it.
#include <cstdint>
#include <string>

namespace storage::paradox {

struct ParadoxValue {
    // A field whose bytes are all zero, or a blob of length 0.
    bool null = true;
    // The value as text, in UTF-8: an alpha or memo field's text; a number,
    // date, time, timestamp or logical written out ("-12.5", "1998-03-21",
    // "13:05:00", "1998-03-21 13:05:00", "true"); empty for binary data.
    std::string text;
    // A memo's bytes as stored, in the table's code page (an RTF text is
    // kept as it is); a bytes field's bytes.
    std::string bytes;
    // A blob's length in bytes as its row gives it.
    std::int64_t length = 0;
    // Why a memo could not be read (its block missing or damaged, the memo
    // file missing), naming the memo file; empty when it was read. The rest
    // of the row and of the table reads on.
    std::string error;
};

}  // namespace storage::paradox
