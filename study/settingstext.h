#pragma once
// Settings kept as short text, "name=value;name=value": what the study and
// the review keep of a learner's choices. Reading takes each item it can
// split; what a name's value means is the reader's business.

#include <QString>

#include <utility>
#include <vector>

class SettingsText {
public:
    // The items in their order, name and value trimmed; an item without a
    // name before its '=' is left out.
    static std::vector<std::pair<QString, QString>> items(const QString& text);
};
