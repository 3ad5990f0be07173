#pragma once
// An office of several PCs on one database, for the load test and its benchmark.
//
// Each PC is a thread with a connection of its own and goes through the sales editor's steps by
// calling the rules as the editor does: 新开单 (a new document with its carry-over line and one
// empty line), the customer's code typed and left, five lines typed by sample code with a quantity
// and now and then a payment, 刷新, 过帐 and closing the editor. Every 10th document is reopened
// after posting and reversed (冲数), every 20th new one is voided (作废) instead of posted.
//
// Afterwards check() holds the database against what the PCs typed and against the documents
// themselves, with plain SQL and none of the rules' code:
// - every customer balance and total, account balance and sample stock figure moved by exactly
//   what the posted, unreversed documents of the run say;
// - every customer-sample pair of a posted document of the run has exactly one row, a new one
//   with the sample's prices; rows that were there before are unchanged;
// - every posted document has its carry-over line and all the lines its PC typed, as typed;
// - numbers are unique, and every number the counter handed out is a document or was voided;
// - no failure reached a PC but the refusal of a write whose row is gone or no longer in its
//   document; on PostgreSQL the server broke no deadlock among the PCs.
//
//   mx::load::OfficeLoad office(mainConnection, settings, options);
//   office.prepare();   // pools and the figures before
//   office.run();       // the PCs, for options.seconds
//   office.check();     // violations by invariant, empty when all hold

#include "benchcommon.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/recalc.h"
#include "domestic/reversal.h"
#include "shell/session.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace mx::load {

struct Options {
    int clients = 8;
    double seconds = 30;
    int customers = 0; // the first N customers are the ones served (0: all of them)
    int samples = 0;   // the first N samples are the ones sold (0: all of them)
    int linesPerDoc = 5;
    int reverseEvery = 10;
    int voidEvery = 20;
    quint64 seed = 4711;
};

// The refusal a PC may meet: a write whose row another PC deleted or moved.
inline bool isStaleRowRefusal(const QString &message) {
    return message.contains(QStringLiteral("该记录已被其他用户删除或修改"));
}

struct TypedLine {
    QString key, spintno;
    double ss = 0, sl_s = 0, dj = 0, pay = 0;
    double sl() const { return ss * sl_s; }
    double amount() const { return sl() * dj; }
};

struct DocRecord {
    enum State { Open, Posted, Reversed, Voided };
    QString number, customerId, bankId;
    QList<TypedLine> lines;
    State state = Open;
    int client = 0;
};

struct ClientResult {
    QList<DocRecord> docs;
    QStringList failures; // what reached the PC and should not have
    QStringList refusals; // stale-row refusals met (the PC refreshed and typed again)
    std::vector<double> postMs;
    int posted = 0, reversed = 0, voided = 0;
    std::map<QString, std::pair<double, int>> steps; // ms spent and times, by editor step
};

struct Figures {
    int clients = 0;
    double seconds = 0;
    int posted = 0, reversed = 0, voided = 0, failures = 0, refusals = 0;
    double docsPerSecond = 0, postP50 = 0, postP95 = 0, postMax = 0;
};

using mx::bench::percentile;

class OfficeLoad {
public:
    OfficeLoad(Connection &main, DbSettings settings, Options o)
        : m_c(main), m_settings(std::move(settings)), m_o(o) {}

    // Reads the customers, accounts and samples the PCs will use and the figures before the run.
    void prepare() {
        m_customers.clear();
        m_samples.clear();
        m_banks.clear();
        {
            QSqlQuery q = m_c.exec(QStringLiteral("select intno, id from customer where id is not null and id <> '' "
                                                  "order by intno"));
            while (q.next() && (m_o.customers <= 0 || m_customers.size() < m_o.customers))
                m_customers.push_back({q.value(0).toString(), q.value(1).toString()});
        }
        {
            QSqlQuery q = m_c.exec(QStringLiteral("select id from bank where id is not null and id <> '' order by intno"));
            while (q.next())
                m_banks << q.value(0).toString();
        }
        {
            QSqlQuery q = m_c.exec(QStringLiteral("select intno, gsbh, sl_s, dj, dj_j, spmc from product "
                                                  "where gsbh is not null and gsbh <> '' and sl_s > 0 order by intno"));
            while (q.next() && (m_o.samples <= 0 || int(m_samples.size()) < m_o.samples))
                m_samples.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                                     q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString()});
        }
        if (m_customers.isEmpty() || m_banks.isEmpty() || m_samples.empty())
            throw DatabaseError(QStringLiteral("load: the database needs customers, accounts and samples"));
        m_sampleByKey.clear();
        for (const SampleRow &s : m_samples)
            m_sampleByKey.insert(s.intno, s);

        m_deadlocksBefore = deadlocks();
        m_lastBefore = m_c.scalar(QStringLiteral("select max(intno) from outlist")).toString();
        m_counterBefore = counter();
        m_before = snapshot();
        m_pairsBefore.clear();
        QSqlQuery q = m_c.exec(QStringLiteral("select intno, cuintno, spintno, dj, dj_j from cproduct"));
        while (q.next())
            m_pairsBefore.insert(q.value(0).toString(),
                                 {q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                                  q.value(4).toDouble()});
        m_results.clear();
    }

    // The PCs at work, all started together, each until the time is up (a document under way is
    // finished). Returns the figures of the run.
    Figures run() {
        m_results.assign(m_o.clients, {});
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < m_o.clients; ++i)
            threads.emplace_back([this, i, &ready, &go] { client(i, ready, go); });
        while (ready.load() < m_o.clients)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QElapsedTimer t;
        t.start();
        go = true;
        for (std::thread &th : threads)
            th.join();
        Figures f;
        f.clients = m_o.clients;
        f.seconds = t.elapsed() / 1000.0;
        std::vector<double> all;
        for (const ClientResult &r : m_results) {
            f.posted += r.posted;
            f.reversed += r.reversed;
            f.voided += r.voided;
            f.failures += r.failures.size();
            f.refusals += r.refusals.size();
            all.insert(all.end(), r.postMs.begin(), r.postMs.end());
        }
        f.docsPerSecond = f.seconds > 0 ? f.posted / f.seconds : 0;
        f.postP50 = percentile(all, 0.5);
        f.postP95 = percentile(all, 0.95);
        f.postMax = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
        return f;
    }

    const std::vector<ClientResult> &results() const { return m_results; }

    // Violations by invariant: "failures", "deadlocks", "balances", "stock", "customer samples",
    // "documents", "numbers". An invariant that holds has no entry.
    QMap<QString, QStringList> check() {
        QMap<QString, QStringList> v;
        // the same failure on many documents is told once, with how often it came
        QMap<QString, int> failures;
        for (const ClientResult &r : m_results)
            for (const QString &f : r.failures)
                ++failures[f.section(QStringLiteral(", "), 1, -1)];
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            v[QStringLiteral("failures")] << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
        checkDeadlocks(v);
        checkFigures(v);
        checkCustomerSamples(v);
        checkDocuments(v);
        checkNumbers(v);
        for (QStringList &l : v) {
            if (l.size() > 20) {
                const int more = l.size() - 20;
                l = l.mid(0, 20);
                l << QStringLiteral("... and %1 more").arg(more);
            }
        }
        return v;
    }

private:
    struct CustomerRow {
        QString intno, id;
    };
    struct SampleRow {
        QString intno, gsbh;
        double sl_s = 0, dj = 0, dj_j = 0;
        QString spmc;
    };
    struct PairRow {
        QString cuintno, spintno;
        double dj = 0, dj_j = 0;
    };

    static QVariantMap bools() { return {{QStringLiteral("t"), true}, {QStringLiteral("f"), false}}; }

    qint64 counter() const {
        return m_c.scalar(QStringLiteral("select intno from nextno where tablename = 'outlist'"))
            .toString()
            .trimmed()
            .toLongLong();
    }

    // Every figure posting may move, by "table.key.column".
    QHash<QString, double> snapshot() const {
        QHash<QString, double> out;
        const QList<QPair<QString, QStringList>> sets = {
            {QStringLiteral("customer"),
             {"balance", "amount", "amount_y", "deduck", "deduck_y", "pay", "pay_y"}},
            {QStringLiteral("bank"), {"balance", "amount", "amount_y", "pay", "pay_y", "deduck", "deduck_y"}},
            {QStringLiteral("product"), {"ss", "sl", "sl_out_m", "sl_out_y", "sl_in_m", "sl_in_y"}},
        };
        for (const auto &[table, cols] : sets) {
            const QString key = table == QLatin1String("product") ? QStringLiteral("intno") : QStringLiteral("id");
            QSqlQuery q = m_c.exec(QStringLiteral("select %1, %2 from %3").arg(key, cols.join(QLatin1Char(',')), table));
            while (q.next()) {
                const QString k = table + QLatin1Char('.') + q.value(0).toString() + QLatin1Char('.');
                for (int i = 0; i < cols.size(); ++i)
                    out.insert(k + cols[i], q.value(i + 1).toDouble());
            }
        }
        return out;
    }

    static bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); }

    // ---- one PC

    void client(int n, std::atomic<int> &ready, std::atomic<bool> &go) {
        ClientResult &r = m_results[n];
        const QString name = QStringLiteral("office_pc%1").arg(n);
        bool counted = false;
        try {
            Connection c(name);
            c.open(m_settings);
            ++ready;
            counted = true;
            while (!go.load())
                std::this_thread::yield();
            Pc pc{*this, c, r, n, std::mt19937_64(m_o.seed * 1000 + n)};
            pc.work();
        } catch (const std::exception &e) {
            if (!counted) // a PC that cannot connect must not keep the others waiting
                ++ready;
            r.failures << QStringLiteral("PC %1, stopped: %2").arg(n).arg(QString::fromUtf8(e.what()));
        }
    }

    struct Pc {
        OfficeLoad &o;
        Connection &c;
        ClientResult &r;
        int n;
        std::mt19937_64 rng;
        Session s;
        OperatorPrompts prompts;
        std::unique_ptr<Dataset> lines;
        QDate today = QDate::currentDate();

        int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

        // Runs one step of the editor, adding its time to the step's tally.
        template <class F>
        auto timed(const char *step, F f) {
            const auto t0 = std::chrono::steady_clock::now();
            struct Tally {
                ClientResult &r;
                const char *step;
                std::chrono::steady_clock::time_point t0;
                ~Tally() {
                    auto &s = r.steps[QString::fromUtf8(step)];
                    s.first += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                    ++s.second;
                }
            } tally{r, step, t0};
            return f();
        }

        void work() {
            s.OperatorNo = kAdministratorNo;
            prompts.confirm = [](const QString &) { return true; };
            prompts.password = [](const QString &) { return kAdministratorNo; };
            // the editor's line dataset, as the data module makes it: a line written back must
            // still belong to the document it was read with
            lines = std::make_unique<Dataset>(&c, QStringLiteral("AQoutdetail"));
            lines->setCheckFields({QStringLiteral("mainintno")});
            QElapsedTimer t;
            t.start();
            // the PCs count their documents from different places, so that the office as a whole
            // reverses and voids at an even pace from the start rather than all at once
            const int stagger = o.m_o.voidEvery > 0 ? n * o.m_o.voidEvery / std::max(1, o.m_o.clients) : 0;
            for (int doc = 1 + stagger; t.elapsed() < o.m_o.seconds * 1000; ++doc) {
                const bool voiding = o.m_o.voidEvery > 0 && doc % o.m_o.voidEvery == 0;
                const bool reversing = !voiding && o.m_o.reverseEvery > 0 && doc % o.m_o.reverseEvery == 0;
                r.docs.push_back({});
                DocRecord &d = r.docs.back();
                d.client = n;
                guarded(QStringLiteral("document"), [&] { document(d, voiding); });
                // as the editor: a voided document took its lines with it, and its number may
                // already be another PC's new document, whose blank lines are not ours
                closeEditor(d.state == DocRecord::Voided ? QString() : d.number);
                if (reversing && d.state == DocRecord::Posted) {
                    guarded(QStringLiteral("reversal of %1").arg(d.number), [&] { reverse(d); });
                    closeEditor(d.number);
                }
            }
        }

        // What the error window would show: kept as a failure.
        template <class F>
        void guarded(const QString &what, F f) {
            try {
                f();
            } catch (const std::exception &e) {
                r.failures << QStringLiteral("PC %1, %2: %3").arg(n).arg(what, QString::fromUtf8(e.what()));
                // the operator reads the error window before going on
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }

        // Closing the editor: its line dataset and the empty lines of its document.
        void closeEditor(const QString &docNo) {
            guarded(QStringLiteral("closing"), [&] {
                lines->close();
                if (!docNo.isEmpty()) // no document: the editor never opened
                    timed("close", [&] { return deleteEmptyLines(c, DocKind::Sales, docNo, added); });
                added.clear();
            });
        }

        // the lines this PC's editor added to its document
        QStringList added;
        // the document this PC's editor shows
        QString openDoc;

        void openLines(const QString &no) {
            openDoc = no;
            lines->close();
            lines->clearSql();
            lines->clearParams();
            lines->addSql(QStringLiteral("select * from outdetail"));
            lines->addSql(QStringLiteral("where mainintno=:p1"));
            lines->addSql(QStringLiteral("order by intno"));
            lines->setParam(QStringLiteral("p1"), no);
            lines->open();
        }

        // 新增
        QString addLine() {
            const QString key = timed("新增", [&] { return addEmptyLine(c, DocKind::Sales, openDoc); });
            added << key;
            timed("line reread", [&] { lines->refresh(); });
            lines->locate(QStringLiteral("intno"), key);
            return key;
        }

        EditorState editor(const DocRecord &d) {
            EditorState e;
            e.editable = true;
            if (lines->isActive() && !lines->isEmpty())
                e.currentLineKey = lines->value(QStringLiteral("intno")).toString();
            e.boxes.partyCode = d.customerId;
            e.boxes.billDate = today;
            e.boxes.bankId = d.bankId;
            e.boxes.taxRate = 0;
            return e;
        }

        // The code typed into the code box on the current (empty) line, then the quantity and the
        // payment typed into the grid.
        void typeLine(const DocRecord &d, const SampleRow &sample, TypedLine &l) {
            // each query is finished before the line is written: on a shared SQLite file an
            // unfinished read keeps an old snapshot, which cannot then take the write lock
            QVariantMap found;
            QVariant maker;
            timed("code lookup", [&] {
                QSqlQuery q = c.exec(QStringLiteral("SELECT * from product where gsbh=:p1"),
                                     {{QStringLiteral("p1"), sample.gsbh}});
                while (q.next()) {
                    if (q.value(QStringLiteral("gsbh")).toString() == sample.gsbh) {
                        for (const char *f : {"intno", "pvintno", "gsbh", "sphh", "spmc", "sl_s", "dj_j", "dj"})
                            found.insert(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
                        break;
                    }
                }
                q.finish();
                if (found.isEmpty())
                    return;
                QSqlQuery pv = c.exec(QStringLiteral("SELECT * from provider where intno=:p1"),
                                      {{QStringLiteral("p1"), found.value("pvintno")}});
                if (pv.next())
                    maker = pv.value(QStringLiteral("id"));
            });
            if (found.isEmpty())
                throw DatabaseError(QStringLiteral("sample %1 not found").arg(sample.gsbh));
            lines->edit();
            lines->setValue(QStringLiteral("spintno"), found.value("intno"));
            if (maker.isValid()) {
                lines->setValue(QStringLiteral("djh"), maker);
                lines->setValue(QStringLiteral("pvid"), maker);
            }
            for (const char *f : {"pvintno", "gsbh", "sphh", "spmc", "sl_s"})
                lines->setValue(QString::fromLatin1(f), found.value(f));
            lines->setValue(QStringLiteral("dj_w"), found.value("dj_j"));
            lines->setValue(QStringLiteral("dj_n"), found.value("dj"));
            lines->setValue(QStringLiteral("ss"), 1);
            lines->setValue(QStringLiteral("js"), 0);
            lines->setValue(QStringLiteral("sl"), 0);
            timed("line write", [&] { lines->post(); });
            refresh(d);
            lines->locate(QStringLiteral("intno"), l.key);
            // the grid: cartons, and a payment on some lines
            lines->edit();
            lines->setValue(QStringLiteral("ss"), l.ss);
            if (l.pay != 0)
                lines->setValue(QStringLiteral("pay"), l.pay);
            timed("line write", [&] { lines->post(); });
        }

        // 刷新
        void refresh(const DocRecord &d) {
            const int row = lines->recNo();
            const RecalcResult rr = timed("刷新", [&] { return recalculate(c, DocKind::Sales, d.number, editor(d)); });
            if (rr.outcome == RecalcOutcome::Done) {
                timed("line reread", [&] { lines->refresh(); });
                if (row >= 0 && row < lines->recordCount())
                    lines->moveTo(row);
            }
        }

        // One line of a document, typed again after a stale-row refusal (the operator refreshes
        // and types it anew) up to three times.
        void line(DocRecord &d, bool first) {
            const SampleRow &sample = o.m_samples[between(0, int(o.m_samples.size()) - 1)];
            TypedLine l;
            l.spintno = sample.intno;
            l.ss = between(1, 5);
            l.sl_s = sample.sl_s;
            l.dj = sample.dj;
            l.pay = between(0, 3) == 0 ? between(1, 200) : 0;
            for (int attempt = 0;; ++attempt) {
                try {
                    if (first && attempt == 0) {
                        // the empty line 新开单 added
                        lines->last();
                        l.key = lines->value(QStringLiteral("intno")).toString();
                    } else if (l.key.isEmpty() || !lines->locate(QStringLiteral("intno"), l.key)) {
                        // a line still in the document is typed again, a lost one added anew
                        l.key = addLine();
                    }
                    typeLine(d, sample, l);
                    d.lines << l;
                    return;
                } catch (const Exception &e) {
                    if (!isStaleRowRefusal(e.message()) || attempt >= 2)
                        throw;
                    {
                        // where the line went, for the report
                        QSqlQuery w = c.exec(QStringLiteral("select mainintno, spmc from outdetail where intno = :p1"),
                                             {{QStringLiteral("p1"), l.key}});
                        const QString where = w.next() ? QStringLiteral("now under %1 (%2)")
                                                             .arg(w.value(0).toString(), w.value(1).toString())
                                                       : QStringLiteral("gone");
                        r.refusals << QStringLiteral("PC %1, %2 line %3 %4: %5")
                                          .arg(n)
                                          .arg(d.number, l.key, where, e.message());
                    }
                    lines->cancel();
                    lines->refresh();
                }
            }
        }

        void document(DocRecord &d, bool voiding) {
            // 新开单
            d.number = timed("新开单", [&] { return createNewDocument(c, DocKind::Sales, s, today).number; });
            d.customerId = o.m_customers[between(0, int(o.m_customers.size()) - 1)].id;
            d.bankId = o.m_banks[between(0, int(o.m_banks.size()) - 1)];
            openLines(d.number);
            addLine();
            // the customer's code typed and left
            const PartyLookup p = timed("customer code", [&] { return lookupParty(c, DocKind::Sales, d.number, d.customerId); });
            if (!p.found)
                throw DatabaseError(QStringLiteral("customer %1 not found").arg(d.customerId));
            lines->refresh();
            const int count = voiding ? 2 : o.m_o.linesPerDoc;
            for (int i = 0; i < count; ++i)
                line(d, i == 0);
            refresh(d);
            if (voiding) {
                const DocActionResult v = timed("作废", [&] { return voidDocument(c, DocKind::Sales, d.number, true, prompts); });
                if (!v.done())
                    throw Refusal(QStringLiteral("作废 %1: %2").arg(d.number, v.message));
                d.state = DocRecord::Voided;
                ++r.voided;
                return;
            }
            const auto t0 = std::chrono::steady_clock::now();
            const DocActionResult pr = timed("过帐", [&] { return postDocument(c, DocKind::Sales, d.number, editor(d), s, prompts); });
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (!pr.done())
                throw Refusal(QStringLiteral("过帐 %1: %2").arg(d.number, pr.message));
            r.postMs.push_back(ms);
            d.state = DocRecord::Posted;
            ++r.posted;
        }

        // Reopened from the list (read-only, posted) and 冲数 with the codes its boxes show.
        void reverse(DocRecord &d) {
            ReversalCodes codes;
            {
                QSqlQuery h = c.exec(QStringLiteral("select customerid, bankid from outlist where intno = :p1"),
                                     {{QStringLiteral("p1"), d.number}});
                if (!h.next())
                    throw DatabaseError(QStringLiteral("document %1 is gone").arg(d.number));
                codes = {h.value(0).toString(), h.value(1).toString()};
            }
            openLines(d.number);
            const DocActionResult rr = timed("冲数", [&] { return reverseDocument(c, DocKind::Sales, d.number, codes, s, prompts); });
            if (!rr.done())
                throw Refusal(QStringLiteral("冲数 %1: %2").arg(d.number, rr.message));
            d.state = DocRecord::Reversed;
            ++r.reversed;
        }
    };

    // ---- the invariants

    QList<const DocRecord *> allDocs() const {
        QList<const DocRecord *> out;
        for (const ClientResult &r : m_results)
            for (const DocRecord &d : r.docs)
                if (!d.number.isEmpty())
                    out << &d;
        return out;
    }

    // Deadlocks the server broke among the PCs (PostgreSQL only; -1 on SQLite, where a writer
    // waits for the one write lock and none can arise).
    qint64 deadlocks() const {
        if (!m_c.isPostgres())
            return -1;
        m_c.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
        return m_c.scalar(QStringLiteral("select deadlocks from pg_stat_database where datname = current_database()"))
            .toLongLong();
    }

    // The PCs take their rows in one order, so the server never has to break a deadlock; one
    // that is broken costs the losing PC a second's wait and a rerun of its work.
    void checkDeadlocks(QMap<QString, QStringList> &v) {
        if (m_deadlocksBefore < 0)
            return;
        // a server process reports its counts when its PC has gone, a moment after
        qint64 now = deadlocks();
        for (int i = 0; i < 10 && now == m_deadlocksBefore; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = deadlocks();
        }
        if (now != m_deadlocksBefore)
            v[QStringLiteral("deadlocks")] << QStringLiteral("the server broke %1 deadlocks").arg(now - m_deadlocksBefore);
    }

    void checkFigures(QMap<QString, QStringList> &v) {
        QHash<QString, double> expected = m_before;
        auto add = [&](const QString &key, double d) { expected[key] += d; };
        QVariantMap p = bools();
        p.insert(QStringLiteral("b"), m_lastBefore);
        // the customers and accounts, by the headers of the posted, unreversed documents of the run
        QSqlQuery h = m_c.exec(QStringLiteral("select customerid, bankid, amount, deduck, pay from outlist "
                                              "where intno > :b and pass = :t and cancel = :f"),
                               p);
        while (h.next()) {
            const QString cu = QStringLiteral("customer.") + h.value(0).toString() + QLatin1Char('.');
            const QString bk = QStringLiteral("bank.") + h.value(1).toString() + QLatin1Char('.');
            const double amount = h.value(2).toDouble(), deduck = h.value(3).toDouble(), pay = h.value(4).toDouble();
            add(cu + "balance", amount + deduck - pay);
            add(cu + "amount", amount);
            add(cu + "amount_y", amount);
            add(cu + "deduck", deduck);
            add(cu + "deduck_y", deduck);
            add(cu + "pay", pay);
            add(cu + "pay_y", pay);
            add(bk + "balance", pay);
            add(bk + "amount", pay);
            add(bk + "amount_y", pay);
        }
        // the samples, by the lines of those documents
        QSqlQuery l = m_c.exec(QStringLiteral("select d.spintno, sum(d.sl), sum(d.ss) from outdetail d "
                                              "join outlist h on h.intno = d.mainintno "
                                              "where h.intno > :b and h.pass = :t and h.cancel = :f "
                                              "and d.spintno is not null and d.spintno <> '' group by d.spintno"),
                               p);
        while (l.next()) {
            const QString k = QStringLiteral("product.") + l.value(0).toString() + QLatin1Char('.');
            const double sl = l.value(1).toDouble(), ss = l.value(2).toDouble();
            add(k + "sl", -sl);
            add(k + "ss", -ss);
            add(k + "sl_out_m", sl);
            add(k + "sl_out_y", sl);
        }
        const QHash<QString, double> now = snapshot();
        QStringList keys = expected.keys();
        for (const QString &k : now.keys())
            if (!expected.contains(k))
                keys << k;
        std::sort(keys.begin(), keys.end());
        for (const QString &k : keys) {
            const double want = expected.value(k), got = now.value(k);
            if (!near(got, want)) {
                const QString group = k.startsWith(QLatin1String("product.")) ? QStringLiteral("stock")
                                                                              : QStringLiteral("balances");
                v[group] << QStringLiteral("%1 is %2, the documents say %3 (before %4)")
                                .arg(k)
                                .arg(got, 0, 'f', 4)
                                .arg(want, 0, 'f', 4)
                                .arg(m_before.value(k), 0, 'f', 4);
            }
        }
    }

    void checkCustomerSamples(QMap<QString, QStringList> &v) {
        QStringList &out = v[QStringLiteral("customer samples")];
        QSet<QString> pairsBefore;
        for (const PairRow &r : m_pairsBefore)
            pairsBefore.insert(r.cuintno + QLatin1Char('/') + r.spintno);
        QHash<QString, int> rowsOf;
        QHash<QString, PairRow> now;
        QSqlQuery q = m_c.exec(QStringLiteral("select intno, cuintno, spintno, dj, dj_j from cproduct"));
        int rows = 0;
        QSet<QString> keys;
        while (q.next()) {
            ++rows;
            const QString key = q.value(0).toString();
            if (keys.contains(key))
                out << QStringLiteral("cproduct key %1 twice").arg(key);
            keys.insert(key);
            const PairRow r{q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(), q.value(4).toDouble()};
            now.insert(key, r);
            ++rowsOf[r.cuintno + QLatin1Char('/') + r.spintno];
        }
        for (auto it = m_pairsBefore.cbegin(); it != m_pairsBefore.cend(); ++it) {
            const auto n = now.constFind(it.key());
            if (n == now.cend())
                out << QStringLiteral("cproduct %1 is gone").arg(it.key());
            else if (n->cuintno != it->cuintno || n->spintno != it->spintno || n->dj != it->dj || n->dj_j != it->dj_j)
                out << QStringLiteral("cproduct %1 changed").arg(it.key());
        }
        QVariantMap p = bools();
        p.insert(QStringLiteral("b"), m_lastBefore);
        // every sample of a posted document of the run, reversed ones included: reversal leaves the entry
        QSqlQuery pairs = m_c.exec(QStringLiteral("select distinct h.customerintno, d.spintno from outdetail d "
                                                  "join outlist h on h.intno = d.mainintno "
                                                  "where h.intno > :b and h.pass = :t "
                                                  "and d.spintno is not null and d.spintno <> ''"),
                                   p);
        QSet<QString> wanted = pairsBefore;
        while (pairs.next()) {
            const QString cu = pairs.value(0).toString(), sp = pairs.value(1).toString();
            const QString pair = cu + QLatin1Char('/') + sp;
            if (rowsOf.value(pair) != 1 && !pairsBefore.contains(pair))
                out << QStringLiteral("customer %1, sample %2: %3 rows").arg(cu, sp).arg(rowsOf.value(pair));
            wanted.insert(pair);
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const QString pair = it->cuintno + QLatin1Char('/') + it->spintno;
            if (m_pairsBefore.contains(it.key()))
                continue;
            if (!wanted.contains(pair)) {
                out << QStringLiteral("cproduct %1 (%2) belongs to no posted document").arg(it.key(), pair);
                continue;
            }
            const auto s = m_sampleByKey.constFind(it->spintno);
            if (s != m_sampleByKey.cend() && (!near(it->dj, s->dj) || !near(it->dj_j, s->dj_j)))
                out << QStringLiteral("cproduct %1: prices %2/%3, the sample's %4/%5")
                           .arg(it.key())
                           .arg(it->dj)
                           .arg(it->dj_j)
                           .arg(s->dj)
                           .arg(s->dj_j);
        }
        if (out.isEmpty())
            v.remove(QStringLiteral("customer samples"));
    }

    void checkDocuments(QMap<QString, QStringList> &v) {
        QStringList &out = v[QStringLiteral("documents")];
        // the state each PC left its documents in, by number (a voided number may come back)
        QHash<QString, const DocRecord *> live;
        for (const DocRecord *d : allDocs())
            if (d->state != DocRecord::Voided)
                live.insert(d->number, d);

        QHash<QString, QList<QVariantList>> linesOf;
        {
            QSqlQuery q = m_c.exec(QStringLiteral("select mainintno, intno, spintno, spmc, ss, sl, amount, pay, "
                                                  "pass, cancel from outdetail where mainintno > :b order by intno"),
                                   {{QStringLiteral("b"), m_lastBefore}});
            while (q.next()) {
                QVariantList row;
                for (int i = 1; i < 10; ++i)
                    row << q.value(i);
                linesOf[q.value(0).toString()] << row;
            }
        }
        QSqlQuery h = m_c.exec(QStringLiteral("select intno, pass, cancel, customerid, bankid, amount, pay, deduck "
                                              "from outlist where intno > :b order by intno"),
                               {{QStringLiteral("b"), m_lastBefore}});
        QSet<QString> headers;
        while (h.next()) {
            const QString no = h.value(0).toString();
            headers.insert(no);
            const bool pass = h.value(1).toBool(), cancel = h.value(2).toBool();
            const DocRecord *d = live.value(no);
            if (!d) {
                out << QStringLiteral("%1 is in the database but no PC has it").arg(no);
                continue;
            }
            const bool wantPass = d->state == DocRecord::Posted || d->state == DocRecord::Reversed;
            const bool wantCancel = d->state == DocRecord::Reversed;
            if (pass != wantPass || cancel != wantCancel) {
                out << QStringLiteral("%1: pass %2 cancel %3, PC %4 left it %5")
                           .arg(no)
                           .arg(pass)
                           .arg(cancel)
                           .arg(d->client)
                           .arg(int(d->state));
                continue;
            }
            if (!pass)
                continue; // a document a failure left open
            double amount = 0, pay = 0;
            for (const TypedLine &l : d->lines) {
                amount += l.amount();
                pay += l.pay;
            }
            if (h.value(3).toString() != d->customerId || h.value(4).toString() != d->bankId)
                out << QStringLiteral("%1: customer %2 account %3, typed %4 %5")
                           .arg(no, h.value(3).toString(), h.value(4).toString(), d->customerId, d->bankId);
            if (!near(h.value(5).toDouble(), amount) || !near(h.value(6).toDouble(), pay) ||
                !near(h.value(7).toDouble(), 0))
                out << QStringLiteral("%1: amount %2 pay %3 deduck %4, the typed lines make %5 and %6")
                           .arg(no)
                           .arg(h.value(5).toDouble())
                           .arg(h.value(6).toDouble())
                           .arg(h.value(7).toDouble())
                           .arg(amount)
                           .arg(pay);
            const QList<QVariantList> rows = linesOf.value(no);
            if (rows.isEmpty() || rows.first()[2].toString() != kCarryOverName) {
                out << QStringLiteral("%1: no carry-over line first").arg(no);
                continue;
            }
            if (rows.size() != d->lines.size() + 1)
                out << QStringLiteral("%1: %2 lines, PC %3 typed %4").arg(no).arg(rows.size() - 1).arg(d->client).arg(d->lines.size());
            QHash<QString, QVariantList> byKey;
            for (const QVariantList &row : rows) {
                byKey.insert(row[0].toString(), row);
                if (row[7].toBool() != true || row[8].toBool() != wantCancel)
                    out << QStringLiteral("%1: line %2 marked pass %3 cancel %4")
                               .arg(no, row[0].toString())
                               .arg(row[7].toBool())
                               .arg(row[8].toBool());
            }
            for (const TypedLine &l : d->lines) {
                const auto row = byKey.constFind(l.key);
                if (row == byKey.cend()) {
                    out << QStringLiteral("%1: line %2 typed by PC %3 is missing").arg(no, l.key).arg(d->client);
                    continue;
                }
                const QVariantList &x = *row;
                if (x[1].toString() != l.spintno || !near(x[3].toDouble(), l.ss) || !near(x[4].toDouble(), l.sl()) ||
                    !near(x[5].toDouble(), l.amount()) || !near(x[6].toDouble(), l.pay))
                    out << QStringLiteral("%1: line %2 holds sample %3 ss %4 sl %5 amount %6 pay %7, typed %8 %9 %10 "
                                          "%11 %12")
                               .arg(no, l.key, x[1].toString())
                               .arg(x[3].toDouble())
                               .arg(x[4].toDouble())
                               .arg(x[5].toDouble())
                               .arg(x[6].toDouble())
                               .arg(l.spintno)
                               .arg(l.ss)
                               .arg(l.sl())
                               .arg(l.amount())
                               .arg(l.pay);
            }
        }
        for (auto it = live.cbegin(); it != live.cend(); ++it)
            if (!headers.contains(it.key()))
                out << QStringLiteral("%1 of PC %2 is not in the database").arg(it.key()).arg((*it)->client);
        // lines of no document of the run
        for (auto it = linesOf.cbegin(); it != linesOf.cend(); ++it)
            if (!headers.contains(it.key()))
                out << QStringLiteral("%1 lines under %2, which is no document").arg(it->size()).arg(it.key());
        if (out.isEmpty())
            v.remove(QStringLiteral("documents"));
    }

    void checkNumbers(QMap<QString, QStringList> &v) {
        QStringList &out = v[QStringLiteral("numbers")];
        const qint64 after = counter();
        auto number = [](qint64 value) {
            QString s = QStringLiteral("%1").arg(value, 10, 10, QLatin1Char('0'));
            s[4] = QLatin1Char('C');
            return s;
        };
        QSet<QString> handedOut;
        for (qint64 x = m_counterBefore; x < after; ++x)
            handedOut.insert(number(x));
        // the last numbers drawn may have been voided and given back: the counter stands before them
        QSet<QString> givenBack;
        for (const DocRecord *d : allDocs())
            if (d->state == DocRecord::Voided && givenBack.size() < 1000)
                givenBack.insert(number(after + givenBack.size()));
        QHash<QString, int> liveCount;
        QSet<QString> voided;
        for (const DocRecord *d : allDocs()) {
            const bool backOnCounter = givenBack.contains(d->number) && d->state == DocRecord::Voided;
            if (!handedOut.contains(d->number) && !backOnCounter)
                out << QStringLiteral("PC %1 got %2, outside what the counter handed out (%3 to %4)")
                           .arg(d->client)
                           .arg(d->number, number(m_counterBefore), number(after - 1));
            if (d->state == DocRecord::Voided)
                voided.insert(d->number);
            else if (++liveCount[d->number] == 2)
                out << QStringLiteral("%1 held by two documents at once").arg(d->number);
        }
        QSet<QString> existing;
        QSqlQuery q = m_c.exec(QStringLiteral("select intno from outlist where intno > :b"),
                               {{QStringLiteral("b"), m_lastBefore}});
        while (q.next())
            existing.insert(q.value(0).toString());
        QStringList gaps;
        for (const QString &n : handedOut)
            if (!existing.contains(n) && !voided.contains(n))
                gaps << n;
        std::sort(gaps.begin(), gaps.end());
        for (const QString &g : gaps)
            out << QStringLiteral("%1 is neither a document nor voided").arg(g);
        for (const QString &e : existing)
            if (!handedOut.contains(e))
                out << QStringLiteral("%1 is a document the counter has not handed out yet").arg(e);
        if (out.isEmpty())
            v.remove(QStringLiteral("numbers"));
    }

    Connection &m_c;
    DbSettings m_settings;
    Options m_o;
    QList<CustomerRow> m_customers;
    QStringList m_banks;
    std::vector<SampleRow> m_samples;
    QHash<QString, SampleRow> m_sampleByKey;
    QString m_lastBefore;
    qint64 m_counterBefore = 0;
    qint64 m_deadlocksBefore = -1;
    QHash<QString, double> m_before;
    QHash<QString, PairRow> m_pairsBefore;
    std::vector<ClientResult> m_results;
};

} // namespace mx::load
