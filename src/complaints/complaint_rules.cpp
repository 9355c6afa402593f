/*
 * Builds the complaint register's fixed values and texts without a screen or database: the choice
 * lists, the history entries, hours pending, the mobile and AP-name checks, the outage line, the
 * control-to-column maps for each way a complaint row is read, and the two outside page addresses.
 * Dates pass through core::formats, so stored text and the current time are compared in the same
 * minute-precision form. Values placed in a query are percent-encoded before being joined, and
 * each address is parsed in strict mode.
 */
#include "complaints/complaint_rules.h"

#include "core/text_formats.h"

#include <QLocale>

namespace complaints {

namespace {

// QUrl::toPercentEncoding encodes the UTF-8 bytes, so an ampersand or space in a mobile or id
// cannot split the query; the result is plain ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Reads by column position and leaves the column name empty.
ComplaintField at(const char* control, int position, bool trimmed) {
    return {QLatin1String(control), position, QString(), trimmed};
}

// Position -1 is the marker that sends the reader to `column` by name.
ComplaintField named(const char* control, const char* column, bool trimmed) {
    return {QLatin1String(control), -1, QLatin1String(column), trimmed};
}

} // namespace

QStringList complaintDescriptions() {
    return {QStringLiteral("SIGNAL WEAK"),        QStringLiteral("DDOS"),
            QStringLiteral("SPEED ISSUE"),        QStringLiteral("SITE  DOWN"),
            QStringLiteral("NO INTERNET ACCESS"), QStringLiteral("ODU PROBLEM"),
            QStringLiteral("BILLING ISSUE"),      QStringLiteral("DEVICE NOT CONNECTED"),
            QStringLiteral("PHONE NOT WORKING")};
}

QStringList complaintCategories() {
    return {QStringLiteral("SITE DOWN"), QStringLiteral("WIRE DOWN"),
            QStringLiteral("BILLING ISSUE"), QStringLiteral("VOIP ISSUE"), QStringLiteral("OTHER")};
}

QStringList paidChoices() {
    return {QStringLiteral("YES"), QStringLiteral("NO")};
}

// Each entry begins with '@', and an update entry has a second '@' before its text; the text is
// joined as typed, so an '@' the operator types stays in it.
QString updateEntry(const QString& time, const QString& user, const QString& text) {
    return QLatin1Char('@') + time + QStringLiteral(" Update by: ") + user +
           QStringLiteral("@Update: ") + text;
}

QString closingEntry(const QString& time, const QString& user) {
    return QLatin1Char('@') + time + QStringLiteral(" Closed by: ") + user;
}

std::optional<qint64> hoursPending(const QString& issueTime, const QDateTime& now) {
    const auto issued = core::formats::parseDateTime(issueTime.trimmed());
    // The current time goes through the stored text form, which has no seconds.
    const auto current = core::formats::parseDateTime(core::formats::shortDateTime(now));
    // If either side fails to parse, the result is nothing, so a blank or malformed issue time
    // shows no count rather than one taken from an invalid date.
    if (!issued || !current)
        return std::nullopt;
    return core::formats::hourBoundaries(*issued, *current);
}

bool isMobileNumber(const QString& text) {
    // Empty text and anything over 18 characters are refused before the scan. The loop accepts
    // only the ASCII code points 0 to 9, so "9876543210" passes, while "+91 98765" fails at the
    // '+' and a digit from another script fails too.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString generalDateTime(const QDateTime& t) {
    // QLocale::system() is used rather than the default locale, so a locale the program sets with
    // QLocale::setDefault does not change the stamp.
    return QLocale::system().toString(t, QLocale::ShortFormat);
}

QString outageLine(const QString& equipment, const QString& downTime, const QString& number) {
    // A down time that parses is rewritten to the minute; one that does not parse goes into the
    // line as it was read.
    const std::optional<QDateTime> down = core::formats::parseDateTime(downTime);
    // The three-argument arg() fills %1 to %3 in one pass, so a "%2" inside the equipment text is
    // not substituted again.
    return QStringLiteral("OLT %1 DOWN SINCE %2 (OUTAGE %3)")
        .arg(equipment, down ? core::formats::shortDateTimeMinutes(*down) : downTime, number);
}

QList<ComplaintField> complaintFields(ComplaintRead read) {
    // Search and SubmitCheck share the same first nine fields; Search also fills Text15 from
    // column 12 and Label34 from column 5. Lookup leaves out Text6 (column 0), trims everything
    // except Label34, and also fills Combo4 and Combo5 by name from circle and SSA.
    switch (read) {
    case ComplaintRead::Search:
        return {at("Text6", 0, false),         at("Text7", 1, false),  at("Text9", 2, false),
                named("Combo2", "cat", false), at("Label7", 4, true),  at("Combo3", 8, false),
                at("Text5", 9, false),         at("Text8", 11, false), at("Text14", 3, false),
                at("Text15", 12, false),       at("Label34", 5, false)};
    case ComplaintRead::SubmitCheck:
        return {at("Text6", 0, false),         at("Text7", 1, false),  at("Text9", 2, false),
                named("Combo2", "cat", false), at("Label7", 4, true),  at("Combo3", 8, false),
                at("Text5", 9, false),         at("Text8", 11, false), at("Text14", 3, false)};
    case ComplaintRead::Lookup:
        return {at("Text7", 1, true),
                at("Text9", 2, true),
                named("Combo2", "cat", true),
                at("Label7", 4, true),
                at("Combo3", 8, true),
                at("Text5", 9, true),
                at("Text8", 11, true),
                at("Text14", 3, true),
                at("Text15", 12, true),
                at("Label34", 5, false),
                named("Combo4", "circle", false),
                named("Combo5", "SSA", false)};
    }
    // Reached only for a value outside the three enumerators; the caller then gets no fields.
    return {};
}

QUrl closingNoticeUrl(const QString& server, const QString& mobile, const QString& number) {
    // The server is joined without encoding, so it must already be a host with an optional port.
    // StrictMode turns a malformed result into an invalid QUrl instead of silently correcting it.
    return QUrl(QStringLiteral("http://") + server +
                    QStringLiteral("/waba_complaint_closed.php?mobile=") + encoded(mobile) +
                    QStringLiteral("&cn=") + encoded(number),
                QUrl::StrictMode);
}

QUrl policyServerUrl(const QString& server, const QString& page, const QString& id,
                     const QString& nasIp) {
    // The page is also joined without encoding; only the id (bb) and the NAS IP (ip) are encoded.
    return QUrl(QStringLiteral("http://") + server + QLatin1Char('/') + page +
                    QStringLiteral("?bb=") + encoded(id) + QStringLiteral("&ip=") + encoded(nasIp),
                QUrl::StrictMode);
}

// A 49-character answer passes, while a 50-character one is refused, as is any text holding
// U+FFFD.
bool isApName(const QString& text) {
    // A page whose bytes were not text shows replacement characters; storing
    // that would keep a garbled AP as if the server had named one.
    return !text.isEmpty() && text.size() < 50 && !text.contains(QChar::ReplacementCharacter);
}

} // namespace complaints
