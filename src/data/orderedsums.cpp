/*
 * Copies the rows of an ordered select into a table, one inserted row per run of equal keys, each
 * holding the sums of that run's value columns, and returns each value column's total over all
 * runs. A reader thread opens its own read-only connection to the same database file, steps the
 * select and packs groups into Chunks. It hands each Chunk through Handover's queue while the
 * calling thread pops them, binds each group to the prepared insert and steps it. Handover's
 * finish carries the reader's error back, and its stop flag ends the reader early. The Join guard
 * sets stop, drains the queue and joins the thread before insertOrderedSums returns or throws.
 */
#include "orderedsums.h"

#include "connection.h"
#include "errors.h"
#include "sqliteraw.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mx {

namespace {

// A sum as SQL's sum() makes it over values of real columns.
struct Sum {
    double value = 0;
    bool any = false;
    // any records that at least one non-null value went in, so a group whose values are all null
    // stays null rather than 0.
    void add(double v) {
        value += v;
        any = true;
    }
};

// Groups handed from the reading thread to the inserting one.
struct Chunk {
    // Flat arrays indexed by group * keys + key: keyAt is the key's byte offset into text, keyLen
    // its byte count, keyType its SQLite column type.
    std::vector<int> keyType, keyAt, keyLen; // per group and key
    // Indexed by group * values + value column.
    std::vector<Sum> sums;                   // per group and value
    std::string text;                        // the keys' bytes
    int groups = 0;
};

// The reader pushes a chunk only once it holds this many groups and a new group begins, so a chunk
// holds at most 1024 groups and inserting starts before the select ends.
constexpr int kGroupsPerChunk = 1024;

// One producer and one consumer share the deque under m_m; pop sleeps on m_cv until push or finish
// wakes it.
class Handover {
public:
    void push(Chunk &&c) {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_q.push_back(std::move(c));
        }
        m_cv.notify_one();
    }
    // Chunks pushed before finish still come out of pop first; only then does pop return false
    // with this error.
    void finish(QString error) {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_done = true;
            m_error = std::move(error);
        }
        m_cv.notify_one();
    }
    // false once the reader is done and nothing is left
    bool pop(Chunk &out, QString &error) {
        // error is written only on the false return, so the caller's QString stays as it was while
        // chunks keep coming.
        std::unique_lock<std::mutex> l(m_m);
        m_cv.wait(l, [&] { return !m_q.empty() || m_done; });
        if (!m_q.empty()) {
            out = std::move(m_q.front());
            m_q.pop_front();
            return true;
        }
        error = m_error;
        return false;
    }
    // Atomic because the reader reads it once per row without taking m_m.
    std::atomic<bool> stop{false};

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<Chunk> m_q;
    bool m_done = false;
    QString m_error;
};

struct Statement {
    sqlite3_stmt *st = nullptr;
    // Finalizing a null statement is a no-op in SQLite, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(st); }
};

QString errorOf(sqlite3 *db, const char *what) {
    // Gives "what: SQLite's message", e.g. "prepare: no such table: t".
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
}

// The reading side: its own read-only connection, the lines stepped in key order.
QString readGroups(const std::string &file, const QByteArray &sql, const QVariantMap &params, const Connection &c,
                   int keys, Handover &out) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message is read before the close, since it lives in the handle that open may have
        // allocated even on failure.
        const QString e = errorOf(db, "open");
        sqlite3_close(db);
        return e;
    }
    // From here the connection is closed on every return, including the early ones.
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> owner(db, sqlite3_close);
    sqlite3_busy_timeout(db, 10000);
    Statement s;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s.st, nullptr) != SQLITE_OK)
        return errorOf(db, "prepare");
    if (bindNamedParams(s.st, params, c) != 0)
        return errorOf(db, "bind");
    // The select's columns after the keys are the values, e.g. 5 columns with 2 keys give 3 sums
    // per group.
    const int values = sqlite3_column_count(s.st) - keys;
    Chunk cur;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        if (out.stop.load(std::memory_order_relaxed))
            return {};
        // A row continues the last group only if this chunk has one; a chunk is pushed only at a
        // group boundary, so the current group is always in cur.
        bool same = cur.groups > 0;
        // Read only when same is true, that is when there is at least one group.
        const size_t base = size_t(cur.groups - 1) * size_t(keys);
        for (int k = 0; k < keys && same; ++k) {
            const int t = sqlite3_column_type(s.st, k);
            // Keys match on type and raw bytes, and NULL matches NULL, so each run of equal keys
            // in the ordered rows becomes one group.
            if (t != cur.keyType[base + k])
                same = false;
            else if (t != SQLITE_NULL) {
                const void *p = sqlite3_column_blob(s.st, k);
                const int n = sqlite3_column_bytes(s.st, k);
                // Two zero-length values of the same type match without a memcmp.
                same = n == cur.keyLen[base + k] && (n == 0 || !memcmp(p, cur.text.data() + cur.keyAt[base + k], n));
            }
        }
        if (!same) {
            if (cur.groups >= kGroupsPerChunk) {
                out.push(std::move(cur));
                cur = Chunk();
            }
            for (int k = 0; k < keys; ++k) {
                const int t = sqlite3_column_type(s.st, k);
                // equal numbers of two kinds group together in SQL; these keys are text columns
                if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                    return QStringLiteral("a key of the grouping is not text");
                const void *p = sqlite3_column_blob(s.st, k);
                const int n = sqlite3_column_bytes(s.st, k);
                cur.keyType.push_back(t);
                // Each key's offset is taken before its bytes are appended; NULL and empty keys
                // append nothing but still get an offset and a length of 0.
                cur.keyAt.push_back(int(cur.text.size()));
                cur.keyLen.push_back(n);
                if (n)
                    cur.text.append(static_cast<const char *>(p), size_t(n));
            }
            // The new group's sums start at 0 with any false.
            cur.sums.resize(cur.sums.size() + size_t(values));
            ++cur.groups;
        }
        Sum *sum = cur.sums.data() + size_t(cur.groups - 1) * size_t(values);
        for (int v = 0; v < values; ++v)
            if (sqlite3_column_type(s.st, keys + v) != SQLITE_NULL)
                sum[v].add(sqlite3_column_double(s.st, keys + v));
    }
    // Any end other than SQLITE_DONE, such as a busy or I/O error, is reported with SQLite's
    // message.
    if (rc != SQLITE_DONE)
        return errorOf(db, "step");
    if (cur.groups)
        out.push(std::move(cur));
    // An empty string means no error; a stop from the inserting side also ends here with none.
    return {};
}

} // namespace

bool canInsertOrderedSums(const Connection &c) { return !c.isPostgres() && sqliteHandle(c.db()) != nullptr; }

QVariantList insertOrderedSums(Connection &c, const OrderedSums &job) {
    sqlite3 *h = sqliteHandle(c.db());
    if (!h)
        throw DatabaseError(QStringLiteral("no SQLite handle for the grouped rows"));
    Statement ins;
    const QByteArray insertSql = job.insert.toUtf8();
    if (sqlite3_prepare_v2(h, insertSql.constData(), int(insertSql.size()), &ins.st, nullptr) != SQLITE_OK)
        throw DatabaseError(errorOf(h, "prepare") + QLatin1Char('\n') + job.insert);
    // The insert's parameters are the keys followed by the sums, e.g. 5 parameters with 2 keys
    // leave 3; fewer parameters than keys gives a negative count, refused below.
    const int values = sqlite3_bind_parameter_count(ins.st) - job.keys;
    // The reader opens the database again by its file name, so a database with an empty or missing
    // name is refused here.
    const char *file = sqlite3_db_filename(h, "main");
    if (values < 0 || !file || !*file)
        throw DatabaseError(QStringLiteral("grouped rows: bad insert or database without a file"));

    Handover handover;
    QString readError;
    // path and sql are copied into the thread, since file belongs to this connection's handle;
    // job, c and handover are shared by reference and outlive the thread because Join joins it
    // before this function leaves.
    std::thread reader([&, path = std::string(file), sql = job.select.toUtf8()] {
        QString e;
        try {
            e = readGroups(path, sql, job.params, c, job.keys, handover);
        } catch (...) {
            e = QStringLiteral("grouped rows: reading failed");
        }
        handover.finish(e);
    });
    // however this side ends, the reader stops and is waited for
    struct Join {
        std::thread &t;
        Handover &h;
        // Setting stop ends the reader at its next row; pop then returns until finish has run and
        // the queue is empty, and only then is the thread joined.
        ~Join() {
            h.stop = true;
            Chunk drop;
            QString e;
            while (h.pop(drop, e)) {
            }
            t.join();
        }
    } join{reader, handover};

    std::vector<Sum> totals(size_t(std::max(values, 0)));
    Chunk chunk;
    while (handover.pop(chunk, readError)) {
        // A select with a different number of value columns than the insert expects shows here,
        // e.g. 2 sums per group against an insert wanting 3 gives 2 × groups ≠ 3 × groups.
        if (int(chunk.sums.size()) != chunk.groups * values)
            throw DatabaseError(QStringLiteral("grouped rows: the insert does not match the select"));
        for (int g = 0; g < chunk.groups; ++g) {
            for (int k = 0; k < job.keys; ++k) {
                const size_t i = size_t(g) * size_t(job.keys) + size_t(k);
                const char *p = chunk.text.data() + chunk.keyAt[i];
                switch (chunk.keyType[i]) {
                case SQLITE_NULL:
                    sqlite3_bind_null(ins.st, k + 1);
                    break;
                case SQLITE_BLOB:
                    // SQLITE_STATIC is enough because chunk.text is left unchanged until the step
                    // and reset below are done with it.
                    sqlite3_bind_blob(ins.st, k + 1, p, chunk.keyLen[i], SQLITE_STATIC);
                    break;
                default:
                    // Only text reaches this branch, since the reader refuses integer and real
                    // keys.
                    sqlite3_bind_text(ins.st, k + 1, p, chunk.keyLen[i], SQLITE_STATIC);
                }
            }
            const Sum *sum = chunk.sums.data() + size_t(g) * size_t(values);
            for (int v = 0; v < values; ++v) {
                // A group whose values were all null gets NULL, as sum() gives; the total adds
                // only non-null group sums, so it is null only when every group's sum is.
                if (sum[v].any) {
                    sqlite3_bind_double(ins.st, job.keys + v + 1, sum[v].value);
                    totals[size_t(v)].add(sum[v].value);
                } else {
                    sqlite3_bind_null(ins.st, job.keys + v + 1);
                }
            }
            if (sqlite3_step(ins.st) != SQLITE_DONE) {
                const QString e = errorOf(h, "insert");
                // The message is taken before the reset, and the reset leaves the statement ready
                // for the Join destructor's cleanup path.
                sqlite3_reset(ins.st);
                throw DatabaseError(e);
            }
            sqlite3_reset(ins.st);
        }
    }
    // A read error is raised only after every chunk that arrived before it has been inserted.
    if (!readError.isEmpty())
        throw DatabaseError(QStringLiteral("grouped rows: ") + readError);
    QVariantList out;
    for (const Sum &t : totals)
        out << (t.any ? QVariant(t.value) : QVariant());
    return out;
}

} // namespace mx
