#pragma once

#include "ui/chart_panel.h"

#include <QDate>
#include <QList>

namespace db {
class GridModel;
class ScreenDb;
} // namespace db

// What the NOC performance report's charts show, kept apart from the window.
namespace complaints {

// The complaints logged and closed on one calendar day.
struct DayCounts {
    QDate day;
    qint64 logged = 0;
    qint64 closed = 0;
    bool operator==(const DayCounts&) const = default;
};

// The complaints logged and closed on each day of the period that has any,
// from one aggregate on the open connection; «start» and «end» read as the
// report's totals read them (db::Error for a text that is no date).
QList<DayCounts> countPerDay(db::ScreenDb& db, const QString& start, const QString& end);

// Every day of the period from `first` to `last`, those without a
// complaint at 0, so the bars keep the calendar's spacing. A period of more
// than 366 days (a start typed years back) keeps only the days from the
// first to the last that has a complaint. Counts outside the period are
// left out; an end before the start gives no day.
QList<DayCounts> everyDay(const QList<DayCounts>& counted, const QDate& first, const QDate& last);

// "from 1-Dec-26 to 10-Dec-26"
QString periodWords(const QDate& first, const QDate& last);
// "Complaints logged and closed per day from 1-Dec-26 to 10-Dec-26"
QString perDayTitle(const QDate& first, const QDate& last);
// Two sets of bars, LOGGED and CLOSED, one bar each a day.
ui::BarChartData perDayBars(const QList<DayCounts>& days, const QDate& first, const QDate& last);

// The report grid's closures per operator (name, count) as bars;
// `period` as periodWords() gives it.
ui::BarChartData perOperatorBars(const db::GridModel& grid, const QString& period);

} // namespace complaints
