// An office of several PCs selling at once (bench/officeload.h), on a generated history:
// documents posted per second and the 过帐 time (p50, p95) for 2, 4 and 8 PCs, first on one SQLite
// file, then on PostgreSQL; after each run every figure, line and number is checked against the
// documents. Beside each posting time stands the bare SQL of the same posting (the party, the
// account, the samples, the header and the lines, each one UPDATE in one transaction, nothing
// else) run by as many PCs, as the ratio posting / bare.
//
// usage: load_bench [--seconds S] [--clients 2,4,8] [--small] [--customers N] [--samples N]
//                   [--engines sqlite,postgres]
// --small uses the generator's small scale instead of the full one; --customers and --samples
// narrow the rows the PCs use to the first N (all by default). PostgreSQL runs when the environment
// names a server, as tests/pg.sh sets it up:  tests/pg.sh build/bench/load_bench
// A database of its own is created on that server and dropped at the end.

#include "benchcommon.h"
#include "generator.h"
#include "officeload.h"

#include "data/dm.h"
#include "data/pgtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double seconds = mx::bench::tinyOr(30, 1);
    QList<int> clients = mx::bench::tinyScale() ? QList<int>{2} : QList<int>{2, 4, 8};
    bool small = false;
    int customers = 0, samples = 0;
    QStringList engines = {QStringLiteral("sqlite"), QStringLiteral("postgres")};
};

// The bare SQL of one posting of a sales document, by several PCs at once, with the same reads
// and writes as the 过帐 command: the recalculation (header and lines read, every line and the
// header written), the lines read with their samples' stock, the party and account looked up, the
// header claimed, header and lines read again, the customer, the account and each sample of the
// lines written, the lines marked, the customer's sample entries looked up, the lines without a
// key removed. It works on documents of the history and writes every value as it stands (+ 0), so
// the history stays as it was. Returns the p50 and p95 in ms.
std::pair<double, double> barePosting(const mx::DbSettings &settings, int clients, double seconds,
                                      const QStringList &customers, const QStringList &samples,
                                      const QStringList &banks, const QStringList &docs) {
    std::vector<std::vector<double>> ms(clients);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int n = 0; n < clients; ++n) {
        threads.emplace_back([&, n] {
            try {
                mx::Connection c(QStringLiteral("bare%1").arg(n));
                c.open(settings);
                std::mt19937_64 rng(99 + n);
                auto pick = [&](const QStringList &l) {
                    return l[std::uniform_int_distribution<int>(0, int(l.size()) - 1)(rng)];
                };
                const auto start = Clock::now();
                while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
                    const auto t0 = Clock::now();
                    // each PC its own documents, as each posts only the one it typed
                    const QString bank = pick(banks);
                    QString doc = pick(docs);
                    for (int i = int(docs.indexOf(doc)); i % clients != n;)
                        doc = docs[i = (i + 1) % int(docs.size())];
                    const QVariantMap byDoc{{QStringLiteral("k"), doc}};
                    // the recalculation
                    QString customer, customerIntno;
                    {
                        QSqlQuery q = c.exec(QStringLiteral("select pass, customerintno, customerid, customername, "
                                                            "balance from outlist where intno = :k"),
                                             byDoc);
                        if (q.next()) {
                            customerIntno = q.value(1).toString();
                            customer = q.value(2).toString();
                        }
                    }
                    if (customer.isEmpty())
                        customer = pick(customers);
                    QStringList lineKeys;
                    {
                        QSqlQuery q = c.exec(QStringLiteral("select intno, ss, sl_s, sl, rebate, dj_n, dj_w, taxrate, "
                                                            "deduck, pay, spmc, rest from outdetail where mainintno "
                                                            "= :k order by intno"),
                                             byDoc);
                        while (q.next())
                            lineKeys << q.value(0).toString();
                    }
                    c.runTransaction([&] {
                        for (int i = 1; i < lineKeys.size(); ++i)
                            c.exec(QStringLiteral("update outdetail set ss = ss, sl = sl, dj_r = dj_r, amount = "
                                                  "amount, rest = rest, bankid = bankid, customerintno = "
                                                  "customerintno, customerid = customerid, customername = "
                                                  "customername, billdate = billdate, billname = billname, billtype "
                                                  "= billtype, dj_t = dj_t, hbzl = hbzl where intno = :k"),
                                   {{QStringLiteral("k"), lineKeys[i]}});
                        c.exec(QStringLiteral("update outlist set amount = amount, rest = rest, deduck = deduck, pay "
                                              "= pay, hjss = hjss, hjsl = hjsl, customerid = customerid, "
                                              "customername = customername, persondeal = persondeal, rebate = "
                                              "rebate, billdate = billdate, summary = summary, bankid = bankid, "
                                              "employeename = employeename, djh = djh, remark = remark, hbzl = "
                                              "hbzl, taxrate = taxrate, freightname = freightname, freighttel = "
                                              "freighttel where intno = :k"),
                               byDoc);
                    });
                    // the lines with their samples' stock
                    QStringList items;
                    {
                        QSqlQuery q = c.exec(QStringLiteral("select l.spintno, l.spmc, l.sl, p.intno, p.sl from "
                                                            "outdetail l left join product p on p.intno = "
                                                            "l.spintno where l.mainintno = :k order by l.intno"),
                                             byDoc);
                        while (q.next())
                            if (!q.value(0).toString().isEmpty())
                                items << q.value(0).toString();
                    }
                    items.sort();
                    items.removeDuplicates();
                    c.runTransaction([&] {
                        c.scalar(QStringLiteral("select count(*) from customer where id = :k"),
                                 {{QStringLiteral("k"), customer}});
                        c.scalar(QStringLiteral("select count(*) from bank where id = :k"), {{QStringLiteral("k"), bank}});
                        c.exec(QStringLiteral("update outlist set pass = pass, opno2 = opno2 where intno = :k"), byDoc);
                        {
                            QSqlQuery h = c.exec(QStringLiteral("select * from outlist where intno = :k"), byDoc);
                            h.next();
                            QSqlQuery l = c.exec(
                                QStringLiteral("select * from outdetail where mainintno = :k order by intno"), byDoc);
                            while (l.next()) {
                            }
                        }
                        c.exec(QStringLiteral("update customer set balance = balance + :d, amount = amount + :d, "
                                              "amount_y = amount_y + :d, deduck = deduck + :d, deduck_y = deduck_y "
                                              "+ :d, pay = pay + :d, pay_y = pay_y + :d where id = :k"),
                               {{QStringLiteral("d"), 0.0}, {QStringLiteral("k"), customer}});
                        c.exec(QStringLiteral("update bank set balance = balance + :d, amount = amount + :d, "
                                              "amount_y = amount_y + :d where id = :k"),
                               {{QStringLiteral("d"), 0.0}, {QStringLiteral("k"), bank}});
                        for (const QString &s : items)
                            c.exec(QStringLiteral("update product set sl = sl + :d, ss = ss + :d, sl_out_m = "
                                                  "sl_out_m + :d, sl_out_y = sl_out_y + :d where intno = :k"),
                                   {{QStringLiteral("d"), 0.0}, {QStringLiteral("k"), s}});
                        c.exec(QStringLiteral("update outdetail set pass = pass where mainintno = :k"), byDoc);
                        {
                            QSqlQuery q = c.exec(QStringLiteral("select spintno from cproduct where cuintno = :c"),
                                                 {{QStringLiteral("c"), customerIntno}});
                            while (q.next()) {
                            }
                        }
                        c.exec(QStringLiteral("delete from outdetail where intno = ''"));
                    });
                    ms[n].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            } catch (const std::exception &e) {
                ++failures;
                std::fprintf(stderr, "bare posting: %s\n", e.what());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    std::vector<double> all;
    for (const auto &v : ms)
        all.insert(all.end(), v.begin(), v.end());
    return {mx::load::percentile(all, 0.5), mx::load::percentile(all, 0.95)};
}

QStringList column(mx::Connection &c, const QString &sql, int limit) {
    QStringList out;
    QSqlQuery q = c.exec(sql);
    while (q.next() && (limit <= 0 || out.size() < limit))
        out << q.value(0).toString();
    return out;
}

bool runOn(const mx::DbSettings &settings, const Options &o) {
    const QString engine = settings.isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    mx::Tfrdm dm;
    dm.connectDatabase(settings);
    mx::Connection &c = dm.ADOCon;
    const mx::bench::Scale scale = mx::bench::Scale::forRun(o.small);
    const mx::bench::Counts n = mx::bench::generate(c, scale);
    if (settings.isPostgres())
        mx::vacuumAnalyze(c);
    else
        c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("%s: history of %lld rows generated in %.1f s (%lld samples, %lld customers, %lld sales lines)\n",
                qPrintable(engine), static_cast<long long>(n.total()), n.seconds,
                static_cast<long long>(n.rows.count(QStringLiteral("product")) ? n.rows.at(QStringLiteral("product")) : 0),
                static_cast<long long>(n.rows.count(QStringLiteral("customer")) ? n.rows.at(QStringLiteral("customer")) : 0),
                static_cast<long long>(n.rows.count(QStringLiteral("outdetail")) ? n.rows.at(QStringLiteral("outdetail")) : 0));
    std::fflush(stdout);

    const QStringList customers = column(c, QStringLiteral("select id from customer order by intno"), o.customers);
    const QStringList samples = column(c, QStringLiteral("select intno from product order by intno"), o.samples);
    const QStringList banks = column(c, QStringLiteral("select id from bank order by intno"), 0);
    const QStringList docs =
        column(c, QStringLiteral("select intno from outlist order by intno desc"), 1000);

    bool allHeld = true;
    for (int clients : o.clients) {
        mx::load::Options lo;
        lo.clients = clients;
        lo.seconds = o.seconds;
        lo.customers = o.customers;
        lo.samples = o.samples;
        mx::load::OfficeLoad office(c, settings, lo);
        office.prepare();
        const mx::load::Figures f = office.run();
        // the PCs' rows checked before the bare run adds its own statements to the server's counts
        const QMap<QString, QStringList> broken = office.check();
        const auto bare = barePosting(settings, clients, std::min(10.0, o.seconds), customers, samples, banks, docs);
        std::printf("  %d PCs, %.1f s: %d documents posted, %.1f per second (%d reversed, %d voided)\n", clients,
                    f.seconds, f.posted, f.docsPerSecond, f.reversed, f.voided);
        std::printf("    过帐 p50 %.1f ms, p95 %.1f ms, max %.1f ms; bare SQL p50 %.2f ms, p95 %.2f ms; "
                    "ratio p50 %.1fx, p95 %.1fx\n",
                    f.postP50, f.postP95, f.postMax, bare.first, bare.second,
                    bare.first > 0 ? f.postP50 / bare.first : 0, bare.second > 0 ? f.postP95 / bare.second : 0);
        // where a document's time goes, per step of the editor (all PCs together)
        std::map<QString, std::pair<double, int>> steps;
        QStringList refusals;
        for (const mx::load::ClientResult &r : office.results()) {
            for (const auto &[step, t] : r.steps) {
                steps[step].first += t.first;
                steps[step].second += t.second;
            }
            refusals << r.refusals;
        }
        QStringList parts;
        for (const auto &[step, t] : steps)
            parts << QStringLiteral("%1 %2 ms").arg(step).arg(f.posted > 0 ? t.first / f.posted : 0, 0, 'f', 1);
        std::printf("    per posted document: %s\n", qPrintable(parts.join(QStringLiteral(", "))));
        std::printf("    stale-row refusals %d, failures %d; invariants: %s\n", f.refusals, f.failures,
                    broken.isEmpty() ? "all hold" : "BROKEN");
        for (const QString &r : refusals.mid(0, 3))
            std::printf("      refused: %s\n", qPrintable(r));
        for (auto it = broken.cbegin(); it != broken.cend(); ++it) {
            std::printf("      %s:\n", qPrintable(it.key()));
            for (const QString &line : it.value().mid(0, 5))
                std::printf("        %s\n", qPrintable(line.section(QLatin1Char('\n'), 0, 0)));
        }
        std::fflush(stdout);
        allHeld = allHeld && broken.isEmpty();
    }
    return allHeld;
}

int usage() {
    std::fprintf(stderr, "usage: load_bench [--seconds S] [--clients 2,4,8] [--small] [--customers N] "
                         "[--samples N] [--engines sqlite,postgres]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--small")) {
            o.small = true;
        } else if (a == QLatin1String("--seconds") && hasValue) {
            o.seconds = args[++i].toDouble(&ok);
        } else if (a == QLatin1String("--customers") && hasValue) {
            o.customers = args[++i].toInt(&ok);
        } else if (a == QLatin1String("--samples") && hasValue) {
            o.samples = args[++i].toInt(&ok);
        } else if (a == QLatin1String("--clients") && hasValue) {
            o.clients.clear();
            for (const QString &n : args[++i].split(QLatin1Char(','))) {
                o.clients << n.toInt(&ok);
                if (!ok || o.clients.last() < 1)
                    return usage();
            }
        } else if (a == QLatin1String("--engines") && hasValue) {
            o.engines = args[++i].split(QLatin1Char(','));
        } else {
            return usage();
        }
        if (!ok)
            return usage();
    }

    bool held = true;
    try {
        if (o.engines.contains(QStringLiteral("sqlite"))) {
            QTemporaryDir dir;
            mx::bench::useTemporaryProgramFolder(dir);
            held = runOn(mx::loadDbSettings(dir.path()), o) && held;
            std::printf("\n");
        }
        if (o.engines.contains(QStringLiteral("postgres"))) {
            mx::bench::ScratchPgDatabase pg;
            if (!pg.settings()) {
                std::printf("PostgreSQL: no server named (run through tests/pg.sh)\n");
                return held ? 0 : 1;
            }
            held = runOn(*pg.settings(), o) && held;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return held ? 0 : 1;
}
