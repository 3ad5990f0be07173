/*
 * Fills an empty database with generated benchmark rows at the counts of a Scale. generate()
 * builds a Generator that first draws providers, customers, banks, employees, categories and
 * samples into memory. It then writes the domestic, money and export documents, and each posted
 * document moves the in-memory tallies and stock as it is written. Only after that does it write
 * the master rows, so they carry the final balances and stock. Every row goes through one
 * TableWriter per table, which buffers rows in schema column order and sends them as prepared
 * multi-row inserts, and each phase ends with flushAll(). One seeded Rng makes every random
 * choice, and all of it runs inside a single transaction, so the order of calls fixes the output.
 */
#pragma once
// Benchmark data: fills a new database at a chosen scale, straight through the schema.
//
//   mx::Connection conn;                  // or the data module's ADOCon
//   conn.open(settings);
//   mx::ensureSchema(conn);
//   mx::bench::Scale scale;               // full scale; mx::bench::Scale::small() for a quick run,
//                                         // Scale::forRun(small) as a bench's arguments ask
//   scale.samples = 20000;                // any count may be changed
//   mx::bench::Counts n = mx::bench::generate(conn, scale);
//   n.print(stdout);                      // rows per table
//
// Works on SQLite and PostgreSQL alike: one transaction, prepared multi-row inserts, every value
// bound. Every column of a table is written (the ones not filled get 0, false, "" or NULL by kind),
// so a schema change needs no change here unless a column the generator fills goes away.
//
// What the rows look like:
// - keys as the program makes them: zero-padded counters (10 characters, 6 for manufacturers,
//   customers and group-tree nodes); document numbers YYMM + sequence by kind ("J" purchases,
//   "C" customer-side goods documents, plain for money and export documents), the sequence
//   restarting each month; `nextno` left pointing after the last number of each counter;
// - documents spread evenly over Scale::months months ending with Scale::lastDay, in date order;
//   the older ones mostly posted (`pass`), a few reversed (`cancel`), the last month's about half;
// - every domestic and money document starts with its carry-over line "上期结转" (counted in
//   Scale::domesticLines), trade lines take real samples with their prices, quantities and
//   running balances; money lines are accounts;
// - posted documents move the parties' balances (customer, provider, bank) and the samples'
//   stock, which land in the master rows (balance, rest, month and year totals, sl, ss ...).
// The same Scale::seed gives the same rows (for the same lastDay).
//
// The database must not hold samples or documents yet (throws mx::DatabaseError otherwise).

#include "benchcommon.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/schema.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace mx::bench {

// Row targets, period and seed read by Generator. The member defaults are the full scale, and
// small() and tiny() start from them and lower most of the counts.
struct Scale {
    int samples = 100000;          // product
    int providers = 1000;          // provider (manufacturers, the supplier side)
    int customers = 5000;          // customer
    int customerSamples = 20000;   // cproduct (distinct customer/sample pairs)
    int employees = 40;            // employee
    int banks = 12;                // bank
    int domesticDocs = 200000;     // over the 8 domestic and money header tables
    // Each domestic document gets one carry-over line, so trade documents share what remains after
    // docs and the money lines are taken out. That share is raised to one line per trade document
    // when it would be smaller.
    int domesticLines = 1000000;   // over their 8 line tables, carry-over lines included
    int exportDocs = 3000;         // quotations, export orders, export documents
    int exportLines = 30000;
    int months = 24;               // documents spread over this many months ...
    // The default is taken when the Scale is constructed. An invalid date here makes the Generator
    // use the current date instead.
    QDate lastDay = QDate::currentDate(); // ... ending with this day
    // Seeds the std::mt19937_64 inside Rng. Every draw comes from that one engine in call order,
    // so adding or moving a draw anywhere changes every row drawn after it.
    quint64 seed = 20240501;

    // The scale for a run of a few seconds.
    static Scale small() {
        // Starts from the full defaults, so employees, banks, lastDay and seed keep the values
        // Scale() gives them.
        Scale s;
        s.samples = 5000;
        s.providers = 100;
        s.customers = 500;
        s.customerSamples = 2000;
        s.domesticDocs = 5000;
        s.domesticLines = 25000;
        s.exportDocs = 200;
        s.exportLines = 2000;
        s.months = 6;
        return s;
    }

    // A few hundred rows of each kind: the scale of a bench's tiny run (benchcommon.h).
    static Scale tiny() {
        // Also starts from Scale(), so lastDay and seed keep their defaults while every count and
        // the month span shrink.
        Scale s;
        s.samples = 300;
        s.providers = 10;
        s.customers = 30;
        s.customerSamples = 100;
        s.employees = 4;
        s.banks = 3;
        s.domesticDocs = 200;
        s.domesticLines = 1000;
        s.exportDocs = 20;
        s.exportLines = 100;
        s.months = 3;
        return s;
    }

    // The scale a bench generates: tiny in a tiny run, else small or full as asked.
    static Scale forRun(bool small) { return tinyScale() ? tiny() : small ? Scale::small() : Scale(); }
};

// Result of a run: rows per table name, read from each writer after the commit, and the elapsed
// wall time.
struct Counts {
    std::map<QString, qint64> rows; // table -> rows written
    double seconds = 0;
    // Sums the per-table counts; an empty map gives 0.
    qint64 total() const {
        qint64 n = 0;
        for (const auto &[t, c] : rows)
            n += c;
        return n;
    }
    // Prints the total line first, then one line per table in the map's key order, with names
    // padded to 14 characters and counts to 10.
    void print(FILE *out) const {
        std::fprintf(out, "generated %lld rows in %.1f s\n", static_cast<long long>(total()), seconds);
        for (const auto &[t, c] : rows)
            std::fprintf(out, "  %-14s %10lld\n", qPrintable(t), static_cast<long long>(c));
    }
};

namespace detail {

// Rows of one table, collected and written as prepared multi-row inserts. Column slots come from
// the schema; set() fills the current row, push() ends it.
class TableWriter {
public:
    // Looks the table up in the schema and keeps every column except kind "ai", in schema order.
    // m_index maps each lower-cased name to its slot, and m_defaults holds the per-kind value that
    // each fresh row starts from. A table the schema does not know throws DatabaseError.
    TableWriter(Connection &c, const char *table) : m_c(c), m_table(QString::fromLatin1(table)) {
        const TableDef *t = findTable(m_table);
        if (!t)
            throw DatabaseError(QStringLiteral("generator: unknown table %1").arg(m_table));
        for (const ColumnDef &col : t->columns) {
            if (qstrcmp(col.kind, "ai") == 0)
                continue; // counters number themselves
            m_names << QString::fromLatin1(col.name);
            m_index.insert(QString::fromLatin1(col.name).toLower(), m_names.size() - 1);
            m_defaults.push_back(defaultFor(col.kind));
        }
        // Sets the rows per statement to 900 bound values divided by the column count, never below
        // 1. For example, 45 columns give 20 rows per insert, and a table with more than 900
        // columns still gets 1.
        m_batchRows = std::max(1, 900 / static_cast<int>(m_names.size())); // well under any parameter limit
        // The first row starts from the defaults here; push() resets every later row in the same
        // way.
        m_row = m_defaults;
    }
    TableWriter(const TableWriter &) = delete;

    // Resolves a name to its slot without lower-casing it. Because the index keys are lower-cased,
    // a name with capitals is not found and throws. Loops that write many rows resolve their slots
    // once and then use set(int, ...).
    int col(const char *name) const {
        const int i = m_index.value(QString::fromLatin1(name), -1);
        if (i < 0)
            throw DatabaseError(QStringLiteral("generator: %1 has no column %2").arg(m_table, QLatin1String(name)));
        return i;
    }
    bool has(const char *name) const { return m_index.contains(QString::fromLatin1(name)); }
    // The slot is not checked, so it must come from col().
    void set(int col, const QVariant &v) { m_row[col] = v; }
    // An unknown name throws through col(), so a typo stops the run instead of dropping the value.
    void set(const char *name, const QVariant &v) { m_row[col(name)] = v; }
    // for the columns only some tables of a family have
    void setIf(const char *name, const QVariant &v) {
        // Unlike set(), a name this table lacks is ignored rather than thrown.
        const int i = m_index.value(QString::fromLatin1(name), -1);
        if (i >= 0)
            m_row[i] = v;
    }
    // Appends the current row's values to the flat pending list and resets the row to the
    // defaults, so columns left unset on the next row get defaults again. m_rows counts the row at
    // once, even before it reaches the database.
    void push() {
        m_pending.insert(m_pending.end(), m_row.begin(), m_row.end());
        m_row = m_defaults;
        ++m_rows;
        // A batch that reaches m_batchRows is sent right away; a shorter batch waits for flush().
        if (++m_inBatch == m_batchRows)
            flush();
    }
    // Sends the pending rows, and does nothing when none are waiting. A full batch reuses one
    // query prepared once for m_batchRows rows. A shorter tail gets a one-off statement prepared
    // for exactly m_inBatch rows.
    void flush() {
        if (m_inBatch == 0)
            return;
        QSqlQuery *q = nullptr;
        QSqlQuery partial(m_c.db());
        if (m_inBatch == m_batchRows) {
            if (!m_full) {
                m_full = std::make_unique<QSqlQuery>(m_c.db());
                prepare(*m_full, m_batchRows);
            }
            q = m_full.get();
        } else {
            prepare(partial, m_inBatch);
            q = &partial;
        }
        // Values are bound by position in row-major order, matching prepare(). Value i belongs to
        // row i / columns and to column i % columns.
        for (int i = 0; i < static_cast<int>(m_pending.size()); ++i)
            q->bindValue(i, m_pending[i]);
        // On failure the pending values are kept and the exception leaves run() before its commit.
        if (!q->exec())
            throw DatabaseError(QStringLiteral("generator: %1: %2").arg(m_table, q->lastError().text()));
        m_pending.clear();
        m_inBatch = 0;
    }
    qint64 rows() const { return m_rows; }
    QString table() const { return m_table; }

private:
    // Maps a column kind to its default: "f" gives 0.0, "b" gives false, "i" gives 0, "t" and "m"
    // give an empty string, and any other kind gives a null QVariant.
    static QVariant defaultFor(const char *kind) {
        const QByteArray k(kind);
        if (k == "f")
            return 0.0;
        if (k == "b")
            return false;
        if (k == "i")
            return 0;
        if (k == "t" || k == "m")
            return QStringLiteral("");
        return {}; // dates and pictures stay NULL
    }
    // Builds one statement with one placeholder group per row. For example, 3 columns and 2 rows
    // give values (?,?,?),(?,?,?). A statement the driver refuses to prepare throws DatabaseError.
    void prepare(QSqlQuery &q, int rows) {
        const QString one = QLatin1Char('(') + QStringList(m_names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                                .arg(m_table, m_names.join(QLatin1Char(',')), QStringList(rows, one).join(QLatin1Char(',')));
        if (!q.prepare(sql))
            throw DatabaseError(QStringLiteral("generator: %1: %2").arg(m_table, q.lastError().text()));
    }

    Connection &m_c;
    QString m_table;
    // Column names in insert order; a slot is an index into this list.
    QStringList m_names;
    // Maps each lower-cased column name to its slot.
    QHash<QString, int> m_index;
    // Holds the per-slot defaults, the row being filled, and the values of every row pushed since
    // the last flush, flattened row after row.
    std::vector<QVariant> m_defaults, m_row, m_pending;
    // Rows per full statement, and rows currently waiting in m_pending.
    int m_batchRows = 1, m_inBatch = 0;
    // Rows pushed over the writer's life, which Counts reports.
    qint64 m_rows = 0;
    // The full-batch query, created at the first full flush and reused for every later one.
    std::unique_ptr<QSqlQuery> m_full;
};

// Left-fills a decimal number with zeros up to width without ever cutting it. For example, pad(7,
// 6) gives 000007, while pad(1234567, 6) stays 1234567.
inline QString pad(qint64 n, int width) { return QString::number(n).rightJustified(width, QLatin1Char('0')); }
inline double money(double v) { return std::round(v * 100.0) / 100.0; }

// Converts UTF-8 literals into QStrings, which the Chinese word lists in this file need.
inline QStringList utf8List(std::initializer_list<const char *> items) {
    QStringList out;
    for (const char *s : items)
        out << QString::fromUtf8(s);
    return out;
}

// Each helper builds a fresh distribution on every call over the one engine. The sequence of
// values therefore depends only on the seed and the order of calls.
struct Rng {
    std::mt19937_64 g;
    explicit Rng(quint64 seed) : g(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); } // inclusive
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; }
    // The list must not be empty, since the index is drawn from 0 to size - 1.
    const QString &pick(const QStringList &l) { return l[between(0, static_cast<int>(l.size()) - 1)]; }
    // Returns n random decimal digits, leading zeros included; for example, digits(3) can give
    // 042.
    QString digits(int n) {
        QString s(n, QLatin1Char('0'));
        for (int i = 0; i < n; ++i)
            s[i] = QLatin1Char(static_cast<char>('0' + between(0, 9)));
        return s;
    }
};

// Balance and stock tallies of a party, account or sample over the generated documents.
struct Tally {
    // opening is the value drawn before any document and never changes afterwards. balance starts
    // equal to it, and addTo() moves it.
    double opening = 0, balance = 0;
    double amountM = 0, payM = 0, deduckM = 0; // last month
    double amountY = 0, payY = 0, deduckY = 0; // last day's year
};

// A provider, customer or bank held in memory: contact fields for its master row and for document
// headers, plus its running Tally.
struct Party {
    QString intno, id, name, addr, tel, fax, persondeal, movetel, email;
    Tally t;
};

// A product row held in memory. Its descriptive fields are copied into document lines, cproduct
// and product, and stock() adds to its stock counts.
struct Sample {
    QString intno, gsbh, barcode, sphh, spmc, spmc1, units, spbzxh, spbzxh1, splb, splb1, splbh, spbs;
    QString pintno, orderid;
    // Index into m_providers, or -1 when no providers were drawn.
    int provider = 0;
    double dj_j = 0, dj = 0, sl_s = 0, spnh = 0, l = 0, w = 0, h = 0, l1 = 0, w1 = 0, h1 = 0, spmz = 0, spzz = 0,
           sptj = 0;
    QDateTime spdate;
    // Stock in units: opening comes from makeMasters, and in and out, along with their month and
    // year parts, are sums of absolute quantities. The final stock written is opening + in - out.
    double opening = 0, in = 0, out = 0, inM = 0, outM = 0, inY = 0, outY = 0;
};

// Selects which in-memory list a document kind takes its party from; Account takes a bank.
enum class Side { Customer, Supplier, Account };

// One domestic document kind: its header and line tables, its billtype code, the names written on
// lines and headers, its summary prefix, its party side, its share, its number letter, whether its
// lines are accounts, and its balance sign.
struct Kind {
    const char *header, *lines, *billtype, *lineName, *headerName, *prefix;
    Side side;
    // A relative share for std::discrete_distribution. The eight shares listed below add up to
    // 1.0.
    double weight;
    char letter;  // 'J', 'C' or 0 (plain number)
    bool money;
    int sign;     // +1 the document raises the party's balance, -1 lowers it, 0 an order
};

// Built once as a function-local static. The index of a kind in this vector is what writeDomestic
// stores for each document and uses to select that kind's counters.
inline const std::vector<Kind> &domesticKinds() {
    static const std::vector<Kind> kinds = {
        {"outlist", "outdetail", "01", "销售单", "销售单", "销售商品:", Side::Customer, 0.33, 'C', false, +1},
        {"inlist", "indetail", "02", "进货单", "进货单", "购进商品:", Side::Supplier, 0.22, 'J', false, +1},
        {"dhlist", "dhdetail", "03", "订货单", "客户订货单", "订货商品:", Side::Customer, 0.08, 'C', false, 0},
        {"outbacklist", "outbackdetail", "05", "销售退货单", "销售退货单", "销售退货商品:", Side::Customer, 0.04, 'C',
         false, -1},
        {"inbacklist", "inbackdetail", "06", "进货退货单", "进货退货单", "购进退货商品:", Side::Supplier, 0.03, 'J',
         false, -1},
        {"getlist", "getdetail", "13", "收款单", "收款单", "收款:", Side::Customer, 0.16, 0, true, -1},
        {"putlist", "putdetail", "14", "付款单", "付款单", "付款:", Side::Supplier, 0.10, 0, true, -1},
        {"tranlist", "trandetail", "28", "转帐单", "转帐单", "转帐:", Side::Account, 0.04, 0, true, +1},
    };
    return kinds;
}

// Holds one run's state: the connection, the scale, the Rng, the period from m_first to m_last,
// the in-memory masters, and one writer per table created on first use.
class Generator {
public:
    Generator(Connection &c, const Scale &s) : m_c(c), m_s(s), m_rng(s.seed) {
        m_last = s.lastDay.isValid() ? s.lastDay : QDate::currentDate();
        // The period starts on the first day of the month that lies months - 1 months before
        // lastDay's month, and a months value below 1 counts as 1. For example, months = 3 with
        // lastDay in March starts the period on the first of January of that year.
        m_first = QDate(m_last.year(), m_last.month(), 1).addMonths(-(std::max(1, s.months) - 1));
    }

    // Checks six tables, then runs the phases in a fixed order inside one transaction. Masters
    // come first because documents pick parties and samples from them, and they are written after
    // the documents so their balances and stock include every posted document.
    Counts run() {
        QElapsedTimer timer;
        timer.start();
        // Any existing row in one of these tables throws before the transaction starts, so nothing
        // gets written.
        for (const char *t : {"product", "provider", "customer", "inlist", "outlist", "bjlist"})
            if (m_c.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toLongLong() > 0)
                throw DatabaseError(QStringLiteral("generator: the database already holds rows of %1").arg(QLatin1String(t)));
        Transaction tr(m_c);
        makeMasters();
        writeDomestic();
        writeExport();
        writeMasters();
        writeCustomerSamples();
        writeLookups();
        tr.commit();
        // Counts come from the writers, so a table whose writer was never created does not appear
        // in the map at all.
        for (auto &[name, w] : m_writers)
            m_counts.rows[name] = w->rows();
        m_counts.seconds = timer.elapsed() / 1000.0;
        return m_counts;
    }

private:
    // Creates the table's writer on its first request. The std::map owns it, so the reference
    // stays valid for the whole run.
    TableWriter &writer(const char *table) {
        const QString key = QString::fromLatin1(table);
        auto it = m_writers.find(key);
        if (it == m_writers.end())
            it = m_writers.emplace(key, std::make_unique<TableWriter>(m_c, table)).first;
        return *it->second;
    }
    // Sends each writer's leftover partial batch; every phase calls this at its end.
    void flushAll() {
        for (auto &[name, w] : m_writers)
            w->flush();
    }
    // Lets the connection convert the value into the form its database stores.
    QVariant dbTime(const QDateTime &dt) const { return m_c.toDb(QVariant(dt)); }
    // Uses midnight at the start of the day.
    QVariant dbDay(const QDate &d) const { return m_c.toDb(QVariant(d.startOfDay())); }
    // A date counts as "of the month" only when it falls in m_last's calendar month, and as "of
    // the year" only when it falls in m_last's calendar year.
    bool inLastMonth(const QDate &d) const { return d.year() == m_last.year() && d.month() == m_last.month(); }
    bool inLastYear(const QDate &d) const { return d.year() == m_last.year(); }
    // Picks a day uniformly from m_first to m_last, with both ends included.
    QDate randomDay() { return m_first.addDays(m_rng.between(0, static_cast<int>(m_first.daysTo(m_last)))); }
    QString person() { return m_rng.pick(m_surnames) + m_rng.pick(m_given); }
    // Builds the area, a dash, the digit 8 and seven random digits.
    QString phone(const QString &area) { return area + QLatin1Char('-') + QLatin1Char('8') + m_rng.digits(7); }
    // Builds 13 followed by nine random digits, eleven digits in all.
    QString mobile() { return QStringLiteral("13") + m_rng.digits(9); }

    // Appends the EAN-13 check digit to exactly twelve digits. Digits at even positions weigh 1
    // and those at odd positions weigh 3. A weighted sum of 87 gives (10 - 7) % 10 = 3, and a sum
    // of 90 gives 0.
    static QString ean13(const QString &twelve) {
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += (twelve[i].unicode() - '0') * (i % 2 ? 3 : 1);
        return twelve + QString::number((10 - sum % 10) % 10);
    }

    // ---- masters, kept in memory until the documents have moved their balances
    void makeMasters() {
        // Draws the masters in a fixed order of Rng calls: providers, customers, banks, employees,
        // and then samples. Nothing is written to the database here.
        const QStringList cities = utf8List({"义乌", "宁波", "温州", "杭州", "广州", "深圳", "东莞", "佛山", "厦门",
                                             "泉州", "苏州", "无锡", "青岛", "天津", "成都", "武汉", "长沙", "郑州"});
        const QStringList provWords = utf8List({"华美", "金辉", "鑫达", "恒丰", "宏远", "永盛", "新星", "富源", "长城",
                                                "东方", "明珠", "天成", "佳艺", "诚信"});
        const QStringList provKinds = utf8List({"工艺品厂", "制品有限公司", "日用品厂", "塑胶厂", "五金厂", "玩具厂"});
        const QStringList custKinds = utf8List({"贸易公司", "商行", "百货商店", "超市", "进出口有限公司", "批发部"});
        const QStringList streets = utf8List({"人民路", "解放路", "中山路", "建设路", "工业园区", "商贸城", "城北路"});
        m_surnames = utf8List({"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "朱", "胡"});
        m_given = utf8List({"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明",
                            "超", "秀英", "建华", "志强", "海燕"});

        // Builds one party: key pad(i + 1, keyWidth), the given id and name, a random address,
        // phone, fax, contact person and mobile, and an email made from the lower-cased id. In 30%
        // of cases it gets an opening balance between 0 and 20000; otherwise the opening is 0.
        auto makeParty = [&](int i, int keyWidth, const QString &id, const QString &name) {
            Party p;
            p.intno = pad(i + 1, keyWidth);
            p.id = id;
            p.name = name;
            const QString city = m_rng.pick(cities);
            p.addr = city + m_rng.pick(streets) + QString::number(m_rng.between(1, 999)) + QString::fromUtf8("号");
            p.tel = phone(QStringLiteral("0579"));
            p.fax = phone(QStringLiteral("0579"));
            p.persondeal = person();
            p.movetel = mobile();
            p.email = id.toLower() + QStringLiteral("@example.com");
            p.t.opening = p.t.balance = money(m_rng.chance(0.3) ? m_rng.real(0, 20000) : 0);
            return p;
        };
        // Providers get keys 000001, 000002, and so on, with ids P00001 and up; customers follow
        // the same pattern with C.
        for (int i = 0; i < m_s.providers; ++i)
            m_providers.push_back(makeParty(i, 6, QStringLiteral("P") + pad(i + 1, 5),
                                            m_rng.pick(cities) + m_rng.pick(provWords) + m_rng.pick(provKinds)));
        for (int i = 0; i < m_s.customers; ++i)
            m_customers.push_back(makeParty(i, 6, QStringLiteral("C") + pad(i + 1, 5),
                                            m_rng.pick(cities) + m_rng.pick(provWords) + m_rng.pick(custKinds)));
        const QStringList bankNames = utf8List({"现金", "工商银行", "农业银行", "中国银行", "建设银行", "交通银行",
                                                "招商银行", "浦发银行", "兴业银行", "民生银行"});
        // The first bank keeps its name as listed, and later banks add a city and a branch suffix.
        // Names repeat once banks outnumber the ten listed. Keys are 10 wide and ids run 101, 102,
        // and so on.
        for (int i = 0; i < m_s.banks; ++i) {
            QString name = bankNames[i % bankNames.size()];
            if (i > 0)
                name += m_rng.pick(cities) + QString::fromUtf8("支行");
            Party b = makeParty(i, 10, QString::number(101 + i), name);
            // Replaces the opening that makeParty drew with one between 50000 and 500000, so every
            // bank starts with funds.
            b.t.opening = b.t.balance = money(m_rng.real(50000, 500000));
            m_banks.push_back(b);
        }
        for (int i = 0; i < m_s.employees; ++i)
            m_employees << person();
        // Every document header picks an employee name, so a fallback name is added when employees
        // is 0.
        if (m_employees.isEmpty())
            m_employees << QString::fromUtf8("张三");

        // sample categories, each a node of the sample tree under its root
        const QStringList cats = utf8List({"花瓶", "茶具", "餐具", "收纳", "灯具", "相框", "钟表", "玩具", "文具",
                                           "厨具", "饰品", "家纺", "礼品", "园艺", "五金"});
        // Parallel to cats by index: the English name of each category.
        const QStringList catsEn = {"VASE", "TEA SET", "TABLEWARE", "STORAGE", "LAMP", "FRAME", "CLOCK", "TOY",
                                    "STATIONERY", "KITCHENWARE", "ORNAMENT", "TEXTILE", "GIFT", "GARDEN", "HARDWARE"};
        const QStringList adjectives = utf8List({"精品", "豪华", "经典", "时尚", "环保", "实用", "迷你", "多功能",
                                                 "欧式", "中式", "简约", "卡通"});
        const QStringList materials = utf8List({"不锈钢", "陶瓷", "玻璃", "竹制", "塑料", "木质", "布艺", "金属",
                                                "树脂", "硅胶"});
        // Parallel to adjectives by index, so a sample's English name uses the same adjective as
        // its Chinese name.
        const QStringList adjEn = {"FINE", "DELUXE", "CLASSIC", "FASHION", "ECO", "HANDY", "MINI", "MULTI",
                                   "EUROPEAN", "CHINESE", "SIMPLE", "CARTOON"};
        const QStringList unitNames = utf8List({"个", "只", "套", "件", "打", "箱"});
        // group keys after the root and the new office's own 样品资料库 (000002)
        for (int c = 0; c < cats.size(); ++c)
            m_categories.push_back({pad(c + 3, 6), QStringLiteral("000001") + pad(c + 3, 6), cats[c], catsEn[c],
                                    pad(c + 1, 2)});

        // Each sample draws, in this order, a category, an adjective, a material and a provider,
        // followed by its remaining fields. Its key is its index + 1, padded to 10 digits.
        m_samples.reserve(m_s.samples);
        for (int i = 0; i < m_s.samples; ++i) {
            Sample p;
            const int c = m_rng.between(0, static_cast<int>(m_categories.size()) - 1);
            const auto &cat = m_categories[c];
            const int a = m_rng.between(0, static_cast<int>(adjectives.size()) - 1);
            const int m = m_rng.between(0, static_cast<int>(materials.size()) - 1);
            p.intno = pad(i + 1, 10);
            p.pintno = cat.intno;
            p.orderid = cat.orderid;
            p.provider = m_providers.empty() ? -1 : m_rng.between(0, static_cast<int>(m_providers.size()) - 1);
            p.gsbh = QStringLiteral("GS") + pad(i + 1, 8);
            // Builds 69, three random digits and the 7-digit index, then the check digit. That
            // makes 13 digits while the index fits in 7.
            p.barcode = ean13(QStringLiteral("69") + m_rng.digits(3) + pad(i + 1, 7));
            // The sample's style number is the provider's id, a dash and a random four-digit
            // number, with X in place of the id when there are no providers.
            p.sphh = (p.provider >= 0 ? m_providers[p.provider].id : QStringLiteral("X")) + QLatin1Char('-') +
                     pad(m_rng.between(1, 9999), 4);
            p.spmc = adjectives[a] + materials[m] + cat.name + QString::number(m_rng.between(1, 99)) +
                     QString::fromUtf8("号");
            // Uses i % 1000, so English names repeat their number every thousand samples.
            p.spmc1 = adjEn[a] + QLatin1Char(' ') + cat.nameEn + QStringLiteral(" NO.") + QString::number(i % 1000);
            p.units = m_rng.pick(unitNames);
            p.splb = cat.name;
            p.splb1 = cat.nameEn;
            p.splbh = cat.code;
            p.spbs = QStringLiteral("CTN");
            // The purchase price lies between 1 and 200, and the sale price on the next line is
            // 15% to 60% above it, both rounded to cents.
            p.dj_j = money(m_rng.real(1, 200));
            p.dj = money(p.dj_j * m_rng.real(1.15, 1.6));
            // Pieces per carton: a multiple of 6 from 6 to 120.
            p.sl_s = m_rng.between(1, 20) * 6;
            p.spnh = m_rng.between(1, 6);
            p.l = m_rng.between(30, 80);
            p.w = m_rng.between(20, 60);
            p.h = m_rng.between(20, 60);
            p.l1 = m_rng.between(5, 30);
            p.w1 = m_rng.between(5, 30);
            p.h1 = m_rng.between(5, 40);
            // Converts the carton's centimetre sides into cubic metres rounded to three decimals.
            // For 50 x 40 x 30, 60000 / 1000 rounds to 60, and 60 / 1000 gives 0.06.
            p.sptj = std::round(p.l * p.w * p.h / 1000.0) / 1000.0;
            p.spzz = money(m_rng.real(2, 20));
            // spmz is spzz plus 0.5 to 2.
            p.spmz = money(p.spzz + m_rng.real(0.5, 2));
            p.spbzxh = QStringLiteral("%1x%2x%3CM").arg(p.l).arg(p.w).arg(p.h);
            p.spbzxh1 = p.spbzxh;
            // Sets the time between 08:00:00 and 17:59:59 on a random day of the period.
            p.spdate = QDateTime(randomDay(), QTime(m_rng.between(8, 17), m_rng.between(0, 59), m_rng.between(0, 59)));
            // Opening stock is a whole number of cartons, from 0 to 50 times sl_s.
            p.opening = m_rng.between(0, 50) * p.sl_s;
            m_samples.push_back(std::move(p));
        }
    }

    // A sample-tree node: intno is its 6-digit key, starting at 000003; orderid is 000001 followed
    // by that key; and code is its 2-digit position, starting at 01.
    struct Category {
        QString intno, orderid, name, nameEn, code;
    };

    // ---- domestic and money documents
    void writeDomestic() {
        const auto &kinds = domesticKinds();
        // With no documents requested, nothing is written and nextno is left untouched.
        const int docs = std::max(0, m_s.domesticDocs);
        if (docs == 0)
            return;
        // which kind each document is, then how many item lines it gets (carry-over lines aside)
        std::vector<uint8_t> kindOf(docs);
        // The kind shares feed a discrete distribution whose result indexes domesticKinds().
        std::vector<double> weights;
        for (const Kind &k : kinds)
            weights.push_back(k.weight);
        std::discrete_distribution<int> kindDist(weights.begin(), weights.end());
        qint64 moneyItems = 0, tradeDocs = 0;
        std::vector<uint8_t> items(docs, 0);
        // The first pass fixes each document's kind. Money documents get 1 or 2 account lines now,
        // and trade documents wait for the second pass.
        for (int i = 0; i < docs; ++i) {
            kindOf[i] = static_cast<uint8_t>(kindDist(m_rng.g));
            if (kinds[kindOf[i]].money) {
                items[i] = static_cast<uint8_t>(m_rng.between(1, 2));
                moneyItems += items[i];
            } else {
                ++tradeDocs;
            }
        }
        // trade documents share what is left, each at least one line, about evenly at random
        qint64 left = std::max<qint64>(tradeDocs, qint64(m_s.domesticLines) - docs - moneyItems);
        qint64 docsLeft = tradeDocs;
        for (int i = 0; i < docs; ++i) {
            if (kinds[kindOf[i]].money)
                continue;
            qint64 n;
            // The last trade document takes whatever is left.
            if (docsLeft == 1) {
                n = left;
            } else {
                // Other documents draw from 1 to 2 * avg - 1, which averages about avg, then clamp
                // so every later document keeps at least one line. For example, 18500 lines for
                // 4000 documents give avg 4 and a draw from 1 to 7.
                const qint64 avg = left / docsLeft;
                n = m_rng.between(1, static_cast<int>(std::max<qint64>(1, 2 * avg - 1)));
                n = std::clamp<qint64>(n, 1, left - (docsLeft - 1));
            }
            // The count is stored as uint8_t, so it is capped at 250 before the cast, and left
            // shrinks by the capped value.
            items[i] = static_cast<uint8_t>(std::min<qint64>(n, 250)); // a document of a few hundred lines at most
            left -= items[i];
            --docsLeft;
        }

        // Per kind: the sequence within the current month and the month it belongs to, a line-key
        // counter running across all months, and the last number issued with its counter value.
        std::vector<int> monthSeq(kinds.size(), 0);
        std::vector<int> seqMonth(kinds.size(), -1);
        std::vector<qint64> lineKey(kinds.size(), 0);
        std::vector<QString> lastNumber(kinds.size());
        std::vector<qint64> lastCounter(kinds.size(), 0);
        // Number of days in the period, both ends counted.
        const qint64 days = m_first.daysTo(m_last) + 1;

        for (int i = 0; i < docs; ++i) {
            const int ki = kindOf[i];
            const Kind &k = kinds[ki];
            // documents in date order over the working hours (08:00-18:00) of the period
            const qint64 pos = qint64(i) * days;
            // Document i falls on day i * days / docs, at (i * days % docs) * 36000 / docs seconds
            // after 08:00. With 30 days and 60 documents, document 1 lands on day 0 at 13:00 and
            // document 2 on day 1 at 08:00.
            const QDateTime when(m_first.addDays(pos / docs), QTime(8, 0).addSecs(int(pos % docs * 36000 / docs)));
            const QDate day = when.date();
            const int monthNo = day.year() * 12 + day.month();
            // Documents arrive in date order, so a change of month for a kind resets its sequence
            // exactly once.
            if (seqMonth[ki] != monthNo) {
                seqMonth[ki] = monthNo;
                monthSeq[ki] = 0;
            }
            const int seq = ++monthSeq[ki];
            const QString yymm = day.toString(QStringLiteral("yyMM"));
            QString number;
            // Letter kinds give YYMM, the letter, and the sequence modulo 100000 in five digits,
            // so the fourth purchase of a month ends in J00004. Plain kinds end in 000004.
            if (k.letter)
                number = yymm + QLatin1Char(k.letter) + pad(seq % 100000, 5);
            else
                number = yymm + pad(seq, 6);
            lastNumber[ki] = number;
            // The counter value is YYMM * 1000000 + seq, so sequence 4 ends in 000004. This is
            // what nextno receives later.
            lastCounter[ki] = yymm.toLongLong() * 1000000 + seq;

            const int age = static_cast<int>(day.daysTo(m_last));
            // Documents more than 30 days before m_last are 95% posted, and newer ones half. Only
            // posted documents that are not reversed move balances and stock.
            const bool posted = age > 30 ? m_rng.chance(0.95) : m_rng.chance(0.5);
            const bool reversed = posted && m_rng.chance(0.01);
            const bool moves = posted && !reversed;

            // The party comes from the kind's side. It stays null when that list is empty, and
            // then every party column of the document is empty.
            Party *party = nullptr;
            if (k.side == Side::Customer && !m_customers.empty())
                party = &m_customers[m_rng.between(0, static_cast<int>(m_customers.size()) - 1)];
            else if (k.side == Side::Supplier && !m_providers.empty())
                party = &m_providers[m_rng.between(0, static_cast<int>(m_providers.size()) - 1)];
            else if (k.side == Side::Account && !m_banks.empty())
                party = &m_banks[m_rng.between(0, static_cast<int>(m_banks.size()) - 1)];
            // A separate bank draw, made even for money kinds, feeds the bankid column and takes
            // the paid part of trade lines.
            Party *bank = m_banks.empty() ? nullptr : &m_banks[m_rng.between(0, static_cast<int>(m_banks.size()) - 1)];
            // The party's balance before this document. It becomes the carry-over line's rest and
            // the start of the running balance.
            const double balance = party ? party->t.balance : 0;
            const QVariant dbWhen = dbTime(when);
            // Customer and provider keys are already 6 wide; right(6) cuts a 10-wide bank key down
            // to its last six digits.
            const QString partyIntno = party ? party->intno.right(6) : QString();
            const QString partyId = party ? party->id : QString();
            const QString partyName = party ? party->name.left(40) : QString();
            const bool customerSide = k.side == Side::Customer;
            // The tax rate is 17 on 30% of customer-side documents and 0 otherwise; the rebate is
            // 95 on 10% of all documents and 100 otherwise.
            const double taxrate = customerSide && m_rng.chance(0.3) ? 17 : 0;
            const double rebate = m_rng.chance(0.1) ? 95 : 100;
            const QString hbzl = QString::fromUtf8("人民币");
            const QString bankId = bank ? bank->id : QString();

            TableWriter &lw = writer(k.lines);
            // Fills the columns shared by every line of the document and takes the kind's next
            // line key. It must run before a line's own set() calls, since push() has reset the
            // row to its defaults.
            auto stampLine = [&] {
                lw.set("intno", pad(++lineKey[ki], 10));
                lw.set("mainintno", number);
                lw.set("billtype", QString::fromLatin1(k.billtype));
                lw.set("billname", QString::fromUtf8(k.lineName));
                lw.set("billdate", dbWhen);
                lw.set("pass", posted);
                lw.set("cancel", reversed);
                lw.set("customerintno", partyIntno);
                lw.set("customerid", partyId);
                lw.set("customername", partyName);
                lw.set("bankid", bankId);
                if (customerSide)
                    lw.set("hbzl", hbzl);
            };
            // the carry-over line
            stampLine();
            // The carry-over line shows only the opening balance in rest; its amount columns keep
            // their defaults.
            lw.set("spmc", QString::fromUtf8("上期结转"));
            lw.set("rest", balance);
            lw.push();

            // These accumulate the running balance written on each line and the sums written on
            // the header.
            double running = balance, amount = 0, pay = 0, deduck = 0, hjss = 0, hjsl = 0;
            QString summary = QString::fromUtf8(k.prefix);
            for (int n = 0; n < items[i]; ++n) {
                stampLine();
                double lineAmount = 0, linePay = 0, lineDeduck = 0;
                if (k.money) {
                    Party *acct = m_banks.empty() ? nullptr
                                                  : &m_banks[m_rng.between(0, static_cast<int>(m_banks.size()) - 1)];
                    lineAmount = money(m_rng.real(100, 50000));
                    // 5% of account lines carry a deduction between -1 and -50.
                    lineDeduck = m_rng.chance(0.05) ? money(-m_rng.real(1, 50)) : 0;
                    lw.set("sphh", acct ? acct->id : QString());
                    lw.set("spmc", acct ? acct->name.left(40) : QString());
                    lw.set("amount", lineAmount);
                    lw.set("deduck", lineDeduck);
                    // On a transfer the document's running balance rises by the line amount, while
                    // the chosen account's own tally drops by the same amount.
                    if (k.side == Side::Account) {
                        // a transfer line: the sending account, its currency, the rate, the sum received
                        lw.set("spec", hbzl);
                        lw.set("rebate", 1.0);
                        lw.set("hbzl", hbzl);
                        lw.set("pay", lineAmount);
                        linePay = lineAmount;
                        running += lineAmount;
                        if (moves && acct)
                            addTo(acct->t, day, -lineAmount, 0, 0);
                    } else {
                        // The deduction is negative, so it softens the drop: an amount of 1000
                        // with a deduction of -20 lowers running by 980. For customer-side
                        // documents the account rises by the amount; otherwise it falls.
                        running -= lineAmount + lineDeduck;
                        if (moves && acct)
                            addTo(acct->t, day, k.side == Side::Customer ? lineAmount : -lineAmount, 0, 0);
                    }
                    if (n == 0 && acct)
                        summary += acct->name;
                } else if (!m_samples.empty()) {
                    // Each trade line has 1 to 20 cartons of a random sample. With a price of 10,
                    // a rebate of 95 and a tax rate of 17, dj_r is 9.5 and dj_t is 11.115, so 24
                    // pieces come to 266.76.
                    Sample &p = m_samples[m_rng.between(0, static_cast<int>(m_samples.size()) - 1)];
                    const double ss = m_rng.between(1, 20);
                    const double sl = ss * p.sl_s;
                    const double price = customerSide ? p.dj : p.dj_j;
                    const double dj_r = rebate / 100.0 * price;
                    const double dj_t = (100.0 + taxrate) / 100.0 * dj_r;
                    // The customer side charges the taxed price; the supplier side, which never
                    // has tax, charges the rebated one.
                    lineAmount = money(sl * (customerSide ? dj_t : dj_r));
                    // 20% of lines are paid in full right away; the rest have pay 0.
                    linePay = m_rng.chance(0.2) ? lineAmount : 0;
                    lineDeduck = m_rng.chance(0.03) ? money(-m_rng.real(1, 100)) : 0;
                    const Party *maker = p.provider >= 0 ? &m_providers[p.provider] : nullptr;
                    lw.set("spintno", p.intno);
                    lw.set("sphh", p.sphh);
                    lw.set("spmc", p.spmc);
                    lw.set("gsbh", p.gsbh);
                    lw.set("units", p.units);
                    lw.set("ss", ss);
                    lw.set("sl_s", p.sl_s);
                    lw.set("sl", sl);
                    lw.set("dj_w", p.dj_j);
                    lw.set("dj_n", p.dj);
                    lw.set("rebate", rebate);
                    lw.set("dj_r", dj_r);
                    if (customerSide) {
                        lw.set("dj_t", dj_t);
                        lw.set("taxrate", taxrate);
                    }
                    lw.set("amount", lineAmount);
                    lw.set("pay", linePay);
                    lw.set("deduck", lineDeduck);
                    lw.set("pvintno", maker ? maker->intno : QString());
                    lw.set("pvid", maker ? maker->id : QString());
                    lw.set("djh", maker ? maker->id : QString());
                    // Raising kinds and orders add the amount and deduction less the payment.
                    // Lowering kinds on the customer side subtract amount, deduction and payment,
                    // while on the supplier side they subtract only the amount. A sale of 266.76,
                    // unpaid, from 1000 leaves 1266.76.
                    if (k.sign > 0)
                        running += lineAmount + lineDeduck - linePay;
                    else if (k.sign < 0)
                        running -= customerSide ? lineAmount + lineDeduck + linePay : lineAmount;
                    else
                        running += lineAmount + lineDeduck - linePay;
                    hjss += ss;
                    hjsl += sl;
                    // Sample names keep being appended, each after a separator, only while the
                    // summary is shorter than 80 characters; the header stores at most 80.
                    if (summary.size() < 80)
                        summary += (n ? QString::fromUtf8("、") : QString()) + p.spmc;
                    if (moves && k.sign != 0) {
                        // Goods come in on a purchase or a sales return and go out on a sale or a
                        // purchase return. Orders, with sign 0, never move stock.
                        const bool inward = (k.side == Side::Supplier) == (k.sign > 0);
                        stock(p, day, inward ? sl : -sl);
                    }
                    // The paid part moves the bank drawn for the header: up on the customer side,
                    // down otherwise.
                    if (moves && linePay != 0 && bank)
                        addTo(bank->t, day, customerSide ? linePay : -linePay, 0, 0);
                }
                // Rounding after each line makes every line's rest and the header's rest the same
                // rounded value.
                running = money(running);
                lw.set("rest", running);
                lw.push();
                amount += lineAmount;
                pay += linePay;
                deduck += lineDeduck;
            }
            // Account kinds move the party by the running change alone. Signed kinds also record
            // totals: raising kinds add amount as amount and pay as pay, while lowering kinds add
            // their amount as pay. Orders leave the party untouched.
            if (moves && party) {
                if (k.side == Side::Account)
                    addTo(party->t, day, running - balance, 0, 0);
                else if (k.sign != 0)
                    addTo(party->t, day, running - balance, k.sign > 0 ? amount : 0, k.sign > 0 ? pay : amount,
                          deduck);
            }

            TableWriter &hw = writer(k.header);
            hw.set("intno", number);
            hw.set("billdate", dbWhen);
            // balance is the party's value before the document, and rest is its value after the
            // last line.
            hw.set("balance", balance);
            hw.set("amount", money(amount));
            hw.set("pay", money(pay));
            hw.set("deduck", money(deduck));
            hw.set("rest", running);
            hw.set("hjss", hjss);
            hw.set("hjsl", hjsl);
            hw.set("pass", posted);
            hw.set("cancel", reversed);
            hw.set("djh", m_rng.chance(0.2) ? QStringLiteral("NO") + pad(m_rng.between(1, 99999), 5) : QString());
            hw.set("employeename", m_rng.pick(m_employees).left(10));
            hw.set("bankid", bankId);
            hw.set("sprate", 1.0);
            hw.set("hbzl", hbzl);
            hw.set("opno1", QStringLiteral("473"));
            hw.set("opno2", posted ? QStringLiteral("473") : QString());
            hw.set("opno3", reversed ? QStringLiteral("473") : QString());
            hw.set("summary", summary.left(80));
            hw.set("taxrate", taxrate);
            hw.set("customerintno", partyIntno);
            hw.set("customerid", partyId);
            hw.set("customername", partyName);
            if (party) {
                hw.set("addr", party->addr.left(80));
                hw.set("tel", party->tel.left(16));
                hw.set("fax", party->fax.left(16));
                hw.set("persondeal", party->persondeal.left(12));
            }
            if (customerSide && m_rng.chance(0.3)) {
                hw.set("freightname", QString::fromUtf8("城北货运站"));
                hw.set("freighttel", QStringLiteral("0579-85550000"));
            }
            hw.set("rebate", rebate);
            // Unposted headers keep the empty defaults for billtype and billname.
            if (posted) {
                hw.set("billtype", QString::fromLatin1(k.billtype));
                hw.set("billname", QString::fromUtf8(k.headerName));
            }
            hw.push();
        }
        // Sends the last partial batches before the nextno updates. A kind that got no document
        // keeps its counter.
        flushAll();
        // each counter points after the last number handed out
        for (size_t ki = 0; ki < kinds.size(); ++ki)
            if (lastCounter[ki] > 0)
                m_c.exec(QStringLiteral("update nextno set intno = :v where tablename = :t"),
                         {{QStringLiteral("v"), QString::number(lastCounter[ki] + 1)},
                          {QStringLiteral("t"), QString::fromLatin1(kinds[ki].header)}});
    }

    // Moves the balance by delta, rounded to cents. It adds amount, pay and deduck to the year
    // totals when d falls in m_last's year, and to the month totals when it also falls in m_last's
    // month.
    void addTo(Tally &t, const QDate &d, double delta, double amount, double pay, double deduck = 0) {
        t.balance = money(t.balance + delta);
        if (inLastYear(d)) {
            t.amountY += amount;
            t.payY += pay;
            t.deduckY += deduck;
        }
        if (inLastMonth(d)) {
            t.amountM += amount;
            t.payM += pay;
            t.deduckM += deduck;
        }
    }
    // A positive qty counts as in and a negative one as out, both by absolute value; a zero adds 0
    // to out.
    void stock(Sample &p, const QDate &d, double qty) {
        (qty > 0 ? p.in : p.out) += std::abs(qty);
        if (inLastYear(d))
            (qty > 0 ? p.inY : p.outY) += std::abs(qty);
        if (inLastMonth(d))
            (qty > 0 ? p.inM : p.outM) += std::abs(qty);
    }

    // ---- quotations, export orders, export documents
    void writeExport() {
        struct ExportKind {
            const char *header, *lines, *billtype, *billname;
            double weight;
        };
        // The array order gives the kind index used by seq, lineKey and lastCounter, and the same
        // shares appear again in kindDist.
        const ExportKind kinds[] = {{"bjlist", "bjdetail", "53", "报价单", 0.5},
                                    {"planlist", "plandetail", "10", "订货单", 0.3},
                                    {"outwlist", "outwdetail", "51", "出口单证", 0.2}};
        const int docs = std::max(0, m_s.exportDocs);
        // Export documents need both customers and samples, so without either nothing is written
        // and nextno stays as it was.
        if (docs == 0 || m_customers.empty() || m_samples.empty())
            return;
        std::discrete_distribution<int> kindDist({0.5, 0.3, 0.2});
        std::vector<int> seq(3, 0), seqMonth(3, -1);
        std::vector<qint64> lineKey(3, 0), lastCounter(3, 0);
        // Lines to share are exportLines, raised to one per document when smaller.
        qint64 linesLeft = std::max(m_s.exportLines, docs);
        const QStringList ports = utf8List({"宁波", "上海", "深圳", "青岛", "厦门"});
        const QStringList dests = {"HAMBURG", "ROTTERDAM", "NEW YORK", "LOS ANGELES", "DUBAI", "SYDNEY", "SANTOS",
                                   "TOKYO"};
        // Document i falls on day span * i / docs. With a span of 90 days and 20 documents,
        // document 3 lands on day 13.
        const qint64 span = m_first.daysTo(m_last);
        for (int i = 0; i < docs; ++i) {
            const int ki = kindDist(m_rng.g);
            const ExportKind &k = kinds[ki];
            const QDate day = m_first.addDays(span * i / docs);
            const QDateTime when(day, QTime(m_rng.between(8, 17), m_rng.between(0, 59)));
            const int monthNo = day.year() * 12 + day.month();
            if (seqMonth[ki] != monthNo) {
                seqMonth[ki] = monthNo;
                seq[ki] = 0;
            }
            const int s = ++seq[ki];
            const QString yymm = day.toString(QStringLiteral("yyMM"));
            // Export orders, at index 1, take YYMM, the day of the month and a 4-digit sequence
            // modulo 10000. The others take YYMM and a 6-digit sequence. Both sequences restart
            // each month.
            const QString number = ki == 1 ? yymm + day.toString(QStringLiteral("dd")) + pad(s % 10000, 4)
                                           : yymm + pad(s, 6);
            lastCounter[ki] = yymm.toLongLong() * 1000000 + s;
            // Export documents are 90% posted when more than 30 days old and 40% otherwise, and
            // none is reversed.
            const bool posted = day.daysTo(m_last) > 30 ? m_rng.chance(0.9) : m_rng.chance(0.4);
            const Party &cu = m_customers[m_rng.between(0, static_cast<int>(m_customers.size()) - 1)];
            const double rate = 6.9;
            const qint64 docsLeft = docs - i;
            // Uses the same sharing rule as domestic trade lines: the last document takes the
            // rest, the others draw around the average, and every count is capped at 250.
            qint64 n = docsLeft == 1 ? linesLeft
                                     : std::clamp<qint64>(m_rng.between(1, static_cast<int>(std::max<qint64>(
                                                                                  1, 2 * linesLeft / docsLeft - 1))),
                                                          1, linesLeft - (docsLeft - 1));
            n = std::min<qint64>(n, 250);
            linesLeft -= n;
            const QVariant dbWhen = dbTime(when);

            TableWriter &lw = writer(k.lines);
            double hjss = 0, hjsl = 0, hjmz = 0, hjzz = 0, hjtj = 0, amount = 0;
            for (qint64 j = 0; j < n; ++j) {
                const Sample &p = m_samples[m_rng.between(0, static_cast<int>(m_samples.size()) - 1)];
                const Party *maker = p.provider >= 0 ? &m_providers[p.provider] : nullptr;
                const double ss = m_rng.between(10, 500);
                const double sl = ss * p.sl_s;
                // Derives the price from the purchase price times 1.25 divided by rate, in cents;
                // a purchase price of 13.8 gives 13.8 * 1.25 / 6.9 = 2.5.
                const double dj = money(p.dj_j * 1.25 / rate);
                lw.set("intno", pad(++lineKey[ki], 10));
                lw.set("mainintno", number);
                lw.set("spintno", p.intno);
                lw.set("gsbh", p.gsbh);
                lw.set("sphh", p.sphh);
                lw.set("spmc", p.spmc);
                lw.set("spmc1", p.spmc1.left(40));
                lw.set("units", p.units);
                lw.set("l", p.l);
                lw.set("w", p.w);
                lw.set("h", p.h);
                lw.set("spbzxh", p.spbzxh);
                lw.set("spbzxh1", p.spbzxh1);
                lw.set("ss", ss);
                lw.set("sl_s", p.sl_s);
                lw.set("sl", sl);
                lw.set("spnh", p.spnh);
                // Weights and volume scale with the carton count ss.
                lw.set("spmz", money(p.spmz * ss));
                lw.set("spzz", money(p.spzz * ss));
                lw.set("sptj", p.sptj * ss);
                lw.set("dj_j", p.dj_j);
                lw.set("dj", dj);
                lw.set("amount", money(sl * dj));
                lw.set("billtype", QString::fromLatin1(k.billtype));
                lw.set("billname", QString::fromUtf8(k.billname));
                lw.set("billdate", dbWhen);
                lw.set("djh", maker ? maker->id : QString());
                lw.set("pass", posted);
                lw.set("pvid", maker ? maker->id : QString());
                lw.set("splbh", p.splbh);
                lw.set("customerintno", cu.intno);
                lw.set("customerid", cu.id);
                lw.set("customername", cu.name.left(40));
                lw.set("pvintno", maker ? maker->intno : QString());
                lw.setIf("l1", p.l1);
                lw.setIf("w1", p.w1);
                lw.setIf("h1", p.h1);
                // csl and css are filled only on posted export orders, and only where the line
                // table has those columns.
                lw.setIf("csl", posted && ki == 1 ? sl : 0.0);
                lw.setIf("css", posted && ki == 1 ? ss : 0.0);
                lw.push();
                hjss += ss;
                hjsl += sl;
                hjmz += p.spmz * ss;
                hjzz += p.spzz * ss;
                hjtj += p.sptj * ss;
                // The header amount is the sum of the already rounded line amounts.
                amount += money(sl * dj);
            }
            TableWriter &hw = writer(k.header);
            hw.set("intno", number);
            hw.set("billdate", dbWhen);
            hw.set("djh", QStringLiteral("EX") + pad(i + 1, 6));
            // The out date falls 20 to 60 days after the document day.
            hw.set("outdate", dbDay(day.addDays(m_rng.between(20, 60))));
            hw.set("hjss", hjss);
            hw.set("hjsl", hjsl);
            hw.set("hjmz", money(hjmz));
            hw.set("hjzz", money(hjzz));
            hw.set("hjtj", std::round(hjtj * 1000) / 1000);
            hw.set("amount", money(amount));
            hw.set("employee", m_rng.pick(m_employees).left(10));
            hw.set("pass", posted);
            hw.set("hbzl", QStringLiteral("USD"));
            hw.set("hbhl", rate);
            hw.set("opno1", QStringLiteral("473"));
            hw.set("opno2", posted ? QStringLiteral("473") : QString());
            hw.set("customerintno", cu.intno);
            hw.set("customerid", cu.id);
            hw.set("customername", cu.name.left(40));
            hw.set("addr", cu.addr.left(80));
            hw.set("tel", cu.tel);
            hw.set("fax", cu.fax);
            hw.set("persondeal", cu.persondeal);
            // Only some of the three header tables have these columns, so setIf skips the ones a
            // table lacks.
            hw.setIf("trademeans", QStringLiteral("FOB"));
            hw.setIf("loadport", m_rng.pick(ports));
            hw.setIf("destport", m_rng.pick(dests));
            hw.setIf("paymeans", QStringLiteral("T/T"));
            hw.setIf("hjtype", QStringLiteral("40HQ"));
            hw.setIf("terms", double(m_rng.between(0, 30)));
            hw.push();
        }
        flushAll();
        // Here the counter is padded to 10 digits, so a YYMM starting with 0 keeps its leading
        // zero: 0903 with sequence 1 gives 0903000001.
        for (int ki = 0; ki < 3; ++ki)
            if (lastCounter[ki] > 0)
                m_c.exec(QStringLiteral("update nextno set intno = :v where tablename = :t"),
                         {{QStringLiteral("v"), pad(lastCounter[ki] + 1, 10)},
                          {QStringLiteral("t"), QString::fromLatin1(kinds[ki].header)}});
    }

    // ---- masters, now with their balances and stock
    void writeParty(TableWriter &w, const Party &p, bool full) {
        // Cuts the contact columns to their widths. With full, it also writes the final balance
        // into balance and rest, the month totals into amount, pay and deduck, the year totals
        // into the _y columns, and the opening into rest0 where the table has it.
        w.set("intno", p.intno);
        w.set("id", p.id);
        w.set("name", p.name.left(40));
        w.set("tel", p.tel.left(12));
        w.set("fax", p.fax.left(12));
        w.set("movetel", p.movetel);
        w.set("persondeal", p.persondeal.left(12));
        w.set("addr", p.addr.left(50));
        w.set("email", p.email);
        if (!full)
            return;
        w.set("balance", p.t.balance);
        w.set("rest", p.t.balance);
        w.set("amount", money(p.t.amountM));
        w.set("pay", money(p.t.payM));
        w.set("deduck", money(p.t.deduckM));
        w.set("amount_y", money(p.t.amountY));
        w.set("pay_y", money(p.t.payY));
        w.set("deduck_y", money(p.t.deduckY));
        w.setIf("rest0", p.t.opening);
    }

    void writeMasters() {
        // Providers get a second phone and mobile and a web address made from the lower-cased id.
        TableWriter &pv = writer("provider");
        for (const Party &p : m_providers) {
            writeParty(pv, p, true);
            pv.set("tel2", phone(QStringLiteral("0579")));
            pv.set("movetel2", mobile());
            pv.set("url", QStringLiteral("www.") + p.id.toLower() + QStringLiteral(".example.com"));
            pv.push();
        }
        TableWriter &cu = writer("customer");
        const QString region[] = {QString::fromUtf8("华东"), QString::fromUtf8("华南"), QString::fromUtf8("华北"),
                                  QString::fromUtf8("华中"), QString::fromUtf8("西南"), QString::fromUtf8("海外")};
        for (const Party &p : m_customers) {
            writeParty(cu, p, true);
            // r picks one of the six customertv nodes written below, keys 000003 to 000008; the
            // sixth also marks the nation as USA.
            const int r = m_rng.between(0, 5);
            cu.set("custdate", dbDay(randomDay()));
            cu.set("sprate", 1.0);
            cu.set("hbzl", QString::fromUtf8("人民币"));
            cu.set("nation", r == 5 ? QStringLiteral("USA") : QString::fromUtf8("中国"));
            cu.set("pintno", pad(r + 3, 6));
            cu.set("orderid", QStringLiteral("000001") + pad(r + 3, 6));
            cu.set("taxh", m_rng.digits(15));
            cu.set("accounts", m_rng.digits(19));
            cu.set("bankname", QString::fromUtf8("工商银行"));
            cu.set("destport", QString::fromUtf8("宁波"));
            cu.set("postcode", QStringLiteral("322000"));
            cu.set("oprht", QStringLiteral("473"));
            cu.push();
        }
        TableWriter &tv = writer("customertv");
        // after the root and the new office's own 客户资料 (000002)
        for (int r = 0; r < 6; ++r) {
            tv.set("intno", pad(r + 3, 6));
            tv.set("pintno", QStringLiteral("000001"));
            tv.set("indexname", region[r]);
            tv.set("orderid", QStringLiteral("000001") + pad(r + 3, 6));
            tv.push();
        }
        // the office's own accounts from 101 on take the place of a new office's cash account
        m_c.exec(QStringLiteral("delete from bank where id = '101'"));
        TableWriter &bk = writer("bank");
        for (const Party &b : m_banks) {
            writeParty(bk, b, true);
            bk.set("accno", m_rng.digits(19));
            bk.set("hbzl", QString::fromUtf8("人民币"));
            bk.push();
        }
        TableWriter &em = writer("employee");
        for (int i = 0; i < m_employees.size(); ++i) {
            em.set("intno", pad(i + 1, 10));
            em.set("id", QStringLiteral("E") + pad(i + 1, 3));
            em.set("name", m_employees[i]);
            em.set("tel", phone(QStringLiteral("0579")).left(12));
            em.set("movetel", mobile());
            em.push();
        }

        // Each category is written twice: as a producttv node under 000001 with the same keys the
        // samples point at, and as a ptype row keyed by position with its 2-digit code as id.
        TableWriter &ptv = writer("producttv");
        TableWriter &pt = writer("ptype");
        for (size_t c = 0; c < m_categories.size(); ++c) {
            const Category &cat = m_categories[c];
            ptv.set("intno", cat.intno);
            ptv.set("pintno", QStringLiteral("000001"));
            ptv.set("indexname", cat.name);
            ptv.set("orderid", cat.orderid);
            ptv.push();
            pt.set("intno", pad(c + 1, 10));
            pt.set("id", cat.code);
            pt.set("name", cat.name);
            pt.set("name1", cat.nameEn);
            pt.push();
        }

        TableWriter &w = writer("product");
        // Resolves every slot once, so a column missing from product throws before any product row
        // is written.
        const int c_intno = w.col("intno"), c_pintno = w.col("pintno"), c_orderid = w.col("orderid"),
                  c_szbj = w.col("szbj"), c_gsbh = w.col("gsbh"), c_barcode = w.col("barcode"), c_sphh = w.col("sphh"),
                  c_spmc = w.col("spmc"), c_pvintno = w.col("pvintno"), c_units = w.col("units"),
                  c_dj_j = w.col("dj_j"), c_dj = w.col("dj"), c_spds = w.col("spds"), c_ss = w.col("ss"),
                  c_sl_s = w.col("sl_s"), c_spbzxh = w.col("spbzxh"), c_spzs = w.col("spzs"),
                  c_spnh = w.col("spnh"), c_splb = w.col("splb"), c_l = w.col("l"), c_w = w.col("w"),
                  c_h = w.col("h"), c_spmz = w.col("spmz"), c_spzz = w.col("spzz"), c_sptj = w.col("sptj"),
                  c_l1 = w.col("l1"), c_w1 = w.col("w1"), c_h1 = w.col("h1"), c_sl = w.col("sl"),
                  c_spbs = w.col("spbs"), c_spmc1 = w.col("spmc1"), c_spbzxh1 = w.col("spbzxh1"),
                  c_splbh = w.col("splbh"), c_splb1 = w.col("splb1"), c_spdate = w.col("spdate"),
                  c_sptime = w.col("sptime"), c_xgdate = w.col("xgdate"), c_opname = w.col("opname"),
                  c_out_m = w.col("sl_out_m"), c_out_y = w.col("sl_out_y"), c_in_m = w.col("sl_in_m"),
                  c_in_y = w.col("sl_in_y"), c_rest = w.col("rest"), c_restss = w.col("restss"),
                  c_amount = w.col("amount"), c_factsl = w.col("factsl"), c_factss = w.col("factss"),
                  c_remark = w.col("remark");
        const QString opname = QString::fromUtf8("系统管理员").left(8);
        const QString remarks[] = {QString(), QString::fromUtf8("新款"), QString::fromUtf8("热销"),
                                   QString::fromUtf8("停产"), QString::fromUtf8("需打样")};
        for (const Sample &p : m_samples) {
            // Final stock is opening + in - out, and ss counts the whole cartons in it: 250 pieces
            // with sl_s 24 give 10.
            const double sl = p.opening + p.in - p.out;
            const double ss = p.sl_s > 0 ? std::floor(sl / p.sl_s) : 0;
            w.set(c_intno, p.intno);
            w.set(c_pintno, p.pintno);
            w.set(c_orderid, p.orderid);
            w.set(c_szbj, m_rng.chance(0.02));
            w.set(c_gsbh, p.gsbh);
            w.set(c_barcode, p.barcode);
            w.set(c_sphh, p.sphh);
            w.set(c_spmc, p.spmc);
            w.set(c_pvintno, p.provider >= 0 ? m_providers[p.provider].intno : QString());
            w.set(c_units, p.units);
            w.set(c_dj_j, p.dj_j);
            w.set(c_dj, p.dj);
            w.set(c_spds, QStringLiteral("1"));
            w.set(c_ss, ss);
            w.set(c_sl_s, p.sl_s);
            w.set(c_spbzxh, p.spbzxh);
            w.set(c_spzs, p.sl_s);
            w.set(c_spnh, p.spnh);
            w.set(c_splb, p.splb);
            w.set(c_l, p.l);
            w.set(c_w, p.w);
            w.set(c_h, p.h);
            w.set(c_spmz, p.spmz);
            w.set(c_spzz, p.spzz);
            w.set(c_sptj, p.sptj);
            w.set(c_l1, p.l1);
            w.set(c_w1, p.w1);
            w.set(c_h1, p.h1);
            w.set(c_sl, sl);
            w.set(c_spbs, p.spbs);
            w.set(c_spmc1, p.spmc1.left(40));
            w.set(c_spbzxh1, p.spbzxh1);
            w.set(c_splbh, p.splbh);
            w.set(c_splb1, p.splb1);
            w.set(c_spdate, dbTime(p.spdate));
            w.set(c_sptime, dbTime(p.spdate));
            w.set(c_xgdate, dbTime(p.spdate.addDays(m_rng.between(0, 30))));
            w.set(c_opname, opname);
            w.set(c_out_m, p.outM);
            w.set(c_out_y, p.outY);
            w.set(c_in_m, p.inM);
            w.set(c_in_y, p.inY);
            w.set(c_rest, sl);
            w.set(c_restss, ss);
            // The stock is valued at the purchase price, in cents.
            w.set(c_amount, money(sl * p.dj_j));
            w.set(c_factsl, sl);
            w.set(c_factss, ss);
            // Index 0 is an empty remark, so about a fifth of products have none.
            w.set(c_remark, remarks[m_rng.between(0, 4)]);
            w.push();
        }
        flushAll();
    }

    void writeCustomerSamples() {
        // With no customers or no samples there are no pairs, and cproduct gets no writer and no
        // count.
        if (m_customers.empty() || m_samples.empty())
            return;
        const qint64 possible = qint64(m_customers.size()) * qint64(m_samples.size());
        // The target is capped at the number of possible pairs, so the drawing loop below can
        // always finish.
        const qint64 want = std::min<qint64>(m_s.customerSamples, possible);
        QSet<qint64> taken;
        taken.reserve(want);
        std::vector<std::pair<int, int>> pairs;
        while (qint64(pairs.size()) < want) {
            const int c = m_rng.between(0, static_cast<int>(m_customers.size()) - 1);
            const int s = m_rng.between(0, static_cast<int>(m_samples.size()) - 1);
            // Each (customer, sample) pair gets a unique key c * samples + s, so a pair drawn
            // twice is skipped.
            const qint64 key = qint64(c) * m_samples.size() + s;
            if (taken.contains(key))
                continue;
            taken.insert(key);
            pairs.emplace_back(c, s);
        }
        // Sorting by customer and then by sample makes the 10-digit keys follow that order.
        std::sort(pairs.begin(), pairs.end());
        TableWriter &w = writer("cproduct");
        qint64 key = 0;
        for (const auto &[c, s] : pairs) {
            const Party &cu = m_customers[c];
            const Sample &p = m_samples[s];
            const Party *maker = p.provider >= 0 ? &m_providers[p.provider] : nullptr;
            w.set("intno", pad(++key, 10));
            w.set("cuintno", cu.intno);
            w.set("spintno", p.intno);
            w.set("gsbh", p.gsbh);
            w.set("barcode", p.barcode);
            w.set("sphh", p.sphh);
            w.set("spmc", p.spmc);
            w.set("dj_j", p.dj_j);
            // Each customer's price is the sample's sale price varied by up to 5% either way.
            w.set("dj", money(p.dj * m_rng.real(0.95, 1.05)));
            w.set("spds", QStringLiteral("1"));
            w.set("spzs", p.sl_s);
            w.set("sl_s", p.sl_s);
            w.set("ss", 1.0);
            w.set("spbzxh", p.spbzxh);
            w.set("spnh", p.spnh);
            w.set("splb", p.splb);
            w.set("l", p.l);
            w.set("w", p.w);
            w.set("h", p.h);
            w.set("spmz", p.spmz);
            w.set("spzz", p.spzz);
            w.set("sptj", p.sptj);
            w.set("l1", p.l1);
            w.set("w1", p.w1);
            w.set("h1", p.h1);
            w.set("spmc1", p.spmc1.left(40));
            w.set("spbzxh1", p.spbzxh1);
            w.set("splbh", p.splbh);
            w.set("splb1", p.splb1);
            w.set("spdate", dbTime(p.spdate));
            w.set("sptime", dbTime(p.spdate));
            w.set("sprate", 1.0);
            w.set("hbzl", QString::fromUtf8("人民币"));
            w.set("units", p.units);
            w.set("pvid", maker ? maker->id : QString());
            w.set("pintno", p.pintno);
            w.set("orderid", p.orderid);
            w.set("pvintno", maker ? maker->intno : QString());
            w.set("spbs", p.spbs);
            w.set("xgdate", dbTime(p.spdate));
            w.set("opname", QString::fromUtf8("管理员"));
            w.push();
        }
        flushAll();
    }

    void writeLookups() {
        struct Currency {
            const char *all, *name, *sign;
            double rate;
        };
        const Currency currencies[] = {{"人民币", "RMB", "¥", 1},      {"美元", "USD", "$", 6.9},
                                       {"欧元", "EUR", "€", 7.5},      {"港币", "HKD", "HK$", 0.88},
                                       {"日元", "JPY", "J¥", 0.048}};
        // a new office holds RMB (0000000001) and PCS (0000000001) already
        TableWriter &hb = writer("hbzl");
        int i = 1;
        for (const Currency &c : currencies) {
            // RMB is skipped, so the other currencies take keys from 0000000002 on.
            if (QString::fromUtf8(c.name) == QLatin1String("RMB"))
                continue;
            hb.set("intno", pad(++i, 10));
            hb.set("allname", QString::fromUtf8(c.all));
            hb.set("name", QString::fromUtf8(c.name));
            hb.set("hbfh", QString::fromUtf8(c.sign));
            hb.set("hbhl", c.rate);
            hb.set("opname", QString::fromUtf8("管理员"));
            hb.set("xgdate", dbDay(m_first));
            hb.push();
        }
        TableWriter &un = writer("units");
        // Units likewise start at 0000000002.
        i = 1;
        for (const QString &u : utf8List({"个", "只", "套", "件", "打", "箱", "SET", "DOZ"})) {
            un.set("intno", pad(++i, 10));
            un.set("name", u);
            un.push();
        }
        TableWriter &fr = writer("freight");
        const QStringList stations = utf8List({"城北货运站", "江东物流", "国际快运", "铁路货运站"});
        // Freight stations start at key 0000000001, with ids 001 and up.
        i = 0;
        for (const QString &s : stations) {
            fr.set("intno", pad(++i, 10));
            fr.set("id", pad(i, 3));
            fr.set("name", s);
            fr.set("tel", phone(QStringLiteral("0579")).left(15));
            fr.set("persondeal", person());
            fr.push();
        }
        flushAll();
    }

    Connection &m_c;
    Scale m_s;
    Rng m_rng;
    // Bounds of the period, both included; every document date and the month and year totals are
    // measured against them.
    QDate m_first, m_last;
    Counts m_counts;
    // Owns one writer per table name; the std::map keeps the references returned by writer()
    // valid.
    std::map<QString, std::unique_ptr<TableWriter>> m_writers;
    // Documents change these tallies in memory, and writeMasters reads them afterwards.
    std::vector<Party> m_providers, m_customers, m_banks;
    QStringList m_employees, m_surnames, m_given;
    std::vector<Category> m_categories;
    std::vector<Sample> m_samples;
};

} // namespace detail

// Fills the (new) database on conn at scale s in one transaction; returns the rows written.
inline Counts generate(Connection &conn, const Scale &s = Scale()) { return detail::Generator(conn, s).run(); }

} // namespace mx::bench
