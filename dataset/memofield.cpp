/*
 * Keeps memo text as raw bytes, converted through Latin-1 so each character from U+0000 to U+00FF
 * maps to one byte and back.
 */
#include "dataset/memofield.h"

TMemoField::TMemoField(QObject* parent) : TField(storage::FieldType::Memo, parent) {}

QString TMemoField::AsString() const { return QString::fromLatin1(AsBytes()); }

void TMemoField::setAsString(const QString& value)
{
    // The message counts positions from 1 and prints the code point as four hex digits.
    for (qsizetype i = 0; i < value.size(); ++i)
        if (value.at(i).unicode() > 0xFF)
            fail(QStringLiteral("Field '%1' holds bytes; the character U+%2 at position %3 is not one")
                     .arg(FieldName())
                     .arg(value.at(i).unicode(), 4, 16, QLatin1Char('0'))
                     .arg(i + 1));
    setAsBytes(value.toLatin1());
}

QByteArray TMemoField::AsBytes() const
{
    const storage::Value& value = rawValue();
    // When rawValue holds nothing, the result is an empty QByteArray.
    return value ? QByteArray(value->data(), qsizetype(value->size())) : QByteArray();
}

void TMemoField::setAsBytes(const QByteArray& bytes) { setRawValue(bytes.toStdString()); }
