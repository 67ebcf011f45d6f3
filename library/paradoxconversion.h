#pragma once
// A library copied over from the old program, still in the Paradox format,
// where the program expects its texts table: the first opening converts it
// into the program's table, keeps the original files unchanged in the
// folder paradox-original/ beside it, and tells the person once what it
// did. A failure leaves the original files where and as they were; its
// error reaches the caller.

#include <QString>

class ParadoxConversion {
public:
    static constexpr const char* kOriginalsFolder = "paradox-original";

    // Converts databaseName/tableName when the file there (its name in any
    // case of letters) is a Paradox table, and shows what was done. False
    // when there was nothing to convert.
    static bool convertIfParadox(const QString& databaseName, const QString& tableName);
};
