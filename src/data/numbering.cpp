#include "numbering.h"

#include "connection.h"
#include "errors.h"
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace mx {

namespace {

// Key of the advisory lock that serialises receipt numbers on PostgreSQL (any fixed number
// that no other part of the program uses).
constexpr qint64 kReceiptLockKey = 0x6d78'6765'746cLL;

// A counter text as a number: the leading digits after blanks, 0 when there are none.
qint64 counterValue(const QVariant &v) {
    const QString s = v.toString().trimmed();
    int digits = 0;
    while (digits < s.size() && digits < 18 && s[digits] >= QLatin1Char('0') && s[digits] <= QLatin1Char('9'))
        ++digits;
    return digits == 0 ? 0 : s.left(digits).toLongLong();
}

// Reads the counter row, locking it until the transaction ends; false when there is none.
bool readLocked(Connection &c, const QString &tableName, qint64 &value) {
    const QString sql = c.isPostgres()
                            ? QStringLiteral("select intno from nextno where tablename = :t for update")
                            : QStringLiteral("select intno from nextno where tablename = :t");
    QSqlQuery q = c.exec(sql, {{QStringLiteral("t"), tableName}});
    if (!q.next())
        return false;
    value = counterValue(q.value(0));
    return true;
}

void store(Connection &c, const QString &tableName, const QString &text) {
    c.exec(QStringLiteral("update nextno set intno = :v where tablename = :t"),
           {{QStringLiteral("v"), text}, {QStringLiteral("t"), tableName}});
}

} // namespace

QString counterText(qint64 value) {
    return QStringLiteral("%1").arg(value, 10, 10, QLatin1Char('0'));
}

int counterYearMonth(const QDate &date) {
    return (date.year() % 100) * 100 + date.month();
}

qint64 drawCounter(Connection &c, const QString &tableName, const QDate &today, CounterRule rule,
                   const QString &headerTable, const NumberOf &numberOf) {
    const bool skipTaken = !headerTable.isEmpty() && numberOf;
    if (skipTaken && !isPlainIdentifier(headerTable))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    const qint64 monthStart = qint64(counterYearMonth(today)) * 1000000 + 1;
    // the check of numbers in use is prepared before the counter's row is taken, so that the row is
    // held for the statements alone
    QSqlQuery taken(c.db());
    const QString sql = skipTaken ? QStringLiteral("select 1 from %1 where intno = :k").arg(headerTable) : QString();
    if (skipTaken) {
        taken.setForwardOnly(true);
        if (!taken.prepare(sql))
            c.raise(taken.lastError(), sql, QStringLiteral("单据计数器 %1 无法读取").arg(tableName));
    }
    qint64 handedOut = 0;
    c.runTransaction([&] {
        qint64 n = 0;
        if (!readLocked(c, tableName, n)) {
            // a missing counter starts at this month; two PCs creating it at once both end up
            // reading the one row that won
            c.exec(QStringLiteral(
                       "insert into nextno (tablename, intno) values (:t, :v) on conflict do nothing"),
                   {{QStringLiteral("t"), tableName}, {QStringLiteral("v"), counterText(monthStart)}});
            if (!readLocked(c, tableName, n))
                throw DatabaseError(QStringLiteral("单据计数器 %1 无法建立").arg(tableName));
        }
        // only year and month are compared: a counter ahead of today runs on unchanged
        if (rule == CounterRule::MonthlyRestart && n / 1000000 < monthStart / 1000000)
            n = monthStart;
        if (skipTaken) {
            // one statement, prepared once, for however many numbers are in use
            for (;;) {
                taken.bindValue(QStringLiteral(":k"), numberOf(n));
                if (!taken.exec())
                    c.raise(taken.lastError(), sql);
                const bool used = taken.next();
                taken.finish();
                if (!used)
                    break;
                ++n;
            }
        }
        store(c, tableName,
              rule == CounterRule::MonthlyRestart ? counterText(n + 1) : QString::number(n + 1));
        handedOut = n;
    });
    return handedOut;
}

bool giveBackCounter(Connection &c, const QString &tableName, const QString &number, const NumberOf &numberOf,
                     CounterRule rule) {
    bool given = false;
    c.runTransaction([&] {
        given = false;
        qint64 n = 0;
        if (!readLocked(c, tableName, n) || n <= 0 || !numberOf || numberOf(n - 1) != number)
            return;
        store(c, tableName,
              rule == CounterRule::MonthlyRestart ? counterText(n - 1) : QString::number(n - 1));
        given = true;
    });
    return given;
}

QString keyCounterName(const QString &table) {
    // nextno.tablename holds 12 letters; line tables differ within them
    return table.left(12);
}

bool hasKeySequence(const QString &table) {
    const TableDef *t = findTable(table);
    if (!t || !t->primaryKey || qstricmp(t->primaryKey, "intno") != 0)
        return false;
    const ColumnDef *key = findColumn(table, QStringLiteral("intno"));
    return key && key->width >= 6;
}

QString drawKey(Connection &c, const QString &table) {
    const ColumnDef *key = findColumn(table, QStringLiteral("intno"));
    const int width = key && key->width > 0 ? key->width : 10;
    return QStringLiteral("%1").arg(drawKeys(c, table), width, 10, QLatin1Char('0'));
}

QString keySequenceName(const QString &table) { return table.toLower() + QStringLiteral("_intno_seq"); }

void createKeySequences(Connection &c) {
    if (!c.isPostgres())
        return;
    for (const TableDef &t : schemaTables()) {
        const QString table = QString::fromLatin1(t.name).toLower();
        if (!hasKeySequence(table) || !c.tableExists(table))
            continue;
        const QString seq = keySequenceName(table);
        // a sequence made by an earlier step runs on as it stands: set back, it could hand out a
        // key another PC drew and has not yet stored
        if (!c.scalar(QStringLiteral("select to_regclass(:s)"), {{QStringLiteral("s"), seq}}).isNull())
            continue;
        // owned by the key column, so that the server's backup of the table carries it along
        c.exec(QStringLiteral("create sequence if not exists %1 owned by %2.intno").arg(seq, table));
        // past every key in use and past the counter the keys were drawn from until now
        const QVariant highest = c.scalar(
            QStringLiteral("select intno from %1 where intno is not null and intno <> '' order by intno desc limit 1")
                .arg(table));
        const qint64 counter =
            counterValue(c.scalar(QStringLiteral("select intno from nextno where tablename = :t"),
                                  {{QStringLiteral("t"), keyCounterName(table)}}));
        const qint64 start = std::max({highest.isValid() ? counterValue(highest) + 1 : 1, counter, qint64(1)});
        c.exec(QStringLiteral("select setval('%1', %2, false)").arg(seq).arg(start));
    }
}

namespace {

// On the server the keys come from the table's sequence: no row is locked, so PCs adding lines at
// once never wait for each other. The sequence only moves forward; keys written by other means
// (a restore, an older version's counter) are passed over by drawing the sequence past them.
qint64 drawKeysFromSequence(Connection &c, const QString &table, int count) {
    const QString seq = keySequenceName(table);
    // the table, the sequence and the counter's name are the program's own words, the count a
    // number: one plain statement, one round trip
    const QString sql =
        QStringLiteral("select nextval('%1'), (select intno from %2 where intno is not null and intno <> '' "
                       "order by intno desc limit 1), (select intno from nextno where tablename = '%3') "
                       "from generate_series(1, %4)")
            .arg(seq, table, keyCounterName(table))
            .arg(count);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<qint64> got;
        qint64 floor = 1;
        {
            QSqlQuery q = c.exec(sql);
            while (q.next()) {
                got.push_back(q.value(0).toLongLong());
                const qint64 above = q.value(1).isNull() ? 1 : counterValue(q.value(1)) + 1;
                floor = std::max({floor, above, counterValue(q.value(2))});
            }
        }
        if (got.empty())
            break;
        std::sort(got.begin(), got.end());
        if (got.front() < floor) {
            // draw the sequence on past the keys in use; the next draw starts at floor
            const qint64 behind = floor - 1 - got.back();
            if (behind > 0)
                c.exec(QStringLiteral("select max(nextval('%1')) from generate_series(1, %2)").arg(seq).arg(behind));
            continue;
        }
        // another PC drew in between: the keys are not consecutive, so these go unused
        if (got.back() - got.front() == qint64(got.size()) - 1)
            return got.front();
    }
    throw DatabaseError(QStringLiteral("单据计数器 %1 无法建立").arg(table));
}

} // namespace

qint64 drawKeys(Connection &c, const QString &table, int count) {
    if (!isPlainIdentifier(table))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    if (c.isPostgres() && hasKeySequence(table))
        return drawKeysFromSequence(c, table, std::max(count, 1));
    const QString name = keyCounterName(table);
    qint64 first = 0;
    c.runTransaction([&] {
        qint64 n = 0;
        if (!readLocked(c, name, n)) {
            c.exec(QStringLiteral(
                       "insert into nextno (tablename, intno) values (:t, :v) on conflict do nothing"),
                   {{QStringLiteral("t"), name}, {QStringLiteral("v"), QStringLiteral("1")}});
            if (!readLocked(c, name, n))
                throw DatabaseError(QStringLiteral("单据计数器 %1 无法建立").arg(name));
        }
        // the highest key, through the key's index: rows added by other means count too
        const QVariant highest = c.scalar(
            QStringLiteral(
                "select intno from %1 where intno is not null and intno <> '' order by intno desc limit 1")
                .arg(table));
        const qint64 above = highest.isValid() ? counterValue(highest) + 1 : 1;
        first = std::max({n, above, qint64(1)});
        store(c, name, QString::number(first + std::max(count, 1)));
    });
    return first;
}

void giveBackCounter(Connection &c, const QString &tableName) {
    c.runTransaction([&] {
        qint64 n = 0;
        if (readLocked(c, tableName, n) && n > 0)
            store(c, tableName, QString::number(n - 1));
    });
}

QString drawReceiptNumber(Connection &c) {
    QString number;
    c.runTransaction([&] {
        // SQLite's transaction holds the write lock already; PostgreSQL needs a lock of its own,
        // since there is no counter row to lock
        if (c.isPostgres())
            c.exec(QStringLiteral("select pg_advisory_xact_lock(:k)"),
                   {{QStringLiteral("k"), kReceiptLockKey}});
        const QVariant highest = c.scalar(
            QStringLiteral("select intno from getlist where intno is not null order by intno desc limit 1"));
        number = counterText(highest.isValid() ? counterValue(highest) + 1 : 1);
    });
    return number;
}

} // namespace mx
