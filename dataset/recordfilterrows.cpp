/*
 * Collects the rows a record filter accepts by walking the table TestedChunk rows at a time.
 */
#include "dataset/recordfilterrows.h"

std::vector<storage::Row> TRecordFilterRows::collectRows(Direction direction, storage::RowId from,
                                                         std::size_t count) const
{
    return walk(direction, from, count, TestedChunk);
}
