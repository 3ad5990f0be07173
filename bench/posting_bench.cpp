// Posting and reversal of a 20-line sales document on the generator's full database, through the
// rules and as the same writes in bare prepared SQL in one transaction, side by side.
//
// The posting is timed as 过帐 runs it from the editor: the document opened by 新开单, the
// customer's code typed and left, each line added by 新增 and typed into the editor's line dataset
// under the editor's hold on its document, the document recalculated as leaving a column does;
// then the posting with the editor's boxes under that hold (the check that the document is still
// as read, and its version moved on). Beside it: the same rules on a document whose lines were
// inserted by SQL, without an editor's hold, and the bare SQL.
//
// usage: posting_bench [--small] [--pg-small] [--runs N] [--lines N]
// SQLite always runs (a temporary file); PostgreSQL runs when the environment names a server, as
// tests/pg.sh sets it up:  tests/pg.sh build/bench/posting_bench
// (a database of its own is created on that server and dropped at the end). --pg-small uses the
// small scale on PostgreSQL only, where generating the full scale takes long.
//
// Each run posts a new document of a customer who has none of its samples yet, so that both sides
// also add the customer's 20 sample entries. The reversal's re-entered password is a salted hash
// check, slow by design (tens of ms); it is part of the reversal's figure, as the operator waits
// for it, and the check alone is printed beside.
//
// The lookups these statements make need indexes (line tables by mainintno, the customer samples
// by customer and sample, parties by code), all the schema's own; the output says if any is lacking.

#include "benchcommon.h"
#include "generator.h"
#include "schemaindexes.h"

#include "admin/period.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/numbering.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"
#include "kit/ui/documentwatch.h"
#include "shell/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace mx;

namespace {

struct Options {
    bool small = false;
    bool pgSmall = false;
    int runs = mx::bench::tinyOr(30, 2);
    int lines = mx::bench::tinyOr(20, 5);
};

struct Figures {
    QString engine;
    double postTyped = 0, postRules = 0, postBare = 0, reverseRules = 0, reverseBare = 0, password = 0;
};

using mx::bench::median;

using mx::bench::timedMs;

// The indexes the posting's lookups stand on, all the schema's own.
void checkIndexes(Connection &c) {
    bench::checkSchemaIndexes(c, {{"outdetail", "mainintno"},
                                  {"cproduct", "cuintno,spintno"},
                                  {"customer", "id"},
                                  {"provider", "id"},
                                  {"bank", "id"}});
}

// The bare side's statements fail loudly too, so that a mistake cannot pass for speed.
void must(QSqlQuery &q) {
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
}
void prepare(QSqlQuery &q, const QString &sql) {
    if (!q.prepare(sql))
        throw DatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}

struct Doc {
    QString number;
    QString customerKey, customerId;
};

struct Sample {
    QString intno, spmc;
    double dj = 0;
    QString pvintno, gsbh, sphh;
};

Figures runOn(const DbSettings &settings, const Options &o, bool small) {
    Figures f;
    f.engine = settings.engine;
    Tfrdm dm;
    dm.connectDatabase(settings);
    Connection &c = dm.ADOCon;
    {
        bench::Scale scale = bench::Scale::forRun(small);
        std::printf("[%s] generating %s scale ...\n", qPrintable(settings.engine), small ? "small" : "full");
        std::fflush(stdout);
        const double ms = timedMs([&] { bench::generate(c, scale).print(stdout); });
        std::printf("  generated in %.0f s\n", ms / 1000);
    }
    checkIndexes(c);

    Session s;
    s.OperatorNo = kAdministratorNo;
    OperatorPrompts prompts;
    prompts.confirm = [](const QString &) { return true; };
    prompts.password = [](const QString &) { return QStringLiteral("473"); };
    // the reversal asks for the password as the command does: the full salted hash check is part
    // of its figure; timed here on its own as well
    const double fullCheck = timedMs([&] { verifyOperatorPassword(c, s.OperatorNo, QStringLiteral("473")); });
    const QString bank = c.scalar(QStringLiteral("select id from bank order by intno limit 1")).toString();

    // customers with no sample entries, and samples with plenty of stock
    QList<QPair<QString, QString>> customers;
    {
        QSqlQuery q =
            c.exec(QStringLiteral("select intno, id from customer where id is not null and id <> '' "
                                  "order by intno limit :n"),
                   {{QStringLiteral("n"), 3 * (o.runs + 2)}});
        while (q.next())
            customers << qMakePair(q.value(0).toString(), q.value(1).toString());
    }
    if (customers.size() < 3 * (o.runs + 2))
        throw DatabaseError(QStringLiteral("not enough customers"));
    QList<Sample> samples;
    {
        QSqlQuery q =
            c.exec(QStringLiteral("select intno, spmc, dj, pvintno, gsbh, sphh from product order by "
                                  "intno limit :n offset 1000"),
                   {{QStringLiteral("n"), o.lines}});
        while (q.next())
            samples << Sample{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
        // no customer has these samples yet: every posting adds its 20 entries
        c.exec(QStringLiteral("delete from cproduct where spintno in "
                              "(select intno from product order by intno limit :n offset 1000)"),
               {{QStringLiteral("n"), o.lines}});
        c.exec(QStringLiteral("update product set sl = 1000000, ss = 1000 where intno in "
                              "(select intno from product order by intno limit :n offset 1000)"),
               {{QStringLiteral("n"), o.lines}});
    }

    const QDate today = QDate::currentDate();
    auto makeDoc = [&](int customer) {
        Doc d;
        d.customerKey = customers[customer].first;
        d.customerId = customers[customer].second;
        d.number = createNewDocument(c, DocKind::Sales, s, today).number;
        lookupParty(c, DocKind::Sales, d.number, d.customerId);
        Transaction t(c);
        for (const Sample &sm : samples) {
            c.exec(QStringLiteral(
                       "insert into outdetail (intno, mainintno, spintno, spmc, ss, sl_s, sl, dj_n, "
                       "rebate, taxrate, deduck, pay, pass, cancel) values (:k, :m, :sp, :mc, 1, 6, 6, "
                       ":dj, 100, 0, 0, 1, :f, :f)"),
                   {{QStringLiteral("k"), nextLineKey(c, QStringLiteral("outdetail"))},
                    {QStringLiteral("m"), d.number},
                    {QStringLiteral("sp"), sm.intno},
                    {QStringLiteral("mc"), sm.spmc},
                    {QStringLiteral("dj"), sm.dj},
                    {QStringLiteral("f"), false}});
        }
        t.commit();
        return d;
    };
    auto editor = [&](const Doc &d) {
        EditorState e;
        e.editable = true;
        e.currentLineKey =
            c.scalar(QStringLiteral(
                         "select intno from outdetail where mainintno = :p order by intno desc limit 1"),
                     {{QStringLiteral("p"), d.number}})
                .toString();
        e.boxes.partyCode = d.customerId;
        e.boxes.bankId = bank;
        e.boxes.billDate = today;
        e.boxes.currency = QStringLiteral("人民币");
        return e;
    };

    // A document as the editor makes it, with the editor's hold on it; posted under that hold.
    struct Typed {
        Doc doc;
        std::unique_ptr<DocumentWatch> watch;
        std::unique_ptr<Dataset> lines;
        QString currentLine;
    };
    auto typedDoc = [&](int customer) {
        auto t = std::make_unique<Typed>();
        Doc &d = t->doc;
        d.customerKey = customers[customer].first;
        d.customerId = customers[customer].second;
        DocumentWatch::Editor ed;
        ed.editorClass = QStringLiteral("Tfroutdetail");
        ed.docNo = [&d] { return d.number; };
        ed.stored = [] { return true; };
        ed.closing = [] { return false; };
        ed.commitCell = [] {};
        ed.cancelEdits = [] {};
        ed.close = [] {};
        ed.connection = &c;
        ed.headerTable = QStringLiteral("outlist");
        t->watch = std::make_unique<DocumentWatch>(ed);
        // 新开单
        d.number = createNewDocument(c, DocKind::Sales, s, today).number;
        t->watch->readNow();
        t->lines = std::make_unique<Dataset>(&c, QStringLiteral("AQoutdetail"));
        Dataset &lines = *t->lines;
        lines.setCheckFields({QStringLiteral("mainintno")});
        lines.addSql(QStringLiteral("select * from outdetail"));
        lines.addSql(QStringLiteral("where mainintno=:p1"));
        lines.addSql(QStringLiteral("order by intno"));
        lines.setParam(QStringLiteral("p1"), d.number);
        lines.open();
        t->watch->watchLines(&lines);
        const HoldScope held(c, t->watch.get());
        // the customer's code typed and left
        lookupParty(c, DocKind::Sales, d.number, d.customerId);
        for (const Sample &sm : samples) {
            // 新增, then the line typed into the grid and the column left, which recalculates
            const QString key = addEmptyLine(c, DocKind::Sales, d.number);
            lines.refresh();
            lines.locate(QStringLiteral("intno"), key);
            lines.edit();
            lines.setValue(QStringLiteral("spintno"), sm.intno);
            lines.setValue(QStringLiteral("pvintno"), sm.pvintno);
            lines.setValue(QStringLiteral("gsbh"), sm.gsbh);
            lines.setValue(QStringLiteral("sphh"), sm.sphh);
            lines.setValue(QStringLiteral("spmc"), sm.spmc);
            lines.setValue(QStringLiteral("sl_s"), 6);
            lines.setValue(QStringLiteral("dj_n"), sm.dj);
            lines.setValue(QStringLiteral("ss"), 1);
            lines.setValue(QStringLiteral("pay"), 1);
            lines.post();
            t->currentLine = key;
            EditorState e;
            e.currentLineKey = key;
            e.boxes.partyCode = d.customerId;
            e.boxes.bankId = bank;
            e.boxes.billDate = today;
            e.boxes.currency = QStringLiteral("人民币");
            recalculate(c, DocKind::Sales, d.number, e);
            lines.refresh();
        }
        return t;
    };

    // the same writes as bare prepared statements: the recalculation's line and header updates,
    // the party, the account, the header and lines marked, each sample, the new sample entries
    auto barePost = [&](const Doc &d, qint64 bareKey) {
        Transaction t(c);
        QSqlQuery line(c.db()), sample(c.db()), entry(c.db()), q(c.db());
        prepare(line, QStringLiteral(
                          "update outdetail set ss = ?, sl = ?, dj_r = ?, dj_t = ?, amount = ?, rest = ?, "
                          "bankid = ?, customerintno = ?, customerid = ?, customername = ?, billdate = ?, "
                          "billname = ?, billtype = ?, hbzl = ? where intno = ?"));
        prepare(sample,
                QStringLiteral("update product set ss = ss - ?, sl = sl - ?, sl_out_m = sl_out_m + ?, "
                               "sl_out_y = sl_out_y + ? where intno = ?"));
        // the entry copies the sample's own columns, as the rules' entry does
        prepare(entry, QStringLiteral(
                           "insert into cproduct (intno, cuintno, spintno, spmc, dj, hbzl, pintno, orderid, "
                           "barcode, splb, splb1, l1, w1, h1, spmc1, units, spbzxh, spbzxh1, l, w, h, spnh, "
                           "spmz, spzz, sptj, splbh, spbs, spds, spzs, spdate, xgdate, opname, remark) "
                           "select ?, ?, intno, spmc, ?, ?, pintno, orderid, barcode, splb, splb1, l1, w1, "
                           "h1, spmc1, units, spbzxh, spbzxh1, l, w, h, spnh, spmz, spzz, sptj, splbh, spbs, "
                           "spds, spzs, spdate, xgdate, opname, remark from product where intno = ?"));
        QSqlQuery keys(c.db());
        prepare(keys, QStringLiteral("select intno from outdetail where mainintno = ? order by intno"));
        keys.addBindValue(d.number);
        must(keys);
        QStringList lineKeys;
        while (keys.next())
            lineKeys << keys.value(0).toString();
        const QString date = today.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        double run = 0;
        for (int i = 1; i < lineKeys.size(); ++i) {
            const Sample &sm = samples[i - 1];
            run += 6 * sm.dj - 1;
            for (const QVariant &v :
                 {QVariant(1.0), QVariant(6.0), QVariant(sm.dj), QVariant(sm.dj), QVariant(6 * sm.dj),
                  QVariant(run), QVariant(bank), QVariant(d.customerKey), QVariant(d.customerId),
                  QVariant(QStringLiteral("x")), QVariant(date), QVariant(QStringLiteral("销售单")),
                  QVariant(QStringLiteral("01")), QVariant(QStringLiteral("人民币")), QVariant(lineKeys[i])})
                line.addBindValue(v);
            must(line);
        }
        // the recalculation's header: the party as looked up, the carry-over line, the totals and boxes
        prepare(q, QStringLiteral(
                       "update outlist set customerintno = ?, customerid = ?, customername = ?, balance = ? "
                       "where intno = ?"));
        for (const QVariant &v : {QVariant(d.customerKey), QVariant(d.customerId),
                                  QVariant(QStringLiteral("x")), QVariant(0.0), QVariant(d.number)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral("update outdetail set rest = ? where intno = ?"));
        q.addBindValue(0.0);
        q.addBindValue(lineKeys.value(0));
        must(q);
        prepare(q, QStringLiteral(
                       "update outlist set amount = ?, rest = ?, deduck = ?, pay = ?, hjss = ?, hjsl = ?, "
                       "customerid = ?, customername = ?, persondeal = ?, rebate = ?, billdate = ?, "
                       "summary = ?, bankid = ?, employeename = ?, djh = ?, remark = ?, hbzl = ?, "
                       "taxrate = ?, freightname = ?, freighttel = ? where intno = ?"));
        for (const QVariant &v : {QVariant(run),
                                  QVariant(run),
                                  QVariant(0.0),
                                  QVariant(20.0),
                                  QVariant(20.0),
                                  QVariant(120.0),
                                  QVariant(d.customerId),
                                  QVariant(QStringLiteral("x")),
                                  QVariant(QString()),
                                  QVariant(100.0),
                                  QVariant(date),
                                  QVariant(QStringLiteral("x")),
                                  QVariant(bank),
                                  QVariant(QString()),
                                  QVariant(QString()),
                                  QVariant(QString()),
                                  QVariant(QStringLiteral("人民币")),
                                  QVariant(0.0),
                                  QVariant(QString()),
                                  QVariant(QString()),
                                  QVariant(d.number)})
            q.addBindValue(v);
        must(q);
        prepare(
            q, QStringLiteral(
                   "update customer set balance = balance + ?, amount = amount + ?, amount_y = amount_y + ?, "
                   "pay = pay + ?, pay_y = pay_y + ? where id = ?"));
        for (const QVariant &v : {QVariant(run), QVariant(run), QVariant(run), QVariant(20.0), QVariant(20.0),
                                  QVariant(d.customerId)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral(
                       "update bank set balance = balance + ?, amount = amount + ?, amount_y = amount_y + ? "
                       "where id = ?"));
        for (const QVariant &v : {QVariant(20.0), QVariant(20.0), QVariant(20.0), QVariant(bank)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral(
                       "update outlist set pass = ?, billname = ?, billtype = ?, opno2 = ? where intno = ?"));
        for (const QVariant &v :
             {QVariant(true), QVariant(QStringLiteral("销售单")), QVariant(QStringLiteral("01")),
              QVariant(QStringLiteral("473")), QVariant(d.number)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral("update outdetail set pass = ? where mainintno = ?"));
        q.addBindValue(true);
        q.addBindValue(d.number);
        must(q);
        for (const Sample &sm : samples) {
            for (const QVariant &v :
                 {QVariant(1.0), QVariant(6.0), QVariant(6.0), QVariant(6.0), QVariant(sm.intno)})
                sample.addBindValue(v);
            must(sample);
            for (const QVariant &v :
                 {QVariant(counterText(bareKey++)), QVariant(d.customerKey), QVariant(sm.dj),
                  QVariant(QStringLiteral("人民币")), QVariant(sm.intno)})
                entry.addBindValue(v);
            must(entry);
        }
        t.commit();
    };
    auto bareReverse = [&](const Doc &d) {
        Transaction t(c);
        QSqlQuery sample(c.db()), q(c.db());
        prepare(
            q, QStringLiteral(
                   "update customer set balance = balance - ?, amount = amount - ?, amount_y = amount_y - ?, "
                   "pay = pay - ?, pay_y = pay_y - ? where id = ?"));
        for (const QVariant &v : {QVariant(100.0), QVariant(100.0), QVariant(100.0), QVariant(20.0),
                                  QVariant(20.0), QVariant(d.customerId)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral(
                       "update bank set balance = balance - ?, amount = amount - ?, amount_y = amount_y - ? "
                       "where id = ?"));
        for (const QVariant &v : {QVariant(20.0), QVariant(20.0), QVariant(20.0), QVariant(bank)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral("update outlist set cancel = ?, opno3 = ? where intno = ?"));
        for (const QVariant &v : {QVariant(true), QVariant(QStringLiteral("473")), QVariant(d.number)})
            q.addBindValue(v);
        must(q);
        prepare(q, QStringLiteral("update outdetail set cancel = ? where mainintno = ?"));
        q.addBindValue(true);
        q.addBindValue(d.number);
        must(q);
        prepare(sample,
                QStringLiteral("update product set ss = ss + ?, sl = sl + ?, sl_out_m = sl_out_m - ?, "
                               "sl_out_y = sl_out_y - ? where intno = ?"));
        for (const Sample &sm : samples) {
            for (const QVariant &v :
                 {QVariant(1.0), QVariant(6.0), QVariant(6.0), QVariant(6.0), QVariant(sm.intno)})
                sample.addBindValue(v);
            must(sample);
        }
        t.commit();
    };

    std::vector<double> postTyped, postRules, postBare, revRules, revBare;
    int next = 0;
    for (int run = -2; run < o.runs; ++run) { // two warm-up runs
        const std::unique_ptr<Typed> typed = typedDoc(next++);
        const Doc &a = typed->doc;
        const Doc b = makeDoc(next++);
        const Doc inserted = makeDoc(next++);
        DocActionResult r;
        // 过帐 from the editor: its boxes, its current line, under its hold on the document
        EditorState shown = editor(a);
        shown.currentLineKey = typed->currentLine;
        const double pt = timedMs([&] {
            const HoldScope held(c, typed->watch.get());
            r = postDocument(c, DocKind::Sales, a.number, shown, s, prompts);
        });
        if (!r.done())
            throw DatabaseError(QStringLiteral("posting refused: ") + r.message);
        typed->watch->unwatch(typed->lines.get());
        typed->lines->close();
        const EditorState e = editor(inserted);
        const double pr =
            timedMs([&] { r = postDocument(c, DocKind::Sales, inserted.number, e, s, prompts); });
        if (!r.done())
            throw DatabaseError(QStringLiteral("posting refused: ") + r.message);
        const qint64 keys = drawKeys(c, QStringLiteral("cproduct"), o.lines); // the bare side's keys, untimed
        const double pb = timedMs([&] { barePost(b, keys); });
        const double rr = timedMs([&] {
            r = reverseDocument(c, DocKind::Sales, a.number, {a.customerId, bank}, s, prompts);
        });
        if (!r.done())
            throw DatabaseError(QStringLiteral("reversal refused: ") + r.message);
        const double rb = timedMs([&] { bareReverse(b); });
        if (run < 0)
            continue;
        postTyped.push_back(pt);
        postRules.push_back(pr);
        postBare.push_back(pb);
        revRules.push_back(rr);
        revBare.push_back(rb);
    }
    f.postTyped = median(postTyped);
    f.postRules = median(postRules);
    f.postBare = median(postBare);
    f.reverseRules = median(revRules);
    f.reverseBare = median(revBare);
    f.password = fullCheck;
    return f;
}

void print(const Figures &f, const Options &o) {
    std::printf("\n[%s] %d-line sales document, median of %d runs\n", qPrintable(f.engine), o.lines, o.runs);
    std::printf("  posting   typed in the editor, 过帐's path %7.2f ms   bare SQL %7.2f ms   ratio %.2fx\n",
                f.postTyped, f.postBare, f.postTyped / f.postBare);
    std::printf("  posting   rules on lines inserted by SQL   %7.2f ms   bare SQL %7.2f ms   ratio %.2fx\n",
                f.postRules, f.postBare, f.postRules / f.postBare);
    // the bare reversal does the same password check as the command
    std::printf("  reversal  rules %7.2f ms   bare SQL + password check %7.2f ms   ratio %.2fx   (password check "
                "%.1f ms, in both)\n",
                f.reverseRules, f.reverseBare + f.password, f.reverseRules / (f.reverseBare + f.password), f.password);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--small"))
            o.small = true;
        else if (!std::strcmp(argv[i], "--pg-small"))
            o.pgSmall = true;
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--lines") && i + 1 < argc)
            o.lines = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: posting_bench [--small] [--pg-small] [--runs N] [--lines N]\n");
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
        bench::useTemporaryProgramFolder(dir);
        const Figures lite = runOn(loadDbSettings(dir.path()), o, o.small);
        print(lite, o);

        bench::ScratchPgDatabase pg;
        if (!pg.settings()) {
            std::printf("\nPostgreSQL: no server named (run through tests/pg.sh)\n");
            return 0;
        }
        const Figures server = runOn(*pg.settings(), o, o.small || o.pgSmall);
        print(lite, o);
        print(server, o);
        std::printf("\nPostgreSQL / SQLite: posting %.1fx, reversal %.1fx (rules)\n",
                    server.postRules / lite.postRules, server.reverseRules / lite.reverseRules);
    } catch (const Exception &e) {
        std::fprintf(stderr, "posting_bench: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "posting_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
