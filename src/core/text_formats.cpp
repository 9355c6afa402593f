/*
 * Writes and reads the date-time texts that the database and the screens exchange, with month
 * names written out in English rather than taken from a locale. The writers build each form from
 * small helpers, such as padded digits and a 12-hour clock, and give an empty text for an invalid
 * date or time. parseZonelessDateTime trims the text and tries four layouts in turn, and the first
 * match wins. Each layout hands its parts to combine, which rejects an impossible date and reads
 * the time with parseTime. The boundary counts give calendar hours or days crossed, not time
 * elapsed.
 */
#include "core/text_formats.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <array>

namespace core::formats {

namespace {

// Written out here rather than taken from a locale: the database holds these
// texts and other workstations compare them, whatever language the desktop has.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Full names, so that monthNumber accepts "September" as well as "Sep".
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

QString number(int value) {
    return QString::number(value);
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString fourDigits(int value) {
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

QString monthAbbreviation(int month) {
    // std::array::at throws std::out_of_range outside 1 to 12, so callers pass the month of a
    // valid date.
    return QLatin1String(kMonths.at(month - 1));
}

// "9:5 PM" (or "9:05 PM" with the minutes in two digits): the 12-hour clock
// has no hour 0, so midnight and noon read 12.
QString clock12(const QTime& t, QString (*minutes)(int) = number) {
    // Hour 0 reads "12 AM", 12 reads "12 PM" and 13 reads "1 PM".
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const QLatin1String half = t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM");
    return number(hour) + QLatin1Char(':') + minutes(t.minute()) + QLatin1Char(' ') + half;
}

QString isoDate(const QDate& d) {
    return fourDigits(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') +
           twoDigits(d.day());
}

int monthNumber(const QString& name) {
    for (int i = 0; i < 12; ++i) {
        // "sep" and "SEPTEMBER" both give 9, but "Sept" matches neither list and gives 0.
        if (name.compare(QLatin1String(kMonths.at(i)), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(kMonthNames.at(i)), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// The server's two-digit year cutoff: 00-49 are this century, 50-99 the last.
int fullYear(const QString& digits) {
    const int year = digits.toInt();
    // More than two digits are taken as written. Otherwise "49" gives 2049 and "50" gives 1950.
    if (digits.size() > 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

// A fraction of a second as written after the point: ".5" is half a second.
int milliseconds(const QString& fraction) {
    // ".5" becomes "500", or 500 ms. ".1234567" keeps only "123", and any digits past the third
    // are dropped.
    return fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
}

// "h:m[:s[.fff]] [AM|PM]" or "h AM|PM"; an empty text is midnight.
std::optional<QTime> parseTime(const QString& text) {
    if (text.isEmpty())
        return QTime(0, 0);
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,7}))?)?)?\s*([ap]m)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString half = m.captured(5).toUpper();
    // A bare hour such as "9" is refused, while "9 PM" reads as 21:00.
    if (m.captured(2).isEmpty() && half.isEmpty())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    if (!half.isEmpty()) {
        if (hour > 12)
            return std::nullopt;
        // "12 AM" gives 0, "12 PM" gives 12 and "9 PM" gives 21. A 12-hour text past 12, such as
        // "13 PM", was already refused above.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    const QTime t(hour, m.captured(2).toInt(), m.captured(3).toInt(), milliseconds(m.captured(4)));
    // Catches an hour over 23 or minutes or seconds over 59, for example "25:00" or "9:61".
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Read onto a clock without zones: asking the system's zone rules is left to
// the callers that want local time.
std::optional<QDateTime> combine(int year, int month, int day, const QString& timeText) {
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    const std::optional<QTime> t = parseTime(timeText.trimmed());
    if (!t)
        return std::nullopt;
    return QDateTime(QDate(year, month, day), *t, Qt::UTC);
}

// "yyyy-mm-dd[ time]" and "yyyy-mm-ddThh:mm:ss[.fff]"
std::optional<QDateTime> parseIso(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:(?:\s+|T)(.+))?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return combine(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4));
}

// "m/d/yyyy[ time]": the server's month-day-year order
std::optional<QDateTime> parseNumeric(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})(?:\s+(.+))?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return combine(fullYear(m.captured(4)), m.captured(1).toInt(), m.captured(3).toInt(),
                   m.captured(5));
}

// "d-mmm-yy[yy][ time]", also with blanks or slashes between the parts
std::optional<QDateTime> parseDayMonthName(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2})([-/ ])([a-z]+)\2(\d{4}|\d{2})(?:\s+(.+))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = monthNumber(m.captured(3));
    if (month == 0)
        return std::nullopt;
    return combine(fullYear(m.captured(4)), month, m.captured(1).toInt(), m.captured(5));
}

// "Dec  4 2021  9:05PM": how the server itself writes a date-time as text
std::optional<QDateTime> parseMonthNameFirst(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([a-z]+)\s+(\d{1,2}),?\s+(\d{4})(?:\s+(.+))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = monthNumber(m.captured(1));
    if (month == 0)
        return std::nullopt;
    return combine(m.captured(3).toInt(), month, m.captured(2).toInt(), m.captured(4));
}

// Readings of two different clocks (UTC against local time, say) are first
// brought to the start's clock; readings of one clock are compared as shown.
QDateTime onClockOf(const QDateTime& t, const QDateTime& reference) {
    // Readings with the same spec and zone come back unchanged; any other reading is converted
    // into the reference's zone.
    if (t.timeSpec() == reference.timeSpec() && t.timeZone() == reference.timeZone())
        return t;
    return t.toTimeZone(reference.timeZone());
}

qint64 hourIndex(const QDateTime& t) {
    // Minutes are ignored, so 9:59 and 10:00 have indexes one apart, while 10:00 and 10:59 share
    // one.
    return t.date().toJulianDay() * 24 + t.time().hour();
}

} // namespace

QString shortDate(const QDate& d) {
    if (!d.isValid())
        return {};
    // 4 December 2021 is written "4-Dec-21", with the day unpadded and the year in two digits.
    return number(d.day()) + QLatin1Char('-') + monthAbbreviation(d.month()) + QLatin1Char('-') +
           twoDigits(d.year() % 100);
}

QString shortDateTime(const QDateTime& t) {
    if (!t.isValid())
        return {};
    // Minutes unpadded: "4-Dec-21 9:5 PM". The form below writes "9:05 PM".
    return shortDate(t.date()) + QLatin1Char(' ') + clock12(t.time());
}

QString shortDateTimeMinutes(const QDateTime& t) {
    if (!t.isValid())
        return {};
    return shortDate(t.date()) + QLatin1Char(' ') + clock12(t.time(), twoDigits);
}

QString shortDateTime24(const QDateTime& t) {
    if (!t.isValid())
        return {};
    // 24-hour form with padded parts: "4-Dec-21 21:05".
    return shortDate(t.date()) + QLatin1Char(' ') + twoDigits(t.time().hour()) + QLatin1Char(':') +
           twoDigits(t.time().minute());
}

QString usDateTime(const QDateTime& t) {
    if (!t.isValid())
        return {};
    const QDate d = t.date();
    // Month first and every part padded: "12/04/2021 9:5 PM".
    return twoDigits(d.month()) + QLatin1Char('/') + twoDigits(d.day()) + QLatin1Char('/') +
           fourDigits(d.year()) + QLatin1Char(' ') + clock12(t.time());
}

QString periodStart(const QDate& d) {
    // The start is 00:00:01, so a stamp of exactly midnight falls before it. The end is the day's
    // last whole second.
    return d.isValid() ? isoDate(d) + QLatin1String(" 00:00:01") : QString();
}

QString periodEnd(const QDate& d) {
    return d.isValid() ? isoDate(d) + QLatin1String(" 23:59:59") : QString();
}

QString isoDateTime(const QDateTime& t) {
    if (!t.isValid())
        return {};
    const QTime c = t.time();
    // Whole seconds only; any milliseconds are dropped.
    return isoDate(t.date()) + QLatin1Char(' ') + twoDigits(c.hour()) + QLatin1Char(':') +
           twoDigits(c.minute()) + QLatin1Char(':') + twoDigits(c.second());
}

std::optional<QDateTime> parseZonelessDateTime(const QString& text) {
    const QString s = text.trimmed();
    // The first layout that matches wins. A numeric text is read month first, so "3/4/2021" is 4
    // March.
    for (auto parse : {parseIso, parseNumeric, parseDayMonthName, parseMonthNameFirst}) {
        if (std::optional<QDateTime> t = parse(s))
            return t;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& text) {
    const std::optional<QDateTime> t = parseZonelessDateTime(text);
    if (!t)
        return std::nullopt;
    // QDateTime built from a date and a time is local time, so the wall-clock reading is kept on
    // the local clock.
    return QDateTime(t->date(), t->time());
}

qint64 hourBoundaries(const QDateTime& start, const QDateTime& end) {
    // An invalid reading at either end gives 0.
    if (!start.isValid() || !end.isValid())
        return 0;
    // 9:59 to 10:00 gives 1, 10:00 to 10:59 gives 0, and an end before the start gives a negative
    // count.
    return hourIndex(onClockOf(end, start)) - hourIndex(start);
}

qint64 dayBoundaries(const QDateTime& start, const QDateTime& end) {
    if (!start.isValid() || !end.isValid())
        return 0;
    // 23:59 to 00:01 the next day gives 1, while two readings on the same date give 0.
    return onClockOf(end, start).date().toJulianDay() - start.date().toJulianDay();
}

} // namespace core::formats
