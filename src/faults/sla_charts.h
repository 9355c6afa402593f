#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QTabWidget;

namespace core {
struct AppContext;
}
namespace db {
class GridModel;
}
namespace ui {
class ChartPanel;
}

// The SLA board's two charts, drawn from the outages its grid shows (rows
// of olt_status: equipment, down_time, up_time, ...). Date-times are read as
// the board shows them, without a time zone: a day is 1440 minutes.
namespace faults {

// The span the charts cover, from `start` up to `end`.
struct ChartPeriod {
    QDateTime start;
    QDateTime end;
    bool isEmpty() const { return !start.isValid() || !end.isValid() || end <= start; }
    // The calendar days it touches (an end at midnight ends the day before).
    QList<QDate> days() const;
};

// The board's period boxes when both hold dates; otherwise the days the
// shown outages span, from the midnight before the first going down to the
// last coming up (an outage still down runs to `now`). Either way at most
// the last 366 days.
ChartPeriod slaChartPeriod(const db::GridModel& grid, const QString& start, const QString& end,
                           const QDateTime& now);

struct OltMinutes {
    QString equipment;
    double minutes = 0;
    bool operator==(const OltMinutes&) const = default;
};

// The minutes each OLT was down within the period, the 20 longest first
// (ties by name). Outages of one OLT that overlap count once; an OLT not
// down in the period is left out.
QList<OltMinutes> outageMinutesPerOlt(const db::GridModel& grid, const ChartPeriod& period,
                                      const QDateTime& now);

struct DayAvailability {
    QDate day;
    double percent = 100;
    bool operator==(const DayAvailability&) const = default;
};

// For each day of the period, the availability of the OLTs the grid shows:
// 100 x (1 - minutes down that day / (OLTs shown x 1440)), each outage cut
// to the day.
QList<DayAvailability> availabilityPerDay(const db::GridModel& grid, const ChartPeriod& period,
                                          const QDateTime& now);

struct SlaCharts {
    ui::ChartPanel* outageMinutes = nullptr;
    ui::ChartPanel* availability = nullptr;
    double target = 99.5;
};

// The two charts as tabs of `tabs`; the target line from the configuration
// ([sla] availability_target; a bad value throws core::ConfigError).
SlaCharts addSlaCharts(QTabWidget* tabs, core::AppContext& app);

// Draws both charts anew from what the grid shows, for the period of the
// board's two boxes (see slaChartPeriod).
void refreshSlaCharts(const SlaCharts& charts, const db::GridModel& grid, const QString& start,
                      const QString& end, const QDateTime& now);

} // namespace faults
