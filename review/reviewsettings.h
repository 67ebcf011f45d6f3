#pragma once
// The learner's settings of the review on schedule: the recall they aim at
// (the desired retention, 70 % to 97 %) and how many cards they review a
// day at most. A text's line threshold for its stanza cards is a setting of
// the text (StudySettings::cardLines).
//
// Stored as short text, "retencao=0.90;limite=20". Reading takes what it
// understands and keeps the default of the rest.

#include <QString>

class ReviewSettings {
public:
    static constexpr double kMinRetention = 0.70;
    static constexpr double kMaxRetention = 0.97;
    static constexpr double kDefaultRetention = 0.90;
    static constexpr int kMinDailyLimit = 1;
    static constexpr int kMaxDailyLimit = 9999;
    static constexpr int kDefaultDailyLimit = 20;

    double retention = kDefaultRetention;
    int dailyLimit = kDefaultDailyLimit;

    QString toText() const;
    static ReviewSettings fromText(const QString& text);

    bool operator==(const ReviewSettings&) const = default;
};
