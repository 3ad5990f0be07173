// The report fills on a large database, timed as an operator starts them: the button of the
// window (the journal's, ledger's and statement's 刷新, the sales summary's 流水帐 and 分类汇总),
// through the window's own handler: the fill, the grid's dataset opened on its first page, the
// grid told. Beside each, the same work done bare: the same sums and rows read from the document
// tables, the same rows written into the same work tables in one transaction, and the same first
// page read back with each value made a QVariant (texts QStrings), as plain SQL.
// The year is 2010, on the generator's full scale (200,000 domestic and money documents, a million
// lines over 24 months): one account's journal, the busiest customer's ledger and statement, and
// the sales summary with its grouping.
//   cold: the first run of a process, each side in a fresh process of its own, in turns;
//   warm: the median of the runs in this process, the window and the bare work in turns.
//
// usage: fills_bench [--small] [--repeat N] [folder]
// Without a folder a temporary program folder is used and removed; with one, its database is
// generated once and kept. The engine is SQLite unless the folder's works/connection.ini names
// PostgreSQL. The fills stand on the schema's own lookup indexes; the output says if any is lacking.
// (--cold N window|bare: the child run of figure N's first run.)

#include "benchcommon.h"
#include "generator.h"
#include "schemaindexes.h"

#include "accounts/summaries.h"
#include "accounts/summariesbase.h"
#include "accounts/ui/banktotal.h"
#include "accounts/ui/custtotal.h"
#include "accounts/ui/custtotalist.h"
#include "accounts/ui/outtotal.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/dateformat.h"
#include "shell/ui/prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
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

using mx::bench::median;
using mx::bench::timedMs;

struct QuietPrompts : Prompts {
    QStringList said;
    void message(QWidget *, Kind, const QString &, const QString &text) override { said << text; }
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
};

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

// Reads every row of a query to the end, every value made a QVariant; the rows read.
qint64 drain(Connection &c, const QString &sql, const QVariantMap &params) {
    QSqlQuery q = c.exec(sql, params);
    q.setForwardOnly(true);
    const int cols = q.record().count();
    qint64 n = 0;
    while (q.next()) {
        for (int i = 0; i < cols; ++i)
            q.value(i);
        ++n;
    }
    return n;
}

// The rows a report window's grid reads when its dataset opens: the first page.
constexpr int kFirstPage = 200;

const char *kPosted = "pass = :ptrue and (cancel is null or cancel = :pfalse)";

// A fill: its window with the boxes filled in, the button an operator presses, and the same work
// done bare.
struct Figure {
    const char *name;
    std::function<ReportWindow *(QWidget *)> open;
    std::function<QPushButton *(ReportWindow *)> button;
    std::function<qint64()> bare; // the rows of the first page read
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // the child run of one cold figure: --cold N window|bare, taken off before the usual arguments
    int coldFigure = -1;
    QString coldSide;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cold") && i + 2 < argc) {
            coldFigure = std::atoi(argv[i + 1]);
            coldSide = QString::fromLatin1(argv[i + 2]);
            i += 2;
        } else {
            rest.push_back(argv[i]);
        }
    }
    const bench::RunArgs args = bench::parseRunArgs(int(rest.size()), rest.data(), 5);
    const bool small = args.small;
    const int repeat = args.repeat;
    QString folder = args.folder;
    QTemporaryDir tmp;
    bench::useProgramFolder(folder, tmp);
    useIsoDateFormat();
    QuietPrompts quiet;
    Prompts::install(&quiet);

    try {
        const DbSettings settings = loadDbSettings(folder);
        Tfrdm dm;
        dm.connectDatabase(settings);
        Connection &c = dm.ADOCon;

        if (c.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            bench::Scale scale = bench::Scale::forRun(small);
            scale.lastDay = QDate(2010, 12, 20);
            bench::generate(c, scale).print(stdout);
        }
        if (coldFigure < 0) {
            std::printf("engine %s\n", qPrintable(settings.engine));
            checkIndexes(c);
        }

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

        // the bare SQL: the rows and sums each fill reads
        // a union of sources, each a table, the columns a fill copies, its condition and what a
        // row moves the balance by
        struct Source {
            const char *table, *columns, *where, *effect;
        };
        auto rowsOf = [&](const std::vector<Source> &sources, const QString &dates) {
            QStringList parts;
            for (const Source &s : sources)
                parts << QStringLiteral("select %1, %2 as mxeffect from %3 where %4 and %5%6")
                             .arg(QLatin1String(s.columns), QLatin1String(s.effect), QLatin1String(s.table),
                                  posted, QString::fromUtf8(s.where), dates);
            return parts.join(QStringLiteral(" union all "));
        };
        auto before = [&](const std::vector<Source> &sources) {
            return QStringLiteral("select sum(mxeffect) from (%1) x").arg(rowsOf(sources, beforeYear));
        };
        // A running fill bare: the balance before the year, the work table emptied, its opening
        // row, the year's rows with their running balance, in one transaction; then the grid's
        // first page read back.
        struct Running {
            const char *target;             // the work table
            const char *columns;            // the columns of the sources written, in their order
            const std::vector<Source> *sources;
            const char *order;
            const char *openingText;        // the opening row's spmc or billname
            const char *openingColumn;
            const char *gridWhere;
        };
        auto runningBare = [&](const Running &r, const QVariantMap &params) {
            double opening = 0;
            // the work tables first: SQLite takes their storage setting only outside a transaction
            useOwnWorkTables(c);
            c.runTransaction([&] {
                opening = c.scalar(before(*r.sources), params).toDouble();
                c.exec(QStringLiteral("delete from %1").arg(QLatin1String(r.target)));
                c.exec(QStringLiteral("insert into %1 (mxkey, billdate, %2, rest) values (1, :d, :t, :o)")
                           .arg(QLatin1String(r.target), QLatin1String(r.openingColumn)),
                       {{"d", year.from}, {"t", QString::fromUtf8(r.openingText)}, {"o", opening}});
                QVariantMap p = params;
                p.insert(QStringLiteral("mxopen"), opening);
                c.exec(QStringLiteral("insert into %1 (mxkey, %2, rest) select 1 + row_number() over (order by %3), "
                                      "%2, cast(:mxopen as double precision) + sum(mxeffect) over (order by %3 rows "
                                      "between unbounded preceding and current row) from (%4) x order by %3")
                           .arg(QLatin1String(r.target), QLatin1String(r.columns), QLatin1String(r.order),
                                rowsOf(*r.sources, inYear)),
                       p);
            });
            return drain(c,
                         QStringLiteral("select * from %1 where %2 order by mxkey limit %3")
                             .arg(QLatin1String(r.target), QString::fromUtf8(r.gridWhere))
                             .arg(kFirstPage),
                         base);
        };

        const char *journalCols = "sphh, spmc, ss, js, sl_s, sl_j, dj_n, amount, deduck, pay, billdate, billtype, "
                                  "billname, djh, customername, bankid";
        const char *goodsCols = "sphh, spmc, ss, js, sl_s, sl_j, dj_n, amount, deduck, pay, billdate, billtype, "
                                "billname, djh, customername, bankid";
        const char *moneyCols = "sphh, spmc, ss, js, sl_s, sl_j, dj_n, amount, deduck, pay, billdate, billtype, "
                                "billname, djh, customername, sphh";
        const std::vector<Source> journal = {
            {"outdetail", goodsCols, "pay <> 0 and bankid = :p1", "pay"},
            {"outbackdetail", goodsCols, "pay <> 0 and bankid = :p1", "pay"},
            {"indetail", goodsCols, "pay <> 0 and bankid = :p1", "0 - pay"},
            {"getdetail", moneyCols, "spmc <> '上期结转' and sphh = :p1", "amount"},
            {"putdetail", moneyCols, "spmc <> '上期结转' and sphh = :p1", "0 - amount"},
            {"trandetail", moneyCols, "spmc <> '上期结转' and sphh = :p1", "0 - amount"},
            {"trandetail", goodsCols, "pay <> 0 and customerid = :p1", "pay - deduck"},
        };
        const char *ledgerCols = "sphh, spmc, remark, ss, sl_s, sl, dj_n, dj_r, dj_t, rebate, taxrate, amount, "
                                 "deduck, pay, billdate, billtype, billname, djh, customerid, customername";
        const std::vector<Source> ledger = {
            {"outdetail", ledgerCols, "customerid = :p1", "amount + deduck - pay"},
            {"outbackdetail", ledgerCols, "customerid = :p1", "0 - amount - deduck - pay"},
            {"getdetail", ledgerCols, "customerid = :p1", "0 - amount - deduck"},
        };
        const char *statementCols = "summary, hjss, hjjs, hjsl, amount, deduck, pay, billdate, billtype, billname, "
                                    "djh, customerid, customername";
        const std::vector<Source> statement = {
            {"outlist", statementCols, "customerid = :p1", "amount + deduck - pay"},
            {"outbacklist", statementCols, "customerid = :p1", "0 - amount - deduck - pay"},
            {"getlist", statementCols, "customerid = :p1", "0 - amount - deduck"},
        };
        const QString summaryWhere =
            QStringLiteral("spmc <> '上期结转' and %1 and billdate >= :from and billdate <= :to").arg(posted);
        const QString summarySums = QStringLiteral("select sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay), "
                                                   "sum(sl * (dj_n - coalesce(dj_w, 0))) from outdetail where %1")
                                        .arg(summaryWhere);
        const QString gridYear = QStringLiteral("billdate >= :from and billdate <= :to");
        const QByteArray gridYearText = gridYear.toLatin1();

        auto withDates = [&](ReportWindow *w) {
            w->MaskEdit1->setText(dateToText(year.from));
            w->MaskEdit2->setText(dateToText(year.to));
            return w;
        };
        const std::vector<Figure> figures = {
            {"cash/bank journal",
             [&](QWidget *main) {
                 auto *w = new Tfrbanktotal(dm, main);
                 w->Edit3->setText(account);
                 return withDates(w);
             },
             [](ReportWindow *w) { return w->refresh; },
             [&] {
                 return runningBare({"custtotal1", journalCols, &journal, "billdate, billtype, sphh", "上期结转", "spmc",
                                     gridYearText.constData()},
                                    acct);
             }},
            {"customer ledger",
             [&](QWidget *main) {
                 auto *w = new Tfrcusttotal(dm, main);
                 w->Edit9->setText(customer);
                 return withDates(w);
             },
             [](ReportWindow *w) { return w->refresh; },
             [&] {
                 // the ledger's grid leaves the documents' carry-over lines out
                 return runningBare({"custtotal1", ledgerCols, &ledger, "billdate, billtype, sphh", "上期结余", "spmc",
                                     "coalesce(spmc, '') <> '上期结转' and billdate >= :from and billdate <= :to"},
                                    cust);
             }},
            {"customer statement",
             [&](QWidget *main) {
                 auto *w = new Tfrcusttotalist(dm, main);
                 w->Edit9->setText(customer);
                 return withDates(w);
             },
             [](ReportWindow *w) { return w->refresh; },
             [&] {
                 return runningBare({"totallist1", statementCols, &statement, "billdate, billtype", "上期结余",
                                     "billname", gridYearText.constData()},
                                    cust);
             }},
            {"sales summary",
             [&](QWidget *main) { return withDates(new Tfrouttotal(dm, main)); },
             [](ReportWindow *w) { return w->refresh; },
             [&] {
                 // the sums into their work row and read back; the grid shows the lines themselves
                 useOwnWorkTables(c);
                 c.runTransaction([&] {
                     c.exec(QStringLiteral("delete from totallist"));
                     c.exec(QStringLiteral("insert into totallist (hjsl, hjss, amount, deduck, pay, rest) ") +
                                summarySums,
                            base);
                 });
                 drain(c, QStringLiteral("select hjss, hjsl, hjjs, amount, deduck, pay, rest from totallist"), {});
                 return drain(c,
                              QStringLiteral("select * from outdetail where %1 order by billdate, intno limit %2")
                                  .arg(summaryWhere)
                                  .arg(kFirstPage),
                              base);
             }},
            {"sales summary grouped",
             [&](QWidget *main) { return withDates(new Tfrouttotal(dm, main)); },
             [](ReportWindow *w) { return static_cast<Tfrouttotal *>(w)->groupButton; },
             [&] {
                 useOwnWorkTables(c);
                 c.runTransaction([&] {
                     c.exec(QStringLiteral("delete from custtotal"));
                     c.exec(QStringLiteral("insert into custtotal (spintno, sphh, spmc, ss, sl, amount, deduck, pay, "
                                           "rest) select spintno, sphh, spmc, sum(ss), sum(sl), sum(amount), "
                                           "sum(deduck), sum(pay), sum(sl * (dj_n - coalesce(dj_w, 0))) from outdetail "
                                           "where %1 group by spintno, sphh, spmc order by spintno, sphh, spmc")
                                .arg(summaryWhere),
                            base);
                     c.exec(QStringLiteral("delete from totallist"));
                     c.exec(QStringLiteral("insert into totallist (hjsl, hjss, amount, deduck, pay, rest) select "
                                           "sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay), sum(rest) from "
                                           "custtotal"));
                 });
                 drain(c, QStringLiteral("select hjss, hjsl, hjjs, amount, deduck, pay, rest from totallist"), {});
                 return drain(c, QStringLiteral("select * from custtotal order by mxkey limit %1").arg(kFirstPage), {});
             }},
        };

        QWidget main;
        // the window's button pressed once: the handler's time, then that of the window drawn
        // again; the rows its grid then holds
        auto press = [&](ReportWindow *w, const Figure &f, double *ms, double *paintMs) {
            QPushButton *b = f.button(w);
            quiet.said.clear();
            *ms = timedMs([&] { b->click(); });
            *paintMs = timedMs([&] { QApplication::processEvents(); });
            if (!quiet.said.isEmpty())
                throw std::runtime_error(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(f.name),
                                                                              quiet.said.join(QLatin1Char(' ')))));
            return w->rows()->fetchedCount();
        };
        auto close = [&](ReportWindow *w) {
            w->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        if (coldFigure >= 0) {
            // one cold run: the window opened, then its first press; or the bare work's first run
            if (coldFigure >= int(figures.size()))
                return 2;
            const Figure &f = figures[size_t(coldFigure)];
            double ms = 0, paint = 0;
            qint64 rows = 0;
            if (coldSide == QLatin1String("window")) {
                ReportWindow *w = f.open(&main);
                w->show();
                QApplication::processEvents();
                withDates(w); // opening showed the period stored last
                rows = press(w, f, &ms, &paint);
                close(w);
            } else {
                ms = timedMs([&] { rows = f.bare(); });
            }
            std::printf("cold %.3f %lld %.3f\n", ms, static_cast<long long>(rows), paint);
            return 0;
        }

        auto coldChild = [&](int figure, const char *side, double *ms, qint64 *rows, double *paint) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QStringList a{QStringLiteral("--cold"), QString::number(figure), QString::fromLatin1(side)};
            if (small)
                a << QStringLiteral("--small");
            a << folder;
            p.start(QCoreApplication::applicationFilePath(), a);
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                throw std::runtime_error("a cold run failed");
            const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 4 || f[0] != "cold")
                throw std::runtime_error("a cold run gave no figure");
            *ms = f[1].toDouble();
            *rows = f[2].toLongLong();
            *paint = f[3].toDouble();
        };

        std::printf("year %s .. %s: account %s, customer %s\n", qPrintable(year.from.toString(Qt::ISODate)),
                    qPrintable(year.to.toString(Qt::ISODate)), qPrintable(account), qPrintable(customer));
        std::printf("%-24s %6s | %9s %9s %6s | %9s %9s %6s | %6s %6s   (ms; cold: median of %d fresh processes "
                    "each, warm: median of %d runs; win: the button's handler; drawn: the window drawn after it)\n",
                    "fill (button)", "rows", "cold win", "bare", "ratio", "warm win", "bare", "ratio", "drawn", "warm",
                    repeat, repeat);
        for (size_t i = 0; i < figures.size(); ++i) {
            const Figure &f = figures[i];
            std::vector<double> coldWin, coldBare, coldPaint;
            qint64 rowsWin = 0, rowsBare = 0;
            for (int r = 0; r < repeat; ++r) {
                double a = 0, b = 0, p = 0, none = 0;
                // the side that goes first alternates
                if (r % 2 == 0) {
                    coldChild(int(i), "window", &a, &rowsWin, &p);
                    coldChild(int(i), "bare", &b, &rowsBare, &none);
                } else {
                    coldChild(int(i), "bare", &b, &rowsBare, &none);
                    coldChild(int(i), "window", &a, &rowsWin, &p);
                }
                coldWin.push_back(a);
                coldBare.push_back(b);
                coldPaint.push_back(p);
            }
            // warm: one press and one bare run first, then the runs in turns
            ReportWindow *w = f.open(&main);
            w->show();
            QApplication::processEvents();
            withDates(w);
            double ms = 0, paint = 0;
            press(w, f, &ms, &paint);
            f.bare();
            std::vector<double> warmWin, warmBare, warmPaint;
            for (int r = 0; r < repeat; ++r) {
                auto window = [&] {
                    rowsWin = press(w, f, &ms, &paint);
                    warmWin.push_back(ms);
                    warmPaint.push_back(paint);
                };
                auto bare = [&] { warmBare.push_back(timedMs([&] { rowsBare = f.bare(); })); };
                if (r % 2 == 0) {
                    window();
                    bare();
                } else {
                    bare();
                    window();
                }
            }
            close(w);
            const double cw = median(coldWin), cb = median(coldBare), ww = median(warmWin), wb = median(warmBare);
            std::printf("%-24s %6lld | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %6.1f %6.1f", f.name,
                        static_cast<long long>(rowsWin), cw, cb, cb > 0 ? cw / cb : 0.0, ww, wb, wb > 0 ? ww / wb : 0.0,
                        median(coldPaint), median(warmPaint));
            if (rowsWin != rowsBare)
                std::printf("   (the bare work read %lld rows)", static_cast<long long>(rowsBare));
            std::printf("\n");
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fills_bench: %s\n", e.what());
        Prompts::install(nullptr);
        return 1;
    }
    Prompts::install(nullptr);
    return 0;
}
