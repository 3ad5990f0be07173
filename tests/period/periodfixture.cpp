/*
 * Builds and inspects the shared data for the period and backup tests. insertRow turns a
 * column-to-value map into one parameterised insert. fillPeriodFixture uses it inside a single
 * transaction to seed an operator, three products, the three balance tables, freight, employee,
 * one row per document table, two relation rows and the counter. snapshot renders every row of the
 * tables that period work touches as ordered text, so a test can compare before and after.
 * whyNotRestorable picks the SQLite or the server check for a backup copy, and Script::prompts
 * hands out operator callbacks that log each prompt and reply with fixed answers.
 */
#include "periodfixture.h"

#include "admin/backup.h"
#include "data/password.h"
#include "data/pgtools.h"
#include "data/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace mx::test {

// Only the values are bound; the table and column names are pasted into the statement text.
// Placeholders are numbered in the map's iteration order, and QVariantMap keeps that order sorted
// by key. So a map {name, intno} yields columns intno,name with :v0,:v1 bound in that same order.
void insertRow(Connection &c, const QString &table, const QVariantMap &values) {
    QStringList cols, ph;
    QVariantMap params;
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        cols << it.key();
        ph << QStringLiteral(":v%1").arg(i);
        // The parameter key is stored without the leading colon that the placeholder text carries.
        params.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(QLatin1Char(',')), ph.join(QLatin1Char(','))),
           params);
}

void fillPeriodFixture(Connection &c) {
    // Every insert and the counter update run in this one transaction, which is committed only at
    // the final step.
    Transaction t(c);
    insertRow(c, QStringLiteral("opcrl"),
              {{QStringLiteral("bh"), QStringLiteral("001")},
               {QStringLiteral("xm"), QStringLiteral("录入员")},
               {QStringLiteral("pw"), hashPassword(QStringLiteral("abc"))}});
    // Each entry becomes one product row: marked goes to szbj, and the doubles map one-to-one, in
    // order, onto the numeric columns listed below.
    struct Sample {
        const char *intno, *pvintno, *sphh;
        bool marked;
        double sl, rest, ss, restss, factsl, factss, inM, outM, inY, outY, djj;
    };
    // The first two samples share pvintno 000001, the intno also given to each balance row and to
    // the relation rows. The third has an empty pvintno.
    const Sample samples[] = {
        {"0000000001", "000001", "B", true, 10, 3, 5, 2, 7, 4, 1, 2, 3, 4, 2.5},
        {"0000000002", "000001", "A", false, 20, 8, 6, 1, 15, 9, 5, 6, 7, 8, 1},
        {"0000000003", "", "C", true, 1, 0, 1, 0, 2, 3, 0, 0, 0, 0, 100},
    };
    for (const Sample &s : samples)
        insertRow(c, QStringLiteral("product"),
                  {{QStringLiteral("intno"), QString::fromLatin1(s.intno)},
                   {QStringLiteral("pvintno"), QString::fromLatin1(s.pvintno)},
                   {QStringLiteral("sphh"), QString::fromLatin1(s.sphh)},
                   {QStringLiteral("spmc"), QStringLiteral("样品")},
                   {QStringLiteral("szbj"), s.marked},
                   {QStringLiteral("sl"), s.sl},
                   {QStringLiteral("rest"), s.rest},
                   {QStringLiteral("ss"), s.ss},
                   {QStringLiteral("restss"), s.restss},
                   {QStringLiteral("factsl"), s.factsl},
                   {QStringLiteral("factss"), s.factss},
                   {QStringLiteral("sl_in_m"), s.inM},
                   {QStringLiteral("sl_out_m"), s.outM},
                   {QStringLiteral("sl_in_y"), s.inY},
                   {QStringLiteral("sl_out_y"), s.outY},
                   {QStringLiteral("dj_j"), s.djj}});
    // the three balance tables, told apart by an offset
    const std::pair<const char *, double> parties[] = {{"customer", 0}, {"provider", 1000}, {"bank", 2000}};
    // Each table gets the same intno and name. Every numeric column is its base value plus the
    // table's offset, so provider balance is 1100 and bank rest is 2040.
    for (const auto &[table, off] : parties)
        insertRow(c, QString::fromLatin1(table),
                  {{QStringLiteral("intno"), QStringLiteral("000001")},
                   {QStringLiteral("name"), QStringLiteral("甲")},
                   {QStringLiteral("balance"), 100 + off},
                   {QStringLiteral("rest"), 40 + off},
                   {QStringLiteral("amount"), 10 + off},
                   {QStringLiteral("pay"), 11 + off},
                   {QStringLiteral("deduck"), 12 + off},
                   {QStringLiteral("amount_y"), 20 + off},
                   {QStringLiteral("pay_y"), 21 + off},
                   {QStringLiteral("deduck_y"), 22 + off},
                   {QStringLiteral("rest0"), 5 + off}});
    insertRow(c, QStringLiteral("freight"),
              {{QStringLiteral("intno"), QStringLiteral("0000000001")},
               {QStringLiteral("balance"), 50.0},
               {QStringLiteral("rest"), 1.0},
               {QStringLiteral("amount"), 2.0},
               {QStringLiteral("pay"), 3.0},
               {QStringLiteral("amount_y"), 4.0}});
    insertRow(c, QStringLiteral("employee"), {{QStringLiteral("intno"), QStringLiteral("0000000001")}});
    // Each table that documentTables() lists gets one row keyed 0912000001. spmc is filled only
    // where findColumn finds that column, so tables without it still accept the insert.
    for (const QString &t : documentTables()) {
        QVariantMap row{{QStringLiteral("intno"), QStringLiteral("0912000001")}};
        if (findColumn(t, QStringLiteral("spmc")))
            row.insert(QStringLiteral("spmc"), QStringLiteral("样品"));
        insertRow(c, t, row);
    }
    insertRow(c, QStringLiteral("relationjs"),
              {{QStringLiteral("pvintno"), QStringLiteral("000001")}, {QStringLiteral("title"), QStringLiteral("来访")}});
    insertRow(c, QStringLiteral("relationda"),
              {{QStringLiteral("pvintno"), QStringLiteral("000001")}, {QStringLiteral("name"), QStringLiteral("a.doc")}});
    // Sets intno in every nextno row to kOldCounter.
    c.exec(QStringLiteral("update nextno set intno=:p1"), {{QStringLiteral("p1"), kOldCounter}});
    t.commit();
}

// SQLite settings defer to checkRestorableDatabase. For the server engine pgCheckBackup is used,
// and a failure returns its detail followed by a space. Success yields QString() on either path.
QString whyNotRestorable(const DbSettings &settings, const QString &path) {
    if (!settings.isPostgres())
        return checkRestorableDatabase(path);
    const PgToolResult r = pgCheckBackup(path);
    return r.ok ? QString() : r.detail + QStringLiteral(" ");
}

QStringList snapshot(Connection &c, const QStringList &skipTables) {
    QStringList tables = documentTables();
    // documentTables() plus these fixed tables. Names in skipTables are dropped before any query
    // is run for them.
    tables << QStringLiteral("relationjs") << QStringLiteral("relationda") << QStringLiteral("product")
           << QStringLiteral("customer") << QStringLiteral("provider") << QStringLiteral("bank")
           << QStringLiteral("freight") << QStringLiteral("nextno") << QStringLiteral("totallist")
           << QStringLiteral("employee") << QStringLiteral("cproduct");
    QStringList out;
    for (const QString &t : tables) {
        if (skipTables.contains(t))
            continue;
        // Rows are ordered by primaryKeyOf(t), so two snapshots of the same data compare equal
        // whatever the storage order.
        QSqlQuery q = c.exec(QStringLiteral("select * from %1 order by %2").arg(t, primaryKeyOf(t)));
        while (q.next()) {
            QStringList vals;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                vals << r.fieldName(i).toLower() + QLatin1Char('=') + (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << t + QStringLiteral(": ") + vals.join(QLatin1Char(','));
        }
    }
    return out;
}

// Every callback captures this, so the Script must outlive the returned OperatorPrompts. password
// returns typed and confirm returns answer, whatever the prompt text.
OperatorPrompts Script::prompts() {
    OperatorPrompts p;
    p.password = [this](const QString &prompt) {
        log << QStringLiteral("password:") + prompt;
        return typed;
    };
    p.confirm = [this](const QString &q) {
        log << QStringLiteral("confirm:") + q;
        return answer;
    };
    p.inform = [this](const QString &s) { log << QStringLiteral("inform:") + s; };
    p.warn = [this](const QString &s) { log << QStringLiteral("warn:") + s; };
    // Only the first line of an error message is logged, so extra detail lines never reach log.
    p.error = [this](const QString &s) { log << QStringLiteral("error:") + s.section(QLatin1Char('\n'), 0, 0); };
    return p;
}

} // namespace mx::test
