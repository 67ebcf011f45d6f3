/*
 * Converts between twips and the lengths typed or shown in centimetres or inches. Reading goes
 * through strippedMeasure, which drops trailing unit marks, then readNumber, which turns the
 * locale's separator into '.', accepts only a plain decimal with an optional exponent and parses
 * it with std::from_chars; UnitsToTwips then truncates and clamps to int. Showing goes through
 * TwipsToUnits, exact integer rounding to hundredths, or FormatMeasure, which snaps to a 1/d grid
 * in thousandths and writes them with thousandthsText.
 */
#include "richtext/measurementunits.h"

#include "platform/core/exception.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// n / d rounded to the nearest integer, halves to even (d > 0).
std::int64_t divideRoundHalfEven(std::int64_t n, std::int64_t d)
{
    std::int64_t q = n / d;
    std::int64_t r = n % d;
    if (r < 0) {  // floor division, so that the remainder is in [0, d)
        q -= 1;
        r += d;
    }
    // A half goes to the even quotient: 5 / 2 gives 2 and 7 / 2 gives 4; -5 / 2 floors to -3 with
    // remainder 1 and then rounds to -2.
    if (2 * r > d || (2 * r == d && (q % 2 != 0)))
        q += 1;
    return q;
}

// Thousandths as text: "-1.25", "0.125", "3".
QString thousandthsText(std::int64_t k, const QLocale& locale)
{
    const bool negative = k < 0;
    // Negating k + 1 gives the most negative int64 a magnitude without overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t(-(k + 1)) + 1 : std::uint64_t(k);
    QString text = QString::number(magnitude / 1000);
    std::uint64_t fraction = magnitude % 1000;
    if (fraction != 0) {
        // Padded to three digits before trailing zeros go: 50 gives "050", then "05", so 0.05.
        QString digits = QString::number(fraction).rightJustified(3, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += locale.decimalPoint() + digits;
    }
    return negative && magnitude != 0 ? QLatin1Char('-') + text : text;
}

[[noreturn]] void notANumber(const QString& text)
{
    throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
}

// A decimal number with the locale's separator: optional blanks before it,
// a sign, digits with at most one separator, an optional exponent.
double readNumber(const QString& text, const QLocale& locale)
{
    QString s = text;
    int start = 0;
    // Only leading spaces are skipped; any other stray character fails below.
    while (start < s.size() && s[start] == QLatin1Char(' '))
        ++start;
    s = s.mid(start);
    const QString separator = locale.decimalPoint();
    std::string ascii;
    for (int i = 0; i < s.size();) {
        // The separator is matched as a whole string first, since a locale's decimal point can be
        // more than one character.
        if (s.mid(i, separator.size()) == separator) {
            ascii += '.';
            i += int(separator.size());
            continue;
        }
        const QChar c = s[i];
        // Non-ASCII characters, and '.' under a locale with another separator, are refused, so
        // "1.5" is not read as one and a half where the separator is a comma.
        if (c.unicode() > 127 || (c == QLatin1Char('.') && separator != QStringLiteral(".")))
            notANumber(text);
        ascii += char(c.unicode());
        ++i;
    }
    // Only digits, one point, a leading sign and an exponent are numbers here;
    // from_chars alone would take "inf" and "nan".
    std::size_t i = 0;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-'))
        ++i;
    bool digits = false, point = false;
    for (; i < ascii.size(); ++i) {
        if (ascii[i] >= '0' && ascii[i] <= '9')
            digits = true;
        else if (ascii[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // A text with no digit, such as an empty one, a lone sign or a lone point, is refused here.
    if (!digits)
        notANumber(text);
    if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < ascii.size() && (ascii[j] == '+' || ascii[j] == '-'))
            ++j;
        const std::size_t exponentDigits = j;
        while (j < ascii.size() && ascii[j] >= '0' && ascii[j] <= '9')
            ++j;
        if (j == exponentDigits)
            notANumber(text);
        i = j;
    }
    if (i != ascii.size())
        notANumber(text);
    double value = 0;
    // A leading '+' is passed over because from_chars does not take one.
    const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    // A magnitude too large for a double becomes an infinity of its sign, which UnitsToTwips
    // clamps to INT_MAX or INT_MIN.
    if (ec == std::errc::result_out_of_range)
        return ascii[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        notANumber(text);
    return value;
}

}  // namespace

QString UnitSuffix(TwwMeasurementUnits units)
{
    return units == TwwMeasurementUnits::muCentimeters ? QStringLiteral(" cm") : QStringLiteral("''");
}

double TwipsToUnits(int twips, TwwMeasurementUnits units)
{
    // Hundredths of a centimetre: twips / 1440 * 2.537 * 100 = twips * 2537 / 14400;
    // hundredths of an inch: twips * 100 / 1440 = twips * 5 / 72.
    const std::int64_t t = twips;
    // Example: 720 twips in centimetres is 1826640 / 14400 = 126.85, rounded to 127, so 1.27; in
    // inches 3600 / 72 = 50, so 0.5.
    const std::int64_t hundredths = units == TwwMeasurementUnits::muCentimeters
                                        ? divideRoundHalfEven(t * 2537, 14400)
                                        : divideRoundHalfEven(t * 5, 72);
    return double(hundredths) / 100.0;
}

namespace {

// The text without its trailing blanks, apostrophes and unit letters.
QString strippedMeasure(const QString& text)
{
    QString s = text;
    // Trailing marks go in any order, so "2 cm", "2cm " and "3''" leave "2", "2" and "3".
    while (!s.isEmpty()) {
        const QChar c = s.back();
        if (c == QLatin1Char(' ') || c == QLatin1Char('\'') || c.toLower() == QLatin1Char('c') ||
            c.toLower() == QLatin1Char('m'))
            s.chop(1);
        else
            break;
    }
    return s;
}

}  // namespace

int UnitsToTwips(const QString& text, TwwMeasurementUnits units, const QLocale& locale)
{
    return UnitsToTwips(readNumber(strippedMeasure(text), locale), units);
}

int UnitsToTwips(double number, TwwMeasurementUnits units)
{
    // The same 2.537 factor as TwipsToUnits, so 1.27 cm gives 1828.8 / 2.537 ≈ 720.85, truncated
    // to 720 twips.
    const double twips = units == TwwMeasurementUnits::muCentimeters ? number * 1440.0 / 2.537 : number * 1440.0;
    // Written as negated comparisons so that NaN fails the first test and gives INT_MAX.
    if (!(twips < double(INT_MAX)))
        return INT_MAX;
    if (!(twips > double(INT_MIN)))
        return INT_MIN;
    return int(std::trunc(twips));
}

std::optional<double> MeasureNumber(const QString& text, const QLocale& locale)
{
    try {
        return readNumber(strippedMeasure(text), locale);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

bool IsValidMeasure(const QString& text, TwwMeasurementUnits units, int minTwips, int maxTwips, const QLocale& locale)
{
    if (strippedMeasure(text).isEmpty())
        return true;
    const std::optional<double> number = MeasureNumber(text, locale);
    if (!number)
        return false;
    const int twips = UnitsToTwips(*number, units);
    return twips >= minTwips && twips <= maxTwips;
}

QString FormatMeasure(double x, TwwMeasurementUnits units, int d, const QLocale& locale)
{
    if (d <= 0)
        d = units == TwwMeasurementUnits::muCentimeters ? 20 : 8;
    // The nudge is two thirds of a grid step, added away from zero before cutting down to the
    // grid. Example: d = 20, x = 1.27 gives 1303.3 thousandths, k = 1303, step 50, and 1303 - 3 =
    // 1300, shown as "1.3 cm".
    const double nudge = 1.0 / (1.5 * d);
    const double shifted = (x < 0 ? x - nudge : x + nudge) * 1000.0;
    // Thousandths, held to a range where the grid arithmetic cannot overflow.
    const double limit = 1e15;
    const std::int64_t k = std::int64_t(std::trunc(std::fmax(-limit, std::fmin(limit, shifted))));
    // For d above 1000 the step would be 0, so it is held at one thousandth.
    const std::int64_t step = 1000 / d > 0 ? 1000 / d : 1;
    // k % step keeps k's sign, so negative values are also cut towards zero: -1303 gives -1300.
    return thousandthsText(k - k % step, locale) + UnitSuffix(units);
}

QString FormatNumber(double x, const QLocale& locale)
{
    // Fifteen significant digits in 'g' form drop trailing zeros and the last-digit noise of
    // binary fractions; only '.' is replaced, so an exponent stays as written.
    QString text = QString::number(x, 'g', 15);
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}
