/*
 * Turns the rows the SLA grid shows into the data of its two charts and draws them. downSpans
 * reads each row's down and up time as seconds on a zoneless clock and merges the overlapping
 * outages of each piece of equipment. slaChartPeriod takes the period from the two boxes or from
 * those spans, capped at 366 days. outageMinutesPerOlt and availabilityPerDay cut the merged spans
 * to the period or to each day. refreshSlaCharts joins these and hands the results to the panels
 * that addSlaCharts made, which must exist before it is called.
 */
#include "faults/sla_charts.h"

#include "core/app_context.h"
#include "core/config.h"
#include "core/text_formats.h"
#include "db/grid_model.h"
#include "ui/chart_panel.h"

#include <QMap>
#include <QSet>
#include <QTabWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace faults {

namespace {

// The bar title in refreshSlaCharts says "top 20", so the two must change together.
constexpr int mostOlts = 20;
// Counted with the last day included: a period ending on day D starts no earlier than D minus 365.
constexpr qint64 longestSpanDays = 366;
// A double, so dividing by it in availabilityPerDay is not integer division.
constexpr double secondsADay = 86400;

// Seconds on a clock without zones, so no day is longer than another.
struct Span {
    qint64 from;
    qint64 to;
};

// Keeps the wall-clock date and time but labels them UTC, so toSecsSinceEpoch skips no hour at a
// clock change.
QDateTime zoneless(const QDateTime& t) {
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

qint64 secondsAt(const QDate& day) {
    return day.startOfDay(Qt::UTC).toSecsSinceEpoch();
}

// Trimmed, so "OLT1 " and "OLT1" fall under one key.
QString equipmentOf(const db::GridModel& grid, int row) {
    return grid.cell(row, grid.columnIndex(QLatin1String("equipment"))).trimmed();
}

// Each OLT's time down as separate spans in time order. An outage without
// a readable up_time, or with one before it went down, is still down: it
// runs to `now`.
QMap<QString, QList<Span>> downSpans(const db::GridModel& grid, const QDateTime& now) {
    const int down = grid.columnIndex(QLatin1String("down_time"));
    const int up = grid.columnIndex(QLatin1String("up_time"));
    QMap<QString, QList<Span>> spans;
    // Without down_time or equipment there is nothing to chart; a missing up_time column only
    // leaves every outage still down.
    if (down < 0 || grid.columnIndex(QLatin1String("equipment")) < 0)
        return spans;
    const qint64 until = zoneless(now).toSecsSinceEpoch();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const auto wentDown = core::formats::parseZonelessDateTime(grid.cell(row, down));
        if (!wentDown)
            continue;
        const qint64 from = wentDown->toSecsSinceEpoch();
        const auto cameUp = up < 0 ? std::nullopt : core::formats::parseZonelessDateTime(grid.cell(row, up));
        // For example, down at 10:00 with up_time 09:00 the same day is read as still down and
        // runs to now.
        const qint64 to =
            cameUp && cameUp->toSecsSinceEpoch() >= from ? cameUp->toSecsSinceEpoch() : until;
        // Drops outages of no length, and one going down after now with no valid up, where until
        // is before from.
        if (to > from)
            spans[equipmentOf(grid, row)].append({from, to});
    }
    // Overlapping outages of one OLT are one time down.
    for (QList<Span>& list : spans) {
        std::sort(list.begin(), list.end(),
                  [](const Span& a, const Span& b) { return a.from < b.from; });
        QList<Span> merged;
        for (const Span& s : list) {
            // Spans are sorted by start, so one starting at or before the last merged end joins
            // it: 10:00–11:00 and 10:30–12:00 become 10:00–12:00, and a following 12:00–13:00
            // makes it 10:00–13:00.
            if (!merged.isEmpty() && s.from <= merged.last().to)
                merged.last().to = std::max(merged.last().to, s.to);
            else
                merged.append(s);
        }
        list = merged;
    }
    return spans;
}

// Sums each span's overlap with the window from up to to, clamped at zero; merged spans count no
// second twice. A span 23:00–01:00 against the day starting 00:00 gives one hour.
qint64 secondsWithin(const QList<Span>& spans, qint64 from, qint64 to) {
    qint64 total = 0;
    for (const Span& s : spans)
        total += std::max<qint64>(0, std::min(s.to, to) - std::max(s.from, from));
    return total;
}

// days must not be empty; refreshSlaCharts returns before calling this when it is.
QString periodWords(const QList<QDate>& days) {
    return QStringLiteral("from %1 to %2")
        .arg(core::formats::shortDate(days.first()), core::formats::shortDate(days.last()));
}

const QString minutesTitle = QStringLiteral("Outage minutes per OLT");
const QString availabilityTitle = QStringLiteral("Availability per day");

} // namespace

QList<QDate> ChartPeriod::days() const {
    QList<QDate> out;
    if (isEmpty())
        return out;
    // One millisecond back so an end at exactly midnight ends the previous day, while an end at
    // 00:00:01 still counts that day.
    const QDate last = end.addMSecs(-1).date();
    for (QDate day = start.date(); day <= last; day = day.addDays(1))
        out.append(day);
    return out;
}

ChartPeriod slaChartPeriod(const db::GridModel& grid, const QString& start, const QString& end,
                           const QDateTime& now) {
    const auto from = core::formats::parseZonelessDateTime(start);
    const auto to = core::formats::parseZonelessDateTime(end);
    ChartPeriod period;
    if (from && to) {
        period = {*from, *to};
    } else {
        // Both boxes must parse; otherwise the boxes are ignored and the period comes only from
        // the shown outages.
        const auto spans = downSpans(grid, now);
        if (spans.isEmpty())
            return {};
        qint64 first = std::numeric_limits<qint64>::max();
        qint64 last = std::numeric_limits<qint64>::min();
        for (const QList<Span>& list : spans) {
            first = std::min(first, list.first().from);
            last = std::max(last, list.last().to);
        }
        // Starts at the midnight before the first going down and ends at the last coming up, not
        // at a day boundary.
        period = {QDateTime::fromSecsSinceEpoch(first, Qt::UTC).date().startOfDay(Qt::UTC),
                  QDateTime::fromSecsSinceEpoch(last, Qt::UTC)};
    }
    // A start typed years back would draw thousands of days no one reads.
    if (period.isEmpty())
        return period;
    // Only the start moves; with last day D, days() then returns exactly 366 days.
    const QDate earliest = period.days().last().addDays(1 - longestSpanDays);
    if (period.start.date() < earliest)
        period.start = earliest.startOfDay(Qt::UTC);
    return period;
}

QList<OltMinutes> outageMinutesPerOlt(const db::GridModel& grid, const ChartPeriod& period,
                                      const QDateTime& now) {
    QList<OltMinutes> olts;
    if (period.isEmpty())
        return olts;
    const qint64 from = period.start.toSecsSinceEpoch();
    const qint64 to = period.end.toSecsSinceEpoch();
    const auto spans = downSpans(grid, now);
    for (auto it = spans.begin(); it != spans.end(); ++it)
        if (const qint64 seconds = secondsWithin(it.value(), from, to); seconds > 0)
            olts.append({it.key(), seconds / 60.0});
    // Longest first; stable, so ties keep the QMap order, which is by name ascending. Cut to the
    // top 20 afterwards.
    std::stable_sort(olts.begin(), olts.end(), [](const OltMinutes& a, const OltMinutes& b) {
        return a.minutes > b.minutes;
    });
    if (olts.size() > mostOlts)
        olts.resize(mostOlts);
    return olts;
}

QList<DayAvailability> availabilityPerDay(const db::GridModel& grid, const ChartPeriod& period,
                                          const QDateTime& now) {
    // The divisor counts every distinct equipment name shown, including rows that were never down
    // or whose down_time does not parse.
    QSet<QString> shown;
    if (grid.columnIndex(QLatin1String("equipment")) >= 0)
        for (int row = 0; row < grid.rowCount(); ++row)
            shown.insert(equipmentOf(grid, row));
    const auto spans = downSpans(grid, now);
    QList<DayAvailability> days;
    for (const QDate& day : period.days()) {
        qint64 down = 0;
        for (const QList<Span>& list : spans)
            down += secondsWithin(list, secondsAt(day), secondsAt(day.addDays(1)));
        // With 4 OLTs shown and 6 hours down that day: 100 x (1 - 21600 / (4 x 86400)) = 93.75.
        // With no equipment shown, each day is 100.
        const double percent =
            shown.isEmpty() ? 100 : 100 * (1 - down / (double(shown.size()) * secondsADay));
        days.append({day, percent});
    }
    return days;
}

SlaCharts addSlaCharts(QTabWidget* tabs, core::AppContext& app) {
    SlaCharts charts;
    // Read before any panel is created, so a configuration error throws with nothing made yet.
    charts.target = app.config.availabilityTarget();
    charts.outageMinutes =
        new ui::ChartPanel(app.dialogs, QStringLiteral("outage-minutes-per-olt"));
    charts.availability = new ui::ChartPanel(app.dialogs, QStringLiteral("availability-per-day"));
    charts.outageMinutes->setObjectName(QStringLiteral("outageMinutesChart"));
    charts.availability->setObjectName(QStringLiteral("availabilityChart"));
    tabs->addTab(charts.outageMinutes, QStringLiteral("OUTAGE MINUTES"));
    tabs->addTab(charts.availability, QStringLiteral("AVAILABILITY"));
    // Placeholders until the first refresh.
    charts.outageMinutes->showNothing(minutesTitle);
    charts.availability->showNothing(availabilityTitle);
    return charts;
}

void refreshSlaCharts(const SlaCharts& charts, const db::GridModel& grid, const QString& start,
                      const QString& end, const QDateTime& now) {
    // One period for both charts, so the bars and the lines cover the same days.
    const ChartPeriod period = slaChartPeriod(grid, start, end, now);
    const QList<QDate> days = period.days();
    if (days.isEmpty()) {
        charts.outageMinutes->showNothing(minutesTitle);
        charts.availability->showNothing(availabilityTitle);
        return;
    }
    ui::BarChartData bars{minutesTitle + QLatin1Char(' ') + periodWords(days) +
                              QStringLiteral(" (top 20)"),
                          {},
                          {},
                          Qt::Horizontal};
    ui::ChartSeries minutes{QStringLiteral("MINUTES"), {}};
    for (const OltMinutes& olt : outageMinutesPerOlt(grid, period, now)) {
        bars.categories << olt.equipment;
        minutes.values << olt.minutes;
    }
    bars.sets = {minutes};
    charts.outageMinutes->showBars(bars);

    ui::ChartSeries availability{QStringLiteral("AVAILABILITY"), {}};
    // availabilityPerDay walks period.days(), so its values line up one to one with days; the
    // target is one flat value repeated per day.
    for (const DayAvailability& day : availabilityPerDay(grid, period, now))
        availability.values << day.percent;
    const ui::ChartSeries target{QStringLiteral("TARGET"),
                                 QList<double>(days.size(), charts.target)};
    charts.availability->showDayLines({availabilityTitle + QLatin1Char(' ') + periodWords(days) +
                                           QStringLiteral(" against the target of ") +
                                           ui::chartNumber(charts.target) + QLatin1Char('%'),
                                       days,
                                       {availability, target},
                                       QStringLiteral("%")});
}

} // namespace faults
