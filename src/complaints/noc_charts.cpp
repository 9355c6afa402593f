/*
 * Turns the complaint table into chart data for the NOC report. The per-day path runs countPerDay,
 * then everyDay, then perDayBars: countPerDay runs one aggregate, everyDay spreads its rows over
 * the calendar, and perDayBars builds the LOGGED and CLOSED bar sets. perOperatorBars reads the
 * grid the report has already filled. None of the functions keeps state between calls.
 */
#include "complaints/noc_charts.h"

#include "core/text_formats.h"
#include "db/dialect.h"
#include "db/grid_model.h"
#include "db/screen_db.h"

namespace complaints {

namespace {

// More than a year of bars says nothing a year does not.
constexpr qint64 longestPeriodDays = 366;

// "yyyy-MM-dd" however the database hands a date back.
QDate dayOf(const QString& text) {
    // Taking the first ten characters gives the same day for "yyyy-MM-dd hh:mm:ss" and for a bare
    // date. Any other text gives an invalid QDate, which everyDay drops.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace

QList<DayCounts> countPerDay(db::ScreenDb& db, const QString& start, const QString& end) {
    // The period is bound twice, start then end each time.
    const db::Params params = {db::dateTime(start), db::dateTime(end), db::dateTime(start),
                               db::dateTime(end)};
    QList<DayCounts> counted;
    for (auto row = db.query(db::complaintsPerDaySql(db.backend()), params); !row.atEnd();
         row.next())
        counted.append({dayOf(row.field(0)), row.field(1).toLongLong(), row.field(2).toLongLong()});
    return counted;
}

QList<DayCounts> everyDay(const QList<DayCounts>& counted, const QDate& first, const QDate& last) {
    QDate from = first;
    QDate to = last;
    // A period 9 days long is drawn in full. One that is 730 days long is narrowed to the earliest
    // and latest counted day that fall inside it, and an invalid bound skips the narrowing because
    // daysTo returns 0.
    if (from.daysTo(to) >= longestPeriodDays) {
        from = to = QDate();
        for (const DayCounts& c : counted) {
            if (c.day < first || c.day > last)
                continue;
            if (!from.isValid() || c.day < from)
                from = c.day;
            if (!to.isValid() || c.day > to)
                to = c.day;
        }
    }
    QList<DayCounts> days;
    // An empty list comes back when a long period has no counted day inside it, when a bound is
    // invalid, or when the end is before the start.
    if (!from.isValid() || !to.isValid() || to < from)
        return days;
    for (QDate day = from; day <= to; day = day.addDays(1))
        days.append({day});
    for (const DayCounts& c : counted) {
        // Each count lands at its offset from the first day. An invalid or out-of-range day is
        // dropped, and two rows for the same day add together.
        const qint64 at = from.daysTo(c.day);
        if (c.day.isValid() && at >= 0 && at < days.size()) {
            days[at].logged += c.logged;
            days[at].closed += c.closed;
        }
    }
    return days;
}

QString periodWords(const QDate& first, const QDate& last) {
    return QStringLiteral("from %1 to %2")
        .arg(core::formats::shortDate(first), core::formats::shortDate(last));
}

QString perDayTitle(const QDate& first, const QDate& last) {
    return QStringLiteral("Complaints logged and closed per day ") + periodWords(first, last);
}

ui::BarChartData perDayBars(const QList<DayCounts>& days, const QDate& first, const QDate& last) {
    ui::BarChartData chart{perDayTitle(first, last), {}, {}};
    ui::ChartSeries logged{QStringLiteral("LOGGED"), {}};
    ui::ChartSeries closed{QStringLiteral("CLOSED"), {}};
    for (const DayCounts& d : days) {
        chart.categories << core::formats::shortDate(d.day);
        logged.values << double(d.logged);
        closed.values << double(d.closed);
    }
    chart.sets = {logged, closed};
    return chart;
}

// Each grid row gives one bar: column 0 is the label and column 1 is read as a number, 0 when it
// is not one.
ui::BarChartData perOperatorBars(const db::GridModel& grid, const QString& period) {
    ui::BarChartData chart{QStringLiteral("Complaints closed per operator ") + period, {}, {}};
    ui::ChartSeries closed{QStringLiteral("CLOSED"), {}};
    for (int row = 0; row < grid.rowCount(); ++row) {
        chart.categories << grid.cell(row, 0);
        closed.values << grid.cell(row, 1).toDouble();
    }
    chart.sets = {closed};
    // Operators' names can be long.
    chart.orientation = Qt::Horizontal;
    return chart;
}

} // namespace complaints
