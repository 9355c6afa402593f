#pragma once

#include "db/db_settings.h"
#include "db/outage_links.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace db {
class GridModel;
}

namespace faults {

// The outages a grid of olt_status rows shows, in its order.
std::vector<db::OutageSpan> outageSpans(const db::GridModel& grid);

// The table beside the board: its header, one outage's row (the count
// left for the counter) with what each column sorts by, and the caption
// once every count is in.
QStringList behindColumns();
struct BehindCell {
    QString text;
    QVariant sortKey;
};
std::vector<BehindCell> behindRow(const db::OutageSpan& outage);
QString behindCaption(const QString& countedAt);

// The outages counted together in one reading of the complaints: an outage
// over within two days is counted alone, so its few complaints are read and
// its count shows at once; the long ones (most of all those still down)
// share one pass from the earliest down time to the latest end, since their
// spans overlap. Short outages come first, in the order given.
struct CountPass {
    QString from;
    QString to;
    std::vector<int> outages; // indexes into the list given
};
std::vector<CountPass> countPasses(const std::vector<db::OutageSpan>& outages, const QString& now);

// The complaints behind each outage of a pass, from the rows of
// db::complaintSitesSql() over the pass's span. A complaint counts once
// however many of its subscriber's sites match.
class PassTally {
public:
    PassTally(const std::vector<db::OutageSpan>& outages, const CountPass& pass, QString now);
    void add(const db::ComplaintSite& row);
    // The count of each outage of the pass, in the pass's order.
    std::vector<qint64> counts();

private:
    const std::vector<db::OutageSpan>& m_outages;
    const CountPass& m_pass;
    QString m_now;
    std::vector<std::vector<qint64>> m_ids; // per outage of the pass
    // The outages of the pass (their places in it) that have each site down:
    // a busy network has few sites against many complaints.
    QHash<QString, std::vector<size_t>> m_bySite;
};

// Counts the complaints behind a list of outages on a thread and connection
// of its own, so the board opens and stays live while a busy network's
// counts are read. Each count is announced as it is known; a new list, or
// the counter's end, stops the one still being counted.
class ComplaintsBehindCounter : public QObject {
    Q_OBJECT
public:
    explicit ComplaintsBehindCounter(db::DbSettings settings, QObject* parent = nullptr);
    ~ComplaintsBehindCounter() override;

    void start(std::vector<db::OutageSpan> outages, const QString& now);
    void stop();

signals:
    // `index` into the list of the last start().
    void counted(int index, qint64 complaints);
    void failed(const QString& message);
    void finished();

private:
    struct Run;
    void deliver(int generation, const std::function<void()>& announce);

    db::DbSettings m_settings;
    std::shared_ptr<Run> m_run;
    QThread* m_thread = nullptr;
    int m_generation = 0;
};

} // namespace faults
