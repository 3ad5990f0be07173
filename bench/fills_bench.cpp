// The report fills on a large database: one year's cash/bank journal of one account, customer
// ledger and statement of the busiest customer, and the sales summary with its grouping, on the
// generator's full scale (200,000 domestic and money documents, a million lines over 24 months).
// Each figure is the median of the runs, printed beside the bare SQL of the same work (reading the
// same rows and sums without the work tables), measured in the same run, and their ratio.
//
// usage: fills_bench [--small] [--repeat N] [folder]
// Without a folder a temporary program folder is used and removed; with one, its database is
// generated once and kept. The engine is SQLite unless the folder's works/connection.ini names
// PostgreSQL. The fills stand on the schema's own lookup indexes; the output says if any is lacking.

#include "benchcommon.h"
#include "generator.h"
#include "schemaindexes.h"

#include "accounts/journal.h"
#include "accounts/ledgers.h"
#include "accounts/statements.h"
#include "accounts/summaries.h"
#include "data/dm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace mx;

namespace {

using mx::bench::timedMs;

using mx::bench::median;

// The lookups of the fills: party and account codes with the date, and the date alone for the
// summaries.
QStringList checkIndexes(Connection &c) {
    return bench::checkSchemaIndexes(
        c, {{"outdetail", "customerid,billdate"},   {"outbackdetail", "customerid,billdate"},
            {"getdetail", "customerid,billdate"},   {"indetail", "customerid,billdate"},
            {"inbackdetail", "customerid,billdate"}, {"putdetail", "customerid,billdate"},
            {"trandetail", "customerid,billdate"},  {"outlist", "customerid,billdate"},
            {"outbacklist", "customerid,billdate"}, {"getlist", "customerid,billdate"},
            {"inlist", "customerid,billdate"},      {"inbacklist", "customerid,billdate"},
            {"putlist", "customerid,billdate"},     {"outdetail", "bankid,billdate"},
            {"outbackdetail", "bankid,billdate"},   {"indetail", "bankid,billdate"},
            {"inbackdetail", "bankid,billdate"},    {"getdetail", "sphh,billdate"},
            {"putdetail", "sphh,billdate"},         {"trandetail", "sphh,billdate"},
            {"outdetail", "billdate"},              {"outbackdetail", "billdate"}});
}

// Reads every row of a query to the end, as a grid or a print would.
qint64 drain(Connection &c, const QString &sql, const QVariantMap &params) {
    QSqlQuery q = c.exec(sql, params);
    qint64 n = 0;
    while (q.next()) {
        const int cols = q.record().count();
        for (int i = 0; i < cols; ++i)
            q.value(i);
        ++n;
    }
    return n;
}

const char *kPosted = "pass = :ptrue and (cancel is null or cancel = :pfalse)";

// A fill is timed as its refresh alone and with the reading of the rows it shows (as the print
// does); the bare SQL reads the same rows and sums from the document tables.
struct Figure {
    const char *name;
    std::function<ReportView()> refresh;
    std::function<void()> bare;
    std::vector<double> refreshMs, fillMs, bareMs; // filled by the runs
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    mx::keepFreedMemory(); // as the program does at start
    const bench::RunArgs args = bench::parseRunArgs(argc, argv, 5);
    const bool small = args.small;
    const int repeat = args.repeat;
    QString folder = args.folder;
    QTemporaryDir tmp;
    bench::useProgramFolder(folder, tmp);

    try {
        const DbSettings settings = loadDbSettings(folder);
        Tfrdm dm;
        dm.connectDatabase(settings);
        Connection &c = dm.ADOCon;

        if (c.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            bench::Scale scale = small ? bench::Scale::small() : bench::Scale();
            scale.lastDay = QDate(2010, 12, 20);
            bench::generate(c, scale).print(stdout);
        }
        std::printf("engine %s\n", qPrintable(settings.engine));
        checkIndexes(c);

        const ReportPeriod year{QDate(2010, 1, 1), QDate(2010, 12, 31)};
        const QString account = QStringLiteral("101");
        QVariantMap base{{"ptrue", true}, {"pfalse", false}, {"from", year.from}, {"to", year.to}};
        // the customer with the most sales lines in the year
        const QString customer =
            c.scalar(QStringLiteral(
                         "select customerid from outdetail where billdate >= :from and billdate <= :to "
                         "group by customerid order by count(*) desc"),
                     base)
                .toString();
        QVariantMap acct = base, cust = base;
        acct.insert("p1", account);
        cust.insert("p1", customer);
        const QString posted = QString::fromLatin1(kPosted);
        const QString inYear = QStringLiteral(" and billdate >= :from and billdate <= :to");
        const QString beforeYear = QStringLiteral(" and billdate < :from");

        // the bare SQL: the rows and sums each fill reads, without writing work tables
        // a union of sources, each a table, the columns a fill copies, its condition and what a
        // row moves the balance by; %1 the posted condition, %2 the date condition
        struct Source {
            const char *table, *columns, *where, *effect;
        };
        auto rowsOf = [&](const std::vector<Source> &sources, const QString &dates) {
            QStringList parts;
            for (const Source &s : sources)
                parts << QStringLiteral("select %1, %2 as mxeffect from %3 where %4 and %5%6")
                             .arg(QLatin1String(s.columns), QLatin1String(s.effect), QLatin1String(s.table),
                                  posted, QLatin1String(s.where), dates);
            return parts.join(QStringLiteral(" union all "));
        };
        auto bare = [&](const std::vector<Source> &sources, const QString &order) {
            return rowsOf(sources, inYear) + QStringLiteral(" order by ") + order;
        };
        auto before = [&](const std::vector<Source> &sources) {
            return QStringLiteral("select sum(mxeffect) from (%1) x").arg(rowsOf(sources, beforeYear));
        };
        const char *goodsCols =
            "sphh, spmc, ss, js, sl_s, sl_j, sl, dj_n, amount, deduck, pay, rest, billdate, "
            "billtype, billname, djh, customername, bankid";
        const char *moneyCols =
            "sphh, spmc, ss, js, sl_s, sl_j, sl, dj_n, amount, deduck, pay, rest, billdate, "
            "billtype, billname, djh, customername, sphh";
        const std::vector<Source> journal = {
            {"outdetail", goodsCols, "pay <> 0 and bankid = :p1", "pay"},
            {"outbackdetail", goodsCols, "pay <> 0 and bankid = :p1", "pay"},
            {"indetail", goodsCols, "pay <> 0 and bankid = :p1", "0 - pay"},
            {"getdetail", moneyCols, "spmc <> '上期结转' and sphh = :p1", "amount"},
            {"putdetail", moneyCols, "spmc <> '上期结转' and sphh = :p1", "0 - amount"},
            {"trandetail", moneyCols, "spmc <> '上期结转' and sphh = :p1", "0 - amount"},
            {"trandetail", goodsCols, "pay <> 0 and customerid = :p1", "pay - deduck"},
        };
        const char *ledgerCols =
            "sphh, spmc, remark, ss, sl_s, sl, dj_n, dj_r, dj_t, rebate, taxrate, amount, "
            "deduck, pay, rest, billdate, billtype, billname, djh, customerid, customername";
        const std::vector<Source> ledger = {
            {"outdetail", ledgerCols, "customerid = :p1", "amount + deduck - pay"},
            {"outbackdetail", ledgerCols, "customerid = :p1", "0 - amount - deduck - pay"},
            {"getdetail", ledgerCols, "customerid = :p1", "0 - amount - deduck"},
        };
        const char *statementCols =
            "summary, hjss, hjjs, hjsl, amount, deduck, pay, rest, balance, billdate, "
            "billtype, billname, djh, customerid, customername";
        const std::vector<Source> statement = {
            {"outlist", statementCols, "customerid = :p1", "amount + deduck - pay"},
            {"outbacklist", statementCols, "customerid = :p1", "0 - amount - deduck - pay"},
            {"getlist", statementCols, "customerid = :p1", "0 - amount - deduck"},
        };
        const QString summaryWhere =
            QStringLiteral("spmc <> '上期结转' and %1 and billdate >= :from and billdate <= :to").arg(posted);

        std::vector<Figure> figures;
        figures.push_back({"cash/bank journal",
                           [&] { return refreshJournal(c, year, account).rows; },
                           [&] {
                               drain(c, before(journal), acct);
                               drain(c, bare(journal, QStringLiteral("billdate, billtype, sphh")), acct);
                           }});
        figures.push_back({"customer ledger",
                           [&] {
                               return refreshLedger(c, PartySide::Customer, year, {customer, {}}).rows;
                           },
                           [&] {
                               drain(c, before(ledger), cust);
                               drain(c, bare(ledger, QStringLiteral("billdate, billtype, sphh")), cust);
                           }});
        figures.push_back({"customer statement",
                           [&] {
                               return refreshStatement(c, PartySide::Customer, year, {customer, {}}).rows;
                           },
                           [&] {
                               drain(c, before(statement), cust);
                               drain(c, bare(statement, QStringLiteral("billdate, billtype")), cust);
                           }});
        figures.push_back(
            {"sales summary (sums)",
             // the grid shows the lines from the line table itself, not from a work table
             [&] {
                 refreshSummary(c, DocKind::Sales, year, {});
                 return ReportView{};
             },
             [&] {
                 drain(c,
                       QStringLiteral("select sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay), "
                                      "sum(sl * (dj_n - coalesce(dj_w, 0))) from outdetail where %1")
                           .arg(summaryWhere),
                       base);
             }});
        figures.push_back(
            {"sales summary grouped by sample",
             [&] { return groupSummary(c, DocKind::Sales, year, {}).lines; },
             [&] {
                 drain(c,
                       QStringLiteral("select sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay), "
                                      "sum(sl * (dj_n - coalesce(dj_w, 0))) from outdetail where %1")
                           .arg(summaryWhere),
                       base);
                 drain(c,
                       QStringLiteral("select spintno, sphh, spmc, sum(ss), sum(sl), sum(amount), "
                                      "sum(deduck), sum(pay) from outdetail where %1 group by spintno, "
                                      "sphh, spmc")
                           .arg(summaryWhere),
                       base);
             }});

        // one warm-up of each, then the runs, the fill and its bare SQL side by side
        auto fill = [&](Figure &f, bool timed) {
            ReportView v;
            const double refresh = timedMs([&] { v = f.refresh(); });
            const double read = timedMs([&] {
                if (!v.sql.isEmpty())
                    drain(c, v.sql, v.params);
            });
            if (timed) {
                f.refreshMs.push_back(refresh);
                f.fillMs.push_back(refresh + read);
            }
        };
        for (Figure &f : figures) {
            fill(f, false);
            f.bare();
        }
        for (int run = 0; run < repeat; ++run) {
            for (Figure &f : figures) {
                fill(f, true);
                f.bareMs.push_back(timedMs(f.bare));
            }
        }

        const qint64 nJournal = readRows(c, refreshJournal(c, year, account).rows).size();
        const qint64 nLedger =
            readRows(c, refreshLedger(c, PartySide::Customer, year, {customer, {}}).rows).size();
        const qint64 nStatement =
            readRows(c, refreshStatement(c, PartySide::Customer, year, {customer, {}}).rows).size();
        std::printf("year %s .. %s: journal of account %s %lld rows, ledger of customer %s %lld rows, "
                    "statement %lld rows\n",
                    qPrintable(year.from.toString(Qt::ISODate)), qPrintable(year.to.toString(Qt::ISODate)),
                    qPrintable(account), static_cast<long long>(nJournal), qPrintable(customer),
                    static_cast<long long>(nLedger), static_cast<long long>(nStatement));
        std::printf("%-32s %11s %15s %9s %7s   (ms, median of %d; ratio of refresh+read to bare)\n", "fill",
                    "refresh", "refresh+read", "bare SQL", "ratio", repeat);
        for (const Figure &f : figures) {
            const double filled = median(f.fillMs), bare = median(f.bareMs);
            std::printf("%-32s %11.1f %15.1f %9.1f %7.2f\n", f.name, median(f.refreshMs), filled, bare,
                        bare > 0 ? filled / bare : 0.0);
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "fills_bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
