#pragma once

#include "db/screen_db.h"

#include <QString>
#include <optional>

namespace db {

// Which site (OLT or AP) a subscriber hangs off, decided here once for every
// screen. A derived table of (sub_id, site, site_ip):
// - an AF or BBOWIFI subscriber hangs off its AP: cdata.AP;
// - any other subscriber hangs off the OLT site of the inner-VLAN pair
//   assigned to it (OLT.SITE where OLT.ID is the subscriber's id): the pool
//   is kept as the network is, while cdata.AP is written once at
//   registration; a subscriber that holds no pair falls back on cdata.AP;
// - site_ip is that site's management address in af_site (NULL without one).
// A subscriber whose site comes out empty or "NA" has no row.
// The one text serves SQLite, PostgreSQL (through postgreSqlText) and SQL
// Server alike.
QString subscriberSitesSql();

// The outages that have a subscriber's site down now, newest first: the
// outage names the site as its equipment, or carries the site's management
// address as its IP. Down now means not CLOSED (in any letter case, as the
// SLA board compares it) and not yet back up (no up_time): a RESOLVED outage
// with its up time written is over. One parameter: the subscriber's id.
QString currentOutagesSql();

struct Outage {
    QString number;    // olt_status.fault_id
    QString equipment; // as the outage names it, trimmed
    QString downTime;  // "yyyy-MM-dd hh:mm:ss", as a date-time reads back
};

// The outage that has the subscriber's site down now, if any, read on the
// caller's open connection.
std::optional<Outage> currentOutage(ScreenDb& db, const QString& subscriberId);

// The complaints behind an outage: logged by a subscriber of the outage's
// site (the mapping and the name-or-address match above) from its down time
// to its up time, or to `now` while it has none, both ends included. Two
// parameters: now (a date-time) and the outage number. The count, and the
// complaints themselves in the open complaint board's columns, oldest first.
QString complaintsBehindCountSql();
QString complaintsBehindSql();

// The complaints logged from one time to another (both included, the two
// parameters), each with the site its subscriber hangs off: id, issue date,
// site, site_ip. A subscriber that maps to nothing logs none of them; one
// that holds pairs on two sites comes once per site. For counting many
// outages at once, whose time spans overlap, in one pass.
QString complaintSitesSql();

// An outage as the board lists it; times are texts as a date-time reads
// back ("yyyy-MM-dd hh:mm:ss"), `up` empty while it is down.
struct OutageSpan {
    QString number;
    QString equipment;
    QString ip;
    QString down;
    QString up;
};

// One row of complaintSitesSql().
struct ComplaintSite {
    qint64 id = 0;
    QString issued;
    QString site;
    QString siteIp;
};

// The statements' rule, in two halves for counting in one pass. A complaint
// is behind an outage when the outage has its site down (by name, or by an
// address that is neither empty nor "NA")...
bool hasDown(const OutageSpan& outage, const QString& site, const QString& siteIp);
// ...and it was logged from the down time to the up time or, while the
// outage has none, to `now`.
bool fallsWithin(const OutageSpan& outage, const QString& time, const QString& now);

} // namespace db
