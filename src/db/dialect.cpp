/*
 * Builds the statement texts that differ between SQL Server, PostgreSQL and SQLite, and rewrites
 * statements between them: bracketed names for PostgreSQL, RETURNING inserts for SQL Server, and
 * SELECTs wrapped for counting. The builders' output is also the reference that isOtherDialectText
 * compares against and serverOnlyTexts lists, so changing a builder's text changes what those two
 * recognise.
 */
#include "db/dialect.h"

#include "db/schema_definition.h"

#include <QRegularExpression>
#include <optional>

namespace db {

// Flips inLiteral at each single quote, so brackets inside quoted text are copied unchanged; a
// doubled quote flips twice. Outside quotes, a '[' with a later ']' becomes the enclosed name
// lower-cased in double quotes: x=[Fault ID] and y='[A]' becomes x="fault id" and y='[A]'. A '['
// with no ']' after it is copied as is.
QString postgreSqlText(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    bool inLiteral = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        const qsizetype close = c == QLatin1Char('[') && !inLiteral ? sql.indexOf(u']', i) : -1;
        if (close < 0) {
            out += c;
            continue;
        }
        out += QLatin1Char('"') + sql.mid(i + 1, close - i - 1).toLower() + QLatin1Char('"');
        i = close;
    }
    return out;
}

// The first Identity column of the first schema table whose name matches; an unknown table or one
// without an identity gives an empty string.
QString identityColumn(const QString& table) {
    for (const schema::Table& t : schema::tables())
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            for (const schema::Column& column : t.columns)
                if (column.kind == schema::Kind::Identity)
                    return QString::fromLatin1(column.name);
    return {};
}

// One-argument setval marks the value as used, so the next nextval returns one past it; the
// coalesce covers a sequence never used. Example: highest 120 with 150 handed out sets 150, next
// row 151; highest 200 sets 200, next row 201.
QString postgreSqlIdentityPast(const QString& table, qint64 highest) {
    const QString t = table.toLower();
    const QString sequence = QStringLiteral("pg_get_serial_sequence('\"%1\"', '%2')")
                                 .arg(t, identityColumn(table).toLower());
    // Past the last number handed out too, so the identity never moves back.
    return QStringLiteral("SELECT setval(%1, greatest(%2, coalesce(pg_sequence_last_value(CAST(%1 "
                          "AS regclass)), 0)))")
        .arg(sequence)
        .arg(highest);
}

// Rows inserted with explicit numbers never touch the sequence, so the column's stored maximum is
// compared as well.
QString postgreSqlIdentityHighest(const QString& table) {
    const QString t = table.toLower();
    const QString column = identityColumn(table).toLower();
    return QStringLiteral("SELECT greatest(coalesce(pg_sequence_last_value(CAST(pg_get_serial_"
                          "sequence('\"%1\"', '%2') AS regclass)), 0), coalesce((SELECT "
                          "max(\"%2\") FROM \"%1\"), 0))")
        .arg(t, column);
}

// A row is selected if it went down yesterday, came up yesterday, or is open and went down on any
// day but today. Example: on the 5th, an open row down on the 3rd differs by 2 and is listed.
QString yesterdaysOutagesSql(Backend backend) {
    switch (backend) {
    case Backend::SqlServer:
        return QStringLiteral(
            "select * from olt_status where (DATEDIFF(day,down_time ,GETDATE()) = 1 or "
            "DATEDIFF(day,up_time ,GETDATE()) = 1) or (DATEDIFF(day,down_time ,GETDATE()) <> 0 "
            "AND status='open')");
    case Backend::PostgreSql:
        // Calendar days on the server's clock, as DATEDIFF(day, ...) counts them.
        return QStringLiteral("select * from olt_status where (current_date - down_time::date = 1 "
                              "or current_date - up_time::date = 1) or (current_date - "
                              "down_time::date <> 0 AND status='open')");
    case Backend::Sqlite:
        break;
    }
    // The same calendar-day differences on the local clock: julianday of the
    // dates alone, so a time of day never tips the count.
    return QStringLiteral("select * from olt_status where (julianday(date('now','localtime')) - "
                          "julianday(date(down_time)) = 1 or julianday(date('now','localtime')) - "
                          "julianday(date(up_time)) = 1) or (julianday(date('now','localtime')) - "
                          "julianday(date(down_time)) <> 0 AND status='open')");
}

QString complaintsPerDaySql(Backend backend) {
    const QString dayOf = backend == Backend::Sqlite ? QStringLiteral("date(%1)")
                                                     : QStringLiteral("CAST(%1 AS date)");
    // Each complaint yields one row per date in its range: logged 1 for its issue date, closed 1
    // for its close date. Union all keeps both, so a complaint issued and closed on the same day
    // adds 1 to both sums of that day.
    return QStringLiteral("select on_day, sum(logged), sum(closed) from (select %1 as on_day, 1 as "
                          "logged, 0 as closed from complain where [issue date] between ? AND ? "
                          "union all select %2, 0, 1 from complain where [close date] between ? "
                          "AND ?) as days group by on_day order by on_day")
        .arg(dayOf.arg(QStringLiteral("[issue date]")), dayOf.arg(QStringLiteral("[close date]")));
}

QString claimSql(Backend backend) {
    switch (backend) {
    case Backend::PostgreSql:
        return QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS integer), hashtext(?))");
    case Backend::SqlServer:
        // sp_getapplock returns a negative code when the lock is not granted; RAISERROR at
        // severity 16 turns that code into an error.
        return QStringLiteral(
            "DECLARE @claimed int; EXEC @claimed = sp_getapplock @Resource = ?, "
            "@LockMode = 'Exclusive', @LockOwner = 'Transaction'; IF @claimed < 0 "
            "RAISERROR('THE CHECK COULD NOT TAKE ITS LOCK', 16, 1)");
    case Backend::Sqlite:
        break;
    }
    return {};
}

// '!' is the pattern's escape, so a '%', '_' or '!' in the name only matches literally when
// prefixed with '!'. Ids beginning with a blank are returned as well.
QString duplicateCandidatesSql(Backend backend) {
    switch (backend) {
    case Backend::SqlServer:
        return QStringLiteral("SELECT ID FROM CDATA WITH (UPDLOCK, HOLDLOCK) WHERE ID LIKE ? "
                              "ESCAPE '!' OR ID LIKE ' %'");
    case Backend::PostgreSql:
        // citext's LIKE cannot use an index; the lowered text's can
        // (ix_cdata_id_prefix), and lowering both sides ignores case as citext does.
        return QStringLiteral("SELECT ID FROM CDATA WHERE lower(CAST(ID AS text)) LIKE lower(?) "
                              "ESCAPE '!' OR lower(CAST(ID AS text)) LIKE ' %' FOR UPDATE");
    case Backend::Sqlite:
        break;
    }
    return QStringLiteral("SELECT ID FROM CDATA WHERE ID LIKE ? ESCAPE '!' OR ID LIKE ' %'");
}

QString openComplaintsSql(Backend backend) {
    if (backend == Backend::SqlServer)
        return QStringLiteral("select id from complain WITH (UPDLOCK, HOLDLOCK) WHERE [user id]=? "
                              "and status<>'CLOSED'");
    return QStringLiteral("select id from complain WHERE [user id]=? and status<>'CLOSED'");
}

// OUTPUT must precede VALUES, so it goes before the last " VALUES", matched in any case. Example:
// INSERT INTO t(a) VALUES(?) with key id becomes INSERT INTO t(a) OUTPUT INSERTED.id VALUES(?).
QString insertReturningKey(Backend backend, const QString& insert, const QString& key) {
    if (backend != Backend::SqlServer)
        return insert + QStringLiteral(" RETURNING ") + key;
    const qsizetype values = insert.lastIndexOf(QLatin1String(" VALUES"), -1, Qt::CaseInsensitive);
    return insert.left(values) + QStringLiteral(" OUTPUT INSERTED.") + key + insert.mid(values);
}

namespace {

// The SQL Server form of an insert that reads back its key with RETURNING;
// nothing for any other text.
std::optional<QString> sqlServerKeyedInsert(const QString& sql) {
    // The whole trimmed text must be a parenthesised VALUES insert followed by RETURNING and one
    // plain or bracketed key; group 1 and group 2 are rebuilt in OUTPUT form.
    static const QRegularExpression returning(
        QStringLiteral("^(INSERT .* VALUES\\s*\\(.*\\)) RETURNING (\\[[^\\]]+\\]|\\w+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = returning.match(sql.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return insertReturningKey(Backend::SqlServer, match.captured(1), match.captured(2));
}

// Where the ORDER BY that ends the statement begins (outside quotes, names
// and parentheses), or -1.
qsizetype trailingOrderBy(const QString& sql) {
    static const QRegularExpression orderBy(QStringLiteral("order\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Quoted and bracketed text is skipped to its closing character, and parentheses raise depth,
    // so only an outermost ORDER BY counts. Each later match overwrites found: in select * from
    // (select a from t order by a) x order by b, the second is kept.
    qsizetype found = -1;
    QChar closing;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            closing = c;
        else if (c == QLatin1Char('['))
            closing = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) &&
                 (i == 0 || !isWordChar(sql.at(i - 1))) &&
                 orderBy.match(sql, i, QRegularExpression::NormalMatch,
                               QRegularExpression::AnchorAtOffsetMatchOption)
                     .hasMatch())
            found = i;
    }
    return found;
}

// isOtherDialectText strips exactly these to reach the counted statement.
const QString countHead = QStringLiteral("SELECT COUNT(*) FROM (");
const QString countTail = QStringLiteral(") t");

} // namespace

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Example: select a from t order by a becomes SELECT COUNT(*) FROM (select a from t) t.
QString countSql(const QString& sql) {
    const qsizetype orderBy = trailingOrderBy(sql);
    const QString answer = (orderBy < 0 ? sql : sql.left(orderBy)).trimmed();
    return countHead + answer + countTail;
}

// Matched by substring, so "Microsoft SQL Server" matches; PostgreSQL and other names get an empty
// text.
QString rowsChangedSql(const QString& dbmsName) {
    if (dbmsName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return QStringLiteral("SELECT @@ROWCOUNT");
    if (dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return QStringLiteral("SELECT changes()");
    return {};
}

bool isOtherDialectText(const QString& sql) {
    // Texts a caller may extend are matched by prefix, the others by equality with the builders'
    // own output.
    if (sqlServerKeyedInsert(sql))
        return true;
    // A grid's count holds the statement it counts.
    if (sql.startsWith(countHead) && sql.endsWith(countTail))
        return isOtherDialectText(sql.sliced(countHead.size(),
                                             sql.size() - countHead.size() - countTail.size()));
    // A caller may add clauses (an order) after a dialect text.
    for (const Backend backend : {Backend::Sqlite, Backend::PostgreSql})
        if (sql.startsWith(yesterdaysOutagesSql(backend)) || sql == openComplaintsSql(backend) ||
            sql.startsWith(duplicateCandidatesSql(backend)))
            return true;
    // PostgreSQL runs the server's text itself.
    if (sql == complaintsPerDaySql(Backend::Sqlite))
        return true;
    return sql == rowsChangedSql(QStringLiteral("SQLite"));
}

// Each builder's SQL Server form, plus the count of yesterday's outages as a grid runs it.
QStringList serverOnlyTexts() {
    return {yesterdaysOutagesSql(Backend::SqlServer),
            countSql(yesterdaysOutagesSql(Backend::SqlServer)),
            duplicateCandidatesSql(Backend::SqlServer),
            openComplaintsSql(Backend::SqlServer),
            claimSql(Backend::SqlServer),
            complaintsPerDaySql(Backend::SqlServer),
            rowsChangedSql(QStringLiteral("Microsoft SQL Server"))};
}

QString sqlServerCounterpart(const QString& sql) {
    // Only a keyed insert has a counterpart; any other text gives an empty string.
    return sqlServerKeyedInsert(sql).value_or(QString());
}

} // namespace db
