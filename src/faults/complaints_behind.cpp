/*
 * Counts, for each outage listed on a board, the distinct complaints logged by the subscribers of
 * its OLT or AP while it was down. outageSpans reads the outages from a grid and countPasses
 * groups them into time windows. On a thread of its own, start queries each window's complaint
 * sites and feeds the rows to a PassTally, which matches them to the pass's outages and counts
 * distinct ids. Results cross back to the board's thread through deliver, tagged with a generation
 * number. stop, called first by start and by the destructor, ends and waits for any earlier
 * thread, so only one counts at a time.
 */
#include "faults/complaints_behind.h"

#include "core/text_formats.h"
#include "db/error.h"
#include "db/grid_model.h"
#include "db/screen_db.h"

#include <QHash>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace faults {

namespace {

// Two days in seconds (172800): an outage lasting up to this is counted in a pass of its own.
constexpr qint64 shortOutageSeconds = 2 * 24 * 3600;

// An outage that is not back up (empty up time) is treated as ending at now.
QString endOf(const db::OutageSpan& outage, const QString& now) {
    return outage.up.isEmpty() ? now : outage.up;
}

// A time that does not read as one makes the outage long: it is then read
// with the others over their whole span, which still compares it as text.
bool isShort(const db::OutageSpan& outage, const QString& now) {
    const auto down = core::formats::parseDateTime(outage.down);
    const auto end = core::formats::parseDateTime(endOf(outage, now));
    // For example, down at 10:00 and up at 09:00 two days later is 47 hours (169200 s), which is
    // within the limit, so the outage is short.
    return down && end && down->secsTo(*end) <= shortOutageSeconds;
}

QString timeText(const QString& stored) {
    const auto t = core::formats::parseDateTime(stored);
    // When the stored text cannot be parsed it is shown unchanged.
    return t ? core::formats::shortDateTimeMinutes(*t) : stored;
}

} // namespace

std::vector<db::OutageSpan> outageSpans(const db::GridModel& grid) {
    const auto column = [&](const char* name) { return grid.columnIndex(QLatin1String(name)); };
    const int number = column("fault_id"), equipment = column("equipment"), ip = column("IP"),
              down = column("down_time"), up = column("up_time");
    std::vector<db::OutageSpan> spans;
    // If any expected column is missing, the result is an empty list rather than a partial one.
    if (number < 0 || equipment < 0 || ip < 0 || down < 0 || up < 0)
        return spans;
    // Number, equipment and IP are trimmed. The down and up times are kept as stored, because they
    // are compared as text later.
    for (int r = 0; r < grid.rowCount(); ++r)
        spans.push_back({grid.cell(r, number).trimmed(), grid.cell(r, equipment).trimmed(),
                         grid.cell(r, ip).trimmed(), grid.cell(r, down), grid.cell(r, up)});
    return spans;
}

QStringList behindColumns() {
    return {QStringLiteral("OUTAGE"), QStringLiteral("OLT / AP"), QStringLiteral("DOWN SINCE"),
            QStringLiteral("UP AT"), QStringLiteral("COMPLAINTS")};
}

std::vector<BehindCell> behindRow(const db::OutageSpan& outage) {
    // Each cell pairs the text shown with a value to sort by, so the outage number sorts as an
    // integer. The complaints cell starts empty until a count arrives.
    return {{outage.number, outage.number.toLongLong()},
            {outage.equipment, outage.equipment},
            {timeText(outage.down), outage.down},
            {outage.up.isEmpty() ? QStringLiteral("STILL DOWN") : timeText(outage.up), outage.up},
            {QString(), QVariant()}};
}

QString behindCaption(const QString& countedAt) {
    return QStringLiteral("COMPLAINTS LOGGED BY THE SUBSCRIBERS OF EACH OLT OR AP WHILE IT WAS "
                          "DOWN, UP TO ") +
           timeText(countedAt);
}

std::vector<CountPass> countPasses(const std::vector<db::OutageSpan>& outages, const QString& now) {
    std::vector<CountPass> passes;
    CountPass long_;
    for (int i = 0; i < int(outages.size()); ++i) {
        const db::OutageSpan& outage = outages[size_t(i)];
        const QString end = endOf(outage, now);
        if (end < outage.down)
            continue; // up before it went down: nothing falls in between
        if (isShort(outage, now)) {
            passes.push_back({outage.down, end, {i}});
            continue;
        }
        // All long outages share one pass spanning the earliest down time to the latest end. For
        // example, day 1 to day 10 and day 5 to day 20 give a pass from day 1 to day 20.
        if (long_.outages.empty() || outage.down < long_.from)
            long_.from = outage.down;
        if (long_.outages.empty() || end > long_.to)
            long_.to = end;
        long_.outages.push_back(i);
    }
    // The long pass, if any, comes after every short pass.
    if (!long_.outages.empty())
        passes.push_back(long_);
    return passes;
}

PassTally::PassTally(const std::vector<db::OutageSpan>& outages, const CountPass& pass, QString now)
    : m_outages(outages)
    , m_pass(pass)
    , m_now(std::move(now))
    , m_ids(pass.outages.size()) {}

void PassTally::add(const db::ComplaintSite& row) {
    const QString key = row.site + u'\n' + row.siteIp;
    // Which of the pass's outages a site and IP belong to is worked out once per key and cached in
    // m_bySite.
    auto down = m_bySite.find(key);
    if (down == m_bySite.end()) {
        std::vector<size_t> places;
        for (size_t k = 0; k < m_pass.outages.size(); ++k)
            if (db::hasDown(m_outages[size_t(m_pass.outages[k])], row.site, row.siteIp))
                places.push_back(k);
        down = m_bySite.insert(key, places);
    }
    // A single complaint can count toward several outages in the same pass.
    for (size_t k : *down)
        if (db::fallsWithin(m_outages[size_t(m_pass.outages[k])], row.issued, m_now))
            m_ids[k].push_back(row.id);
}

std::vector<qint64> PassTally::counts() {
    std::vector<qint64> counts;
    for (std::vector<qint64>& ids : m_ids) {
        std::sort(ids.begin(), ids.end());
        // Sorting and then removing duplicates yields the number of distinct ids. For example, 7,
        // 3, 7 gives 3, 7, which counts as 2.
        counts.push_back(std::unique(ids.begin(), ids.end()) - ids.begin());
    }
    return counts;
}

// What the counting thread shares with the board: the list it counts and
// the word to stop.
struct ComplaintsBehindCounter::Run {
    std::vector<db::OutageSpan> outages;
    QString now;
    std::atomic<bool> stop = false;
};

ComplaintsBehindCounter::ComplaintsBehindCounter(db::DbSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings)) {}

// The thread stops at its next row; a statement the server is still
// working on is waited for, as a closing board cannot leave it behind.
ComplaintsBehindCounter::~ComplaintsBehindCounter() {
    stop();
}

void ComplaintsBehindCounter::stop() {
    // The generation is bumped first, so announcements already queued by the old thread are
    // dropped when they arrive.
    ++m_generation;
    if (m_run)
        m_run->stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_run.reset();
}

// Announcements cross to the board's thread and are dropped there when a
// newer list has been started since.
void ComplaintsBehindCounter::deliver(int generation, const std::function<void()>& announce) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, announce] {
            if (generation == m_generation)
                announce();
        },
        Qt::QueuedConnection);
}

void ComplaintsBehindCounter::start(std::vector<db::OutageSpan> outages, const QString& now) {
    stop();
    auto run = std::make_shared<Run>();
    run->outages = std::move(outages);
    run->now = now;
    m_run = run;
    const int generation = m_generation;
    // The list is shared through run and the settings are copied, so the thread reads nothing that
    // start or stop replace. `this` stays valid because stop waits for the thread.
    m_thread = QThread::create([this, run, generation, settings = m_settings] {
        try {
            db::ScreenDb db(settings);
            db.open();
            for (const CountPass& pass : countPasses(run->outages, run->now)) {
                PassTally tally(run->outages, pass, run->now);
                qint64 read = 0;
                for (auto row = db.query(db::complaintSitesSql(),
                                         {db::dateTime(pass.from), db::dateTime(pass.to)});
                     !row.atEnd(); row.next()) {
                    // The stop flag is checked every 1024 rows. Returning early leaves the
                    // connection to ScreenDb's destructor, and no finished is announced.
                    if (++read % 1024 == 0 && run->stop)
                        return;
                    tally.add(
                        {row.field(0).toLongLong(), row.field(1), row.field(2), row.field(3)});
                }
                const std::vector<qint64> counts = tally.counts();
                for (size_t k = 0; k < counts.size(); ++k)
                    deliver(generation, [this, index = pass.outages[k], count = counts[k]] {
                        emit counted(index, count);
                    });
                if (run->stop)
                    return;
            }
            db.close();
            deliver(generation, [this] { emit finished(); });
        } catch (const db::Error& e) {
            // On failure, failed and finished are emitted together in one queued call.
            deliver(generation, [this, message = e.message()] {
                emit failed(message);
                emit finished();
            });
        }
    });
    m_thread->start();
}

} // namespace faults
