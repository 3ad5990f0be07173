// Posting and reversal of export shipping documents on a large database, each figure beside the
// bare SQL of the same work (the same rows changed with prepared statements in one transaction).
//
// usage: export_posting_bench [--small] [--lines N] [--docs K] [folder]
// Without a folder a temporary program folder is used and removed. The engine is SQLite unless the
// folder's works/connection.ini names PostgreSQL (a folder with a database already filled by the
// generator is used as it is).

#include "benchcommon.h"
#include "generator.h"
#include "schemaindexes.h"

#include "admin/period.h"
#include "data/dm.h"
#include "export/exportdocs.h"
#include "shell/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace mx;

namespace {

using mx::bench::timedMs;

using mx::bench::median;

// Runs a prepared query, turning a failure into a DatabaseError that carries the driver's text.
void run(QSqlQuery &q) {
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
}

// One order line to ship: the sample's key and codes, its name, the order line's key, the pieces
// per carton (sl_s) and the price (dj).
struct Source {
    QString spintno, gsbh, sphh, spmc, planintno;
    double sl_s = 0, dj = 0;
};

// Unposted shipping documents of `lines` lines each, every line a real sample linked to a real
// order line, as 转抄出货 makes them.
QStringList makeDocuments(Connection &c, const QString &customer, int docs, int lines,
                          const std::vector<Source> &src, int &next) {
    // All the documents of one call are written in a single transaction.
    QStringList numbers;
    c.runTransaction([&] {
        // The line keys continue from the largest outwdetail intno, read as text, and are padded
        // to 10 digits.
        qint64 key = c.scalar(QStringLiteral("select max(intno) from outwdetail")).toString().toLongLong();
        for (int d = 0; d < docs; ++d) {
            // The document numbers are BENCH and a five-digit counter; for example, next 3 and d 1
            // give BENCH00004.
            const QString no = QStringLiteral("BENCH%1").arg(next + d, 5, 10, QLatin1Char('0'));
            c.exec(QStringLiteral(
                       "insert into outwlist (intno, billdate, customerid, hbzl, hbhl, pass, cancel) values "
                       "(:no, :d, :cu, 'USD', 6.9, :f, :f)"),
                   {{QStringLiteral("no"), no},
                    {QStringLiteral("d"), c.toDb(QDate(2010, 12, 20))},
                    {QStringLiteral("cu"), customer},
                    {QStringLiteral("f"), false}});
            for (int i = 0; i < lines; ++i) {
                // The sources are taken in turn across the documents and wrap around; with 200
                // lines, document 1's first line uses src[200 % src.size()].
                const Source &s = src[(size_t(d) * lines + i) % src.size()];
                // Every line has 3 cartons and sl 0, and no amount is written.
                c.exec(QStringLiteral(
                           "insert into outwdetail (intno, mainintno, spintno, gsbh, sphh, spmc, ss, sl_s, "
                           "sl, dj, spds, planintno, l, w, h) values (:k, :m, :sp, :gs, :hh, :mc, 3, :sls, "
                           "0, :dj, 'PCS', :pl, 50, 40, 30)"),
                       {{QStringLiteral("k"), QStringLiteral("%1").arg(++key, 10, 10, QLatin1Char('0'))},
                        {QStringLiteral("m"), no},
                        {QStringLiteral("sp"), s.spintno},
                        {QStringLiteral("gs"), s.gsbh},
                        {QStringLiteral("hh"), s.sphh},
                        {QStringLiteral("mc"), s.spmc},
                        {QStringLiteral("sls"), s.sl_s},
                        {QStringLiteral("dj"), s.dj},
                        {QStringLiteral("pl"), s.planintno}});
            }
            numbers << no;
        }
    });
    // next is advanced so the following call numbers its documents after these.
    next += docs;
    return numbers;
}

// The bare SQL of a posting: the lines' figures, the header, the order lines, the samples and the
// customer's samples, each row once, in one transaction.
void barePosting(Connection &c, const QString &no, const QString &customer) {
    c.runTransaction([&] {
        // The lines are read in gsbh, intno order. Each line's quantity is cartons × pieces, and
        // its amount is quantity × price: 3 cartons of 12 at 5.6 give sl 36 and amount 201.6. The
        // header's total adds up the amounts.
        QSqlQuery q =
            c.exec(QStringLiteral("select intno, ss, sl_s, dj, planintno, spintno from outwdetail where "
                                  "mainintno = :p1 order by gsbh, intno"),
                   {{QStringLiteral("p1"), no}});
        struct L {
            QString key, plan, sample;
            double sl, amount;
        };
        std::vector<L> lines;
        double total = 0;
        while (q.next()) {
            const double sl = q.value(1).toDouble() * q.value(2).toDouble();
            lines.push_back({q.value(0).toString(), q.value(4).toString(), q.value(5).toString(), sl,
                             sl * q.value(3).toDouble()});
            total += lines.back().amount;
        }
        // Five statements are prepared once on the connection's database and then run per line,
        // with positional values bound in placeholder order.
        QSqlQuery line(c.db()), plan(c.db()), stock(c.db()), has(c.db()), add(c.db());
        line.prepare(QStringLiteral("update outwdetail set sl = ?, amount = ?, pass = ? where intno = ?"));
        plan.prepare(QStringLiteral("update plandetail set sl_out = coalesce(sl_out,0) + ? where intno = ?"));
        stock.prepare(
            QStringLiteral("update product set sl_out_m = coalesce(sl_out_m,0) + ?, "
                           "sl_out_y = coalesce(sl_out_y,0) + ?, sl = coalesce(sl,0) - ? where intno = ?"));
        has.prepare(QStringLiteral("select intno from cproduct where cuintno = ? and spintno = ?"));
        add.prepare(QStringLiteral("insert into cproduct (intno, cuintno, spintno) values (?, ?, ?)"));
        // The customer-sample keys continue from the highest intno in text order and are padded to
        // 10 digits, like the inserted keys.
        qint64 key = c.scalar(QStringLiteral("select intno from cproduct order by intno desc limit 1"))
                         .toString()
                         .toLongLong();
        // Each line gets its quantity and amount and is marked passed.
        for (const L &l : lines) {
            line.addBindValue(l.sl);
            line.addBindValue(l.amount);
            line.addBindValue(true);
            line.addBindValue(l.key);
            run(line);
        }
        c.exec(QStringLiteral("update outwlist set amount = :a, pass = :t where intno = :p1"),
               {{QStringLiteral("a"), total}, {QStringLiteral("t"), true}, {QStringLiteral("p1"), no}});
        // Each order line's shipped quantity goes up by the line's sl; coalesce treats a null as
        // 0.
        for (const L &l : lines) {
            plan.addBindValue(l.sl);
            plan.addBindValue(l.plan);
            run(plan);
        }
        // The three values of sl feed the month's and the year's outgoing counters and the stock,
        // which falls by sl; the fourth value is the sample's key.
        for (const L &l : lines) {
            for (int i = 0; i < 3; ++i)
                stock.addBindValue(l.sl);
            stock.addBindValue(l.sample);
            run(stock);
        }
        // A customer sample is inserted only when the pair is missing; finish releases the select
        // before the insert. When two lines share a sample, the second finds the row the first
        // inserted in the same transaction.
        for (const L &l : lines) {
            has.addBindValue(customer);
            has.addBindValue(l.sample);
            run(has);
            const bool found = has.next();
            has.finish();
            if (found)
                continue;
            add.addBindValue(QStringLiteral("%1").arg(++key, 10, 10, QLatin1Char('0')));
            add.addBindValue(customer);
            add.addBindValue(l.sample);
            run(add);
        }
    });
}

// The bare SQL of a reversal: the header, the lines, the order lines and the samples, each row once.
void bareReversal(Connection &c, const QString &no) {
    // The header and all its lines are marked cancelled first; the lines' figures are then read
    // back for the order lines and the samples.
    c.runTransaction([&] {
        c.exec(QStringLiteral("update outwlist set cancel = :t where intno = :p1"),
               {{QStringLiteral("t"), true}, {QStringLiteral("p1"), no}});
        c.exec(QStringLiteral("update outwdetail set cancel = :t where mainintno = :p1"),
               {{QStringLiteral("t"), true}, {QStringLiteral("p1"), no}});
        QSqlQuery q =
            c.exec(QStringLiteral("select ss, sl, planintno, spintno from outwdetail where mainintno = :p1"),
                   {{QStringLiteral("p1"), no}});
        // The rows are copied into memory, so the select is finished before the updates on the
        // same connection run.
        std::vector<std::vector<QVariant>> rows;
        while (q.next())
            rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
        QSqlQuery plan(c.db()), stock(c.db());
        plan.prepare(
            QStringLiteral("update plandetail set css = coalesce(css,0) + ?, csl = coalesce(csl,0) + ?, "
                           "sl_out = coalesce(sl_out,0) - ? where intno = ?"));
        stock.prepare(
            QStringLiteral("update product set sl_out_m = coalesce(sl_out_m,0) - ?, "
                           "sl_out_y = coalesce(sl_out_y,0) - ?, sl = coalesce(sl,0) + ? where intno = ?"));
        // For each line, the order line's css rises by ss, its csl rises by sl and its sl_out
        // falls by sl. The sample's counters fall and its stock rises by sl, the reverse of the
        // posting's stock update.
        for (const auto &r : rows) {
            plan.addBindValue(r[0]);
            plan.addBindValue(r[1]);
            plan.addBindValue(r[1]);
            plan.addBindValue(r[2]);
            run(plan);
            for (int i = 0; i < 3; ++i)
                stock.addBindValue(r[1]);
            stock.addBindValue(r[3]);
            run(stock);
        }
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bool small = false;
    // The lines per document and the number of documents have defaults from tinyOr.
    int lines = bench::tinyOr(200, 10), docs = bench::tinyOr(5, 1);
    QString folder;
    // --lines and --docs are clamped to at least 1, so a non-number, which atoi reads as 0,
    // becomes 1. Any other argument, an unknown flag included, is taken as the folder, and the
    // last one wins.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--small"))
            small = true;
        else if (!std::strcmp(argv[i], "--lines") && i + 1 < argc)
            lines = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--docs") && i + 1 < argc)
            docs = std::max(1, std::atoi(argv[++i]));
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    QTemporaryDir tmp;
    if (folder.isEmpty())
        folder = tmp.path();
    // Set before the settings are loaded and the database connects.
    qputenv("MARVIX_HOME", QFile::encodeName(folder));

    try {
        // The settings come from the chosen folder, so its works/connection.ini picks the engine.
        const DbSettings settings = loadDbSettings(folder);
        Tfrdm dm;
        dm.connectDatabase(settings);
        Connection &c = dm.ADOCon;
        // A fresh database is generated with its last day on the documents' bill date, so the
        // documents fall within the generated span.
        if (c.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            bench::Scale scale = bench::Scale::forRun(small);
            scale.lastDay = QDate(2010, 12, 20);
            bench::generate(c, scale).print(stdout);
        }
        std::printf("engine %s: %lld samples, %lld order lines, %lld shipping lines, %lld customer samples\n",
                    qPrintable(settings.engine), c.scalar("select count(*) from product").toLongLong(),
                    c.scalar("select count(*) from plandetail").toLongLong(),
                    c.scalar("select count(*) from outwdetail").toLongLong(),
                    c.scalar("select count(*) from cproduct").toLongLong());

        // the indexes a posting looks rows up by, all the schema's own
        bench::checkSchemaIndexes(c, {{"cproduct", "cuintno,spintno"},
                                      {"outwdetail", "mainintno"},
                                      {"plandetail", "mainintno"},
                                      {"outwdetail", "spmc"},
                                      {"plandetail", "spmc"},
                                      {"customer", "id"}});

        // a customer whose code is its key, and real samples behind real order lines
        const QString customer =
            c.scalar(QStringLiteral("select intno from customer order by intno")).toString();
        // The customer's code is set to its key, so the key passed as customer also serves as its
        // code.
        c.exec(QStringLiteral("update customer set id = intno where intno = :p1"),
               {{QStringLiteral("p1"), customer}});
        std::vector<Source> src;
        QSqlQuery q =
            c.exec(QStringLiteral("select p.spintno, p.gsbh, p.sphh, p.spmc, p.sl_s, p.dj, p.intno from "
                                  "plandetail p where p.spmc <> '' order by p.intno"));
        // At most lines × docs × 2 order lines that have a name are taken; the pieces per carton
        // are at least 1, so no line's quantity is 0.
        while (q.next() && int(src.size()) < lines * docs * 2)
            src.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(6).toString(), std::max(1.0, q.value(4).toDouble()),
                           q.value(5).toDouble()});
        if (src.empty())
            throw DatabaseError(QStringLiteral("no order lines to ship"));

        // A local session runs as the administrator.
        Session s;
        s.OperatorNo = kAdministratorNo;
        OperatorPrompts yes;
        // Every confirmation the posting and the reversal ask for is answered yes.
        yes.confirm = [](const QString &) { return true; };
        ExportBoxes boxes;
        boxes.customerId = customer;
        boxes.billDate = QDate(2010, 12, 20);
        boxes.hbzl = QStringLiteral("USD");
        boxes.hbhl = 6.9;

        // numbers after those of an earlier run on the same folder
        int next =
            c.scalar(QStringLiteral("select count(*) from outwlist where intno like 'BENCH%'")).toInt() + 1;
        // one untimed round first, so that both sides start with warm caches
        for (const QString &no : makeDocuments(c, customer, 1, lines, src, next)) {
            postExportDoc(c, ExportKind::Shipping, no, boxes, true, s, yes);
            reverseShippingDoc(c, no, customer, yes);
        }
        std::vector<double> post, bare, reverse, bareRev;
        // Two equal sets of fresh unposted documents are made: ours go through the program and
        // theirs through the bare SQL, so no document is posted twice.
        const QStringList ours = makeDocuments(c, customer, docs, lines, src, next);
        const QStringList theirs = makeDocuments(c, customer, docs, lines, src, next);
        // Per document, the posting and its bare counterpart run in turn, then the reversal and
        // its bare counterpart. A refusal ends the run with its message.
        for (int i = 0; i < docs; ++i) {
            post.push_back(timedMs([&] {
                const ExportActionResult r =
                    postExportDoc(c, ExportKind::Shipping, ours[i], boxes, true, s, yes);
                if (!r.done())
                    throw DatabaseError(QStringLiteral("posting refused: ") + r.message);
            }));
            bare.push_back(timedMs([&] { barePosting(c, theirs[i], customer); }));
            reverse.push_back(timedMs([&] {
                const ExportActionResult r = reverseShippingDoc(c, ours[i], customer, yes);
                if (!r.done())
                    throw DatabaseError(QStringLiteral("reversal refused: ") + r.message);
            }));
            bareRev.push_back(timedMs([&] { bareReversal(c, theirs[i]); }));
        }
        std::printf("%d documents of %d lines each (median ms)\n", docs, lines);
        // The divisor is at least 0.001 ms, so a bare median of 0 does not divide by zero.
        std::printf("posting   %8.1f ms, bare SQL %8.1f ms, ratio %.2f\n", median(post), median(bare),
                    median(post) / std::max(0.001, median(bare)));
        std::printf("reversal  %8.1f ms, bare SQL %8.1f ms, ratio %.2f\n", median(reverse), median(bareRev),
                    median(reverse) / std::max(0.001, median(bareRev)));
    } catch (const Exception &e) {
        // The error's message is printed, and the run ends with code 1.
        std::fprintf(stderr, "export_posting_bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
