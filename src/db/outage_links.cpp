#include "db/outage_links.h"

namespace db {

QString subscriberSitesSql() {
    return QStringLiteral(
        "SELECT m.sub_id, m.site, a.ip AS site_ip FROM (SELECT c.ID AS sub_id, v.SITE AS site "
        "FROM cdata c JOIN OLT v ON v.ID = c.ID WHERE COALESCE(c.SERVICE, '') NOT IN ('AF', "
        "'BBOWIFI') UNION ALL SELECT c.ID, c.AP FROM cdata c WHERE c.SERVICE IN ('AF', "
        "'BBOWIFI') OR NOT EXISTS (SELECT 1 FROM OLT p WHERE p.ID = c.ID)) m LEFT JOIN af_site a "
        "ON a.site = m.site WHERE m.site <> '' AND m.site <> 'NA'");
}

// Two look-ups rather than one join on "name or address", so each seeks
// its own index of olt_status.
QString currentOutagesSql() {
    const QString sites = subscriberSitesSql();
    // An address that is empty or "NA" names no equipment.
    return QStringLiteral("SELECT o.fault_id, o.equipment, o.down_time FROM olt_status o WHERE "
                          "o.status <> 'CLOSED' AND o.up_time IS NULL AND (o.equipment IN "
                          "(SELECT s.site FROM (%1) s WHERE s.sub_id = ?) OR o.IP IN (SELECT "
                          "s.site_ip FROM (%1) s WHERE s.sub_id = ? AND s.site_ip <> '' AND "
                          "s.site_ip <> 'NA')) ORDER BY o.down_time DESC, o.fault_id DESC")
        .arg(sites);
}

std::optional<Outage> currentOutage(ScreenDb& db, const QString& subscriberId) {
    const RowCursor row = db.query(currentOutagesSql(), {text(subscriberId), text(subscriberId)});
    if (row.atEnd())
        return std::nullopt;
    return Outage{row.trimmed(0), row.trimmed(1), row.field(2)};
}

} // namespace db
