#include "db/outage_links.h"

namespace db {

// The address is read by a subquery rather than a join so the outage
// look-up below can seek olt_status by name or address once the
// subscriber's site is known; a join planned it the other way round. The
// pair is a LEFT JOIN rather than a union of the two cases, so a statement
// driven by complaints finds each complainant's site with two seeks (a union
// was planned as a scan of one of its halves per complaint).
QString subscriberSitesSql() {
    return QStringLiteral(
        "SELECT m.sub_id, m.site, (SELECT a.ip FROM af_site a WHERE a.site = m.site) AS site_ip "
        "FROM (SELECT c.ID AS sub_id, CASE WHEN v.ID IS NULL THEN c.AP ELSE v.SITE END AS site "
        "FROM cdata c LEFT JOIN OLT v ON v.ID = c.ID AND COALESCE(c.SERVICE, '') NOT IN ('AF', "
        "'BBOWIFI')) m WHERE m.site <> '' AND m.site <> 'NA'");
}

// The mapping is written once in the statement: it runs on every search,
// and preparing it costs more than running it.
QString currentOutagesSql() {
    // An address that is empty or "NA" names no equipment.
    return QStringLiteral("SELECT o.fault_id, o.equipment, o.down_time FROM (") +
           subscriberSitesSql() +
           QStringLiteral(") s JOIN olt_status o ON (o.equipment = s.site OR (o.IP = s.site_ip "
                          "AND s.site_ip <> '' AND s.site_ip <> 'NA')) AND o.up_time IS NULL "
                          "WHERE s.sub_id = ? AND o.status <> 'CLOSED' ORDER BY o.down_time DESC, "
                          "o.fault_id DESC");
}

namespace {

// Driven by the outage's time window: the complaints in it are few against
// the subscribers of a busy site.
QString complaintsBehind(const QString& columns) {
    return QStringLiteral("SELECT %1 FROM olt_status o JOIN complain k ON k.[issue date] >= "
                          "o.down_time AND k.[issue date] <= COALESCE(o.up_time, ?) WHERE "
                          "o.fault_id = ? AND EXISTS (SELECT 1 FROM (%2) s WHERE s.sub_id = "
                          "k.[user id] AND (s.site = o.equipment OR (s.site_ip = o.IP AND "
                          "s.site_ip <> '' AND s.site_ip <> 'NA')))")
        .arg(columns, subscriberSitesSql());
}

} // namespace

QString complaintsBehindCountSql() {
    return complaintsBehind(QStringLiteral("COUNT(k.id)"));
}

QString complaintsBehindSql() {
    return complaintsBehind(QStringLiteral("k.*")) + QStringLiteral(" ORDER BY k.id");
}

QString complaintSitesSql() {
    return QStringLiteral("SELECT k.id, k.[issue date], s.site, s.site_ip FROM complain k JOIN (") +
           subscriberSitesSql() +
           QStringLiteral(") s ON s.sub_id = k.[user id] WHERE k.[issue date] >= ? AND "
                          "k.[issue date] <= ?");
}

namespace {

// Every backend compares these texts without regard to case.
bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isAddress(const QString& ip) {
    return !ip.isEmpty() && !same(ip, QStringLiteral("NA"));
}

} // namespace

bool hasDown(const OutageSpan& outage, const QString& site, const QString& siteIp) {
    return same(site, outage.equipment) || (isAddress(siteIp) && same(siteIp, outage.ip));
}

bool fallsWithin(const OutageSpan& outage, const QString& time, const QString& now) {
    return time >= outage.down && time <= (outage.up.isEmpty() ? now : outage.up);
}

std::optional<Outage> currentOutage(ScreenDb& db, const QString& subscriberId) {
    const RowCursor row = db.query(currentOutagesSql(), {text(subscriberId)});
    if (row.atEnd())
        return std::nullopt;
    return Outage{row.trimmed(0), row.trimmed(1), row.field(2)};
}

} // namespace db
