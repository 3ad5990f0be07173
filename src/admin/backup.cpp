#include "backup.h"

#include "data/errors.h"
#include "data/pgtools.h"
#include "data/schema.h"
#include "data/schemadef.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <cmath>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace mx {

namespace {

const QString kDumpName = QStringLiteral("mxdb.dump");
const QString kSqliteName = QStringLiteral("mxdb.db");

// A unique name beside a file, for the copy that becomes it.
QString siblingTempName(const QString &dest) {
    return dest + QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

// Files replaced and not yet let go (see replaceFile).
struct Releases {
    std::mutex m;
    std::condition_variable cv;
    int pending = 0;
};
Releases &releases() {
    static Releases *r = new Releases; // never destroyed: a thread may still let a file go at exit
    return *r;
}

// A handle on the file itself, never waiting on a pipe nor following a link.
int holdFile(const QString &path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
}

// Closes a handle to a file that has lost its name, on a thread of its own.
void letGo(int fd) {
    if (fd < 0)
        return;
    Releases &r = releases();
    {
        std::lock_guard<std::mutex> l(r.m);
        ++r.pending;
    }
    std::thread([fd, &r] {
        ::close(fd);
        std::lock_guard<std::mutex> l(r.m);
        --r.pending;
        r.cv.notify_all();
    }).detach();
}

// rename(2) replaces the target in one step; QFile::rename refuses an existing target.
// The file replaced is held open across the rename and let go on a thread of its own: its blocks
// are freed when the last handle closes, and on a disk told of every freed block that takes a
// fifth of a second for half a gigabyte, which the operator need not wait for.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr) {
    const int replaced = holdFile(to);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    letGo(replaced);
    return !ec;
}

void removeIfThere(const QString &path) {
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// A file removed the same way: its name at once, its space on that thread.
void removeLettingGo(const QString &path) {
    const int fd = holdFile(path);
    removeIfThere(path);
    letGo(fd);
}

// The files SQLite keeps beside a database.
const QStringList &sideSuffixes() {
    static const QStringList s{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return s;
}

class Sqlite {
public:
    Sqlite() = default;
    ~Sqlite() { close(); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;
    bool open(const QString &path, int flags, QString *error) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            close();
            return false;
        }
        sqlite3_busy_timeout(m_db, 10000);
        return true;
    }
    void close() {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }
    bool exec(const char *sql, QString *error) {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            if (error)
                *error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    // The first column of the first row as text; ok false on an error.
    QString scalar(const char *sql, bool *ok, QString *error) {
        sqlite3_stmt *st = nullptr;
        *ok = false;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return {};
        }
        QString out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(st, 0);
            out = t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
            *ok = true;
        } else if (rc == SQLITE_DONE) {
            *ok = true;
        } else if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A PostgreSQL database is dumped and restored by the server's client tools.
bool pgDumpTo(const DbSettings &settings, const QString &file, QString *error) {
    const PgToolResult r = pgBackup(settings, file);
    if (!r.ok && error)
        *error = r.detail;
    return r.ok;
}

// Copies the bytes of src into a new file dst that only its owner may read from the first byte
// on: a copy of the data is as private as the database itself.
bool copyOwnerOnly(const QString &src, const QString &dst) {
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(dst);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n)
            return false;
    }
    return out.flush();
}

using SkipFn = std::function<bool(const QString &name)>;

bool doCopyDir(const QString &source, const QString &dest, const SkipFn &skip) {
    const QDir sd(source);
    if (!sd.exists() || !QFileInfo(source).isReadable())
        throw FOpenError(QStringLiteral("无法打开文件夹 %1").arg(QDir::toNativeSeparators(source)));
    const QFileInfoList entries =
        sd.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    if (entries.isEmpty())
        return false;
    QDir().mkpath(dest);
    // a destination inside the source must not be copied into itself
    const QString destCanonical = QFileInfo(dest).canonicalFilePath();
    for (const QFileInfo &e : entries) {
        const QString target = dest + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (e.isSymLink() || e.canonicalFilePath() == destCanonical)
                continue;
            QDir().mkpath(target);
            doCopyDir(e.absoluteFilePath(), target, skip);
        } else {
            if (skip && skip(e.fileName()))
                continue;
            copyFileReplacing(e.absoluteFilePath(), target, true); // a file that cannot be copied is skipped
        }
    }
    return true;
}

// The bytes of one open file into another, in the kernel where it can. writeThrough: the disk
// starts writing each stretch as soon as it is copied, and all is on the disk at the end.
bool copyBytes(QFile &in, QFile &out, bool writeThrough) {
    const int inFd = in.handle(), outFd = out.handle();
    off_t done = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, 1 << 24, 0);
        if (n == 0)
            return !writeThrough || ::fdatasync(outFd) == 0;
        if (n < 0)
            break; // not on this file system: by hand
        if (writeThrough)
            ::sync_file_range(outFd, done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
    }
    if (!in.seek(0) || !out.resize(0) || !out.seek(0))
        return false;
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            return out.flush() && (!writeThrough || ::fdatasync(outFd) == 0);
        if (out.write(buf.constData(), n) != n)
            return false;
    }
}

// The check of SQLite's quick_check, table by table (each table's b-tree with its indexes'), in
// a few threads with the largest tables first: for the files the walk below leaves to SQLite (a
// log that cannot be emptied, pages kept for auto-vacuum). It leaves out only the accounting of
// pages no table uses. "" when every table is sound; busy when another program held the file.
QString tablesDamage(const QString &path, int flags, bool *busy = nullptr) {
    if (busy)
        *busy = false;
    Sqlite db;
    QString err;
    if (!db.open(path, flags, &err))
        return err;
    struct Table {
        QByteArray name;
        qint64 rows = 0;
    };
    std::vector<Table> tables{{QByteArrayLiteral("sqlite_master"), 0}};
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db.handle(), "select name from sqlite_master where type = 'table'", -1, &st, nullptr) != SQLITE_OK) {
            const int code = sqlite3_errcode(db.handle()) & 0xff;
            if (busy)
                *busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
            return QString::fromUtf8(sqlite3_errmsg(db.handle()));
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            tables.push_back({QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), 0});
        if (rc != SQLITE_DONE) {
            const int code = sqlite3_errcode(db.handle()) & 0xff;
            if (busy)
                *busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
            err = QString::fromUtf8(sqlite3_errmsg(db.handle()));
            sqlite3_finalize(st);
            return err;
        }
        sqlite3_finalize(st);
    }
    auto quoted = [](const QByteArray &name) {
        QByteArray q = name;
        q.replace('"', "\"\"");
        return '"' + q + '"';
    };
    // the largest first, so that no thread is left with a big table at the end
    for (Table &t : tables) {
        if (t.name == "sqlite_master")
            continue;
        bool ok = false; // the highest row number tells the size without reading the table
        t.rows = db.scalar(("select max(rowid) from " + quoted(t.name)).constData(), &ok, nullptr).toLongLong();
    }
    std::stable_sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.rows > b.rows; });
    db.close();

    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    QString found;
    bool wasBusy = false;
    auto worker = [&] {
        Sqlite c;
        QString e;
        if (!c.open(path, flags, &e)) {
            std::lock_guard<std::mutex> g(m);
            if (found.isEmpty())
                found = e;
            stop = true;
            return;
        }
        sqlite3_exec(c.handle(), "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
        for (size_t i; !stop && (i = next++) < tables.size();) {
            bool ok = false;
            const QByteArray sql = "PRAGMA quick_check(" + quoted(tables[i].name) + ")";
            const QString r = c.scalar(sql.constData(), &ok, &e);
            if (ok && r == QLatin1String("ok"))
                continue;
            std::lock_guard<std::mutex> g(m);
            if (!ok) {
                const int code = sqlite3_errcode(c.handle()) & 0xff;
                wasBusy = wasBusy || code == SQLITE_BUSY || code == SQLITE_LOCKED;
            }
            if (found.isEmpty())
                found = ok ? r : e;
            stop = true;
        }
    };
    const int n = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::thread> threads;
    for (int i = 1; i < n; ++i)
        threads.emplace_back(worker);
    worker();
    for (std::thread &t : threads)
        t.join();
    if (busy)
        *busy = wasBusy;
    return found;
}

// The list of free pages of a database file at rest (no log beside it), which the table by table
// check does not walk: every page on it within the file, none twice, as many as the header says;
// and the file as long as its header says. "" when so.
QString freePagesDamage(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const QByteArray head = f.read(100);
    if (head.size() < 100)
        return QStringLiteral("文件不完整");
    auto u32 = [](const char *p) {
        return quint32(uchar(p[0])) << 24 | quint32(uchar(p[1])) << 16 | quint32(uchar(p[2])) << 8 | quint32(uchar(p[3]));
    };
    quint32 pageSize = quint32(uchar(head[16])) << 8 | uchar(head[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)))
        return QStringLiteral("页大小无效");
    const quint32 usable = pageSize - uchar(head[20]);
    const qint64 filePages = f.size() / pageSize;
    qint64 pages = filePages;
    // the header's own count holds when it was written by this file's last change
    if (u32(head.constData() + 92) == u32(head.constData() + 24) && u32(head.constData() + 28) > 0) {
        pages = u32(head.constData() + 28);
        if (pages > filePages)
            return QStringLiteral("文件不完整: 应有 %1 页,只有 %2 页").arg(pages).arg(filePages);
    }
    const quint32 expected = u32(head.constData() + 36);
    quint32 trunk = u32(head.constData() + 32);
    QSet<quint32> seen;
    QByteArray page(pageSize, Qt::Uninitialized);
    auto bad = [&](quint32 n) { return n < 2 || n > pages || seen.contains(n); };
    while (trunk != 0) {
        if (bad(trunk) || quint32(seen.size()) >= expected)
            return QStringLiteral("空闲页列表损坏 (页 %1)").arg(trunk);
        seen.insert(trunk);
        if (!f.seek(qint64(trunk - 1) * pageSize) || f.read(page.data(), pageSize) != pageSize)
            return QStringLiteral("空闲页列表无法读取 (页 %1)").arg(trunk);
        const quint32 leaves = u32(page.constData() + 4);
        if (leaves > usable / 4 - 2)
            return QStringLiteral("空闲页列表损坏 (页 %1)").arg(trunk);
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = u32(page.constData() + 8 + 4 * i);
            if (bad(leaf))
                return QStringLiteral("空闲页列表损坏 (页 %1)").arg(leaf);
            seen.insert(leaf);
        }
        trunk = u32(page.constData());
    }
    if (quint32(seen.size()) != expected)
        return QStringLiteral("空闲页列表损坏: 应有 %1 页,实有 %2 页").arg(expected).arg(seen.size());
    return {};
}

// The structure of a database file at rest, read once from start to end: the header, every
// table's and index's b-tree from the schema's root pages (page kinds, cell pointers and cells
// within the page and apart from one another and the free blocks, the fragment count, row numbers
// in order, leaves at one depth, each row's record header agreeing with its length), overflow
// chains, the list of free pages, and every page of the file used exactly once. Each page is read
// in file order and summed up (what it would be as a b-tree page, the pages it points to), in a
// few threads; the trees are then followed through the summaries alone. Its time grows with the
// file's length where SQLite's own check is bound by the processor.
class PageWalk {
public:
    explicit PageWalk(int fd) : m_fd(fd) {}

    // "" when sound, else the first damage found; *unsupported when the file is of a kind the
    // walk leaves to SQLite's check (pages kept for auto-vacuum, text other than UTF-8).
    QString run(bool *unsupported) {
        *unsupported = false;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        uchar head[100];
        if (st.st_size < 100 || ::pread(m_fd, head, 100, 0) != 100 || std::memcmp(head, "SQLite format 3", 16) != 0)
            return QStringLiteral("文件头无效");
        m_pageSize = get2(head + 16);
        if (m_pageSize == 1)
            m_pageSize = 65536;
        if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1)))
            return QStringLiteral("页大小无效");
        if (head[18] < 1 || head[18] > 2 || head[19] < 1 || head[19] > 2 || head[21] != 64 || head[22] != 32 || head[23] != 32)
            return QStringLiteral("文件头无效");
        m_usable = m_pageSize - head[20];
        if (m_usable < 480)
            return QStringLiteral("文件头无效");
        if (get4(head + 52) != 0 || (get4(head + 56) != 1 && get4(head + 56) != 0)) {
            *unsupported = true;
            return {};
        }
        const qint64 filePages = st.st_size / m_pageSize;
        qint64 pages = filePages;
        // the header's own count holds when it was written by this file's last change
        if (get4(head + 92) == get4(head + 24) && get4(head + 28) > 0) {
            pages = get4(head + 28);
            if (pages > filePages)
                return QStringLiteral("文件不完整: 应有 %1 页,只有 %2 页").arg(pages).arg(filePages);
        }
        if (pages < 1 || pages > 0x7fffffff)
            return QStringLiteral("文件不完整");
        m_pages = quint32(pages);
        m_lockPage = quint32(1073741824 / m_pageSize + 1); // the page of the file's lock bytes holds nothing
        m_maxLocalTable = m_usable - 35;
        m_maxLocalIndex = (m_usable - 12) * 64 / 255 - 23;
        m_minLocal = (m_usable - 12) * 32 / 255 - 23;

        if (!summarise())
            return m_error;
        m_used.assign(size_t(m_pages) + 1, 0);
        if (m_lockPage <= m_pages)
            m_used[m_lockPage] = 1;

        // the schema's tree first: its rows name the root of every other tree
        std::vector<std::pair<quint32, bool>> roots;
        int depth = -1;
        m_schemaLeaves.clear();
        if (!tree(1, true, Bounds{}, 0, &depth, true))
            return m_error;
        for (quint32 leaf : m_schemaLeaves)
            if (!schemaLeaf(leaf, &roots))
                return m_error;
        for (const auto &[root, table] : roots) {
            depth = -1;
            if (!tree(root, table, Bounds{}, 0, &depth, false))
                return m_error;
        }
        if (!freeList(get4(head + 32), get4(head + 36)))
            return m_error;
        for (quint32 p = 1; p <= m_pages; ++p)
            if (!m_used[p])
                return QStringLiteral("页 %1 未被使用").arg(p);
        return {};
    }

private:
    struct Bounds {
        bool hasLo = false, hasHi = false;
        qint64 lo = 0, hi = 0; // lo exclusive, hi inclusive
    };
    // what a page is as a b-tree page, found from its bytes alone
    struct Summary {
        quint8 type = 0;     // 2, 5, 10, 13; 0 when its first byte is none of them; 0xff when damaged as one
        quint8 part = 0;     // the thread whose lists hold its references
        quint16 children = 0; // child pages (interior), right child last
        quint16 overflows = 0;
        quint16 cells = 0;
        quint32 refs = 0;     // where its references start in its thread's list
        qint64 minKey = 0, maxKey = 0; // row numbers of a table leaf's first and last cell
    };
    struct Ref {
        quint32 page;  // a child, or an overflow chain's first page
        quint32 count; // the pages of an overflow chain
        qint64 key;    // the row number bounding a table's child from above
    };
    struct Part {
        std::vector<quint64> bits = std::vector<quint64>(1024); // a map of one page's bytes
        std::vector<Ref> refs;
        std::vector<std::pair<quint32, QString>> damaged;
    };

    static quint32 get2(const uchar *p) { return quint32(p[0]) << 8 | p[1]; }
    static quint32 get4(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
    // SQLite's variable-length integer at p, read no further than end: its length, 0 when it runs past
    static inline int varint(const uchar *p, const uchar *end, quint64 *v) {
        if (p < end && *p < 0x80) {
            *v = *p;
            return 1;
        }
        quint64 x = 0;
        for (int i = 0; i < 8; ++i) {
            if (p + i >= end)
                return 0;
            x = (x << 7) | (p[i] & 0x7f);
            if (!(p[i] & 0x80)) {
                *v = x;
                return i + 1;
            }
        }
        if (p + 8 >= end)
            return 0;
        *v = (x << 8) | p[8];
        return 9;
    }
    bool fail(QString why) {
        m_error = std::move(why);
        return false;
    }
    bool readPage(quint32 n, uchar *buf) const {
        return ::pread(m_fd, buf, m_pageSize, off_t(n - 1) * m_pageSize) == ssize_t(m_pageSize);
    }
    quint32 localSize(quint64 payload, bool table) const {
        const quint32 maxLocal = table ? m_maxLocalTable : m_maxLocalIndex;
        if (payload <= maxLocal)
            return quint32(payload);
        const quint32 k = m_minLocal + quint32((payload - m_minLocal) % (m_usable - 4));
        return k <= maxLocal ? k : m_minLocal;
    }
    // a record's header against its length, when the header lies in the cell's own part
    static bool recordSound(const uchar *rec, quint32 local, quint64 payload) {
        if (payload == 0)
            return true;
        quint64 h = 0;
        const int n = varint(rec, rec + local, &h);
        if (n == 0)
            return local < 9 && payload > local; // the header's length itself runs on
        if (h < quint64(n) || h > payload)
            return false;
        if (h > local)
            return true; // checked by SQLite as rows are read
        // the length of a value of each one-byte type; 0xff for the reserved ones
        static constexpr auto sizes = [] {
            std::array<quint8, 128> a{};
            const quint8 fixed[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0xff, 0xff};
            for (int t = 0; t < 128; ++t)
                a[t] = t < 12 ? fixed[t] : quint8((t - 12) / 2);
            return a;
        }();
        quint64 sum = h;
        const uchar *p = rec + n, *end = rec + h;
        while (p < end) {
            if (*p < 0x80) {
                const quint8 len = sizes[*p++];
                if (len == 0xff)
                    return false;
                sum += len;
                continue;
            }
            quint64 t = 0;
            const int m = varint(p, end, &t);
            if (m == 0)
                return false;
            sum += (t - 12) / 2;
            p += m;
        }
        return sum == payload;
    }

    // One page as a b-tree page: "" and its summary when sound as one.
    QString page(const uchar *pg, quint32 n, Summary *s, Part &part, std::vector<std::pair<quint32, quint32>> &spans,
                 std::vector<std::pair<quint32, quint32>> &free) const {
        const quint32 hdr = n == 1 ? 100 : 0;
        const uchar type = pg[hdr];
        const bool table = type == 5 || type == 13, interior = type == 2 || type == 5;
        const quint32 hdrLen = interior ? 12 : 8;
        const quint32 cells = get2(pg + hdr + 3);
        quint32 content = get2(pg + hdr + 5);
        if (content == 0)
            content = 65536;
        const quint32 ptrEnd = hdr + hdrLen + 2 * cells;
        if (ptrEnd > m_usable || content < ptrEnd || content > m_usable)
            return QStringLiteral("页 %1: 单元数或内容区无效").arg(n);
        const uchar *end = pg + m_usable;
        spans.clear();
        const size_t first = part.refs.size();
        qint64 prevKey = 0;
        quint32 overflows = 0;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 pc = get2(pg + hdr + hdrLen + 2 * i);
            if (pc < content || pc > m_usable - 4)
                return QStringLiteral("页 %1: 单元 %2 的位置 %3 越界").arg(n).arg(i).arg(pc);
            const uchar *c = pg + pc;
            quint32 size = 0, local = 0;
            quint64 payload = 0;
            const uchar *rec = nullptr;
            if (table) {
                quint64 key = 0;
                int kl;
                if (interior) {
                    kl = varint(c + 4, end, &key);
                    size = 4 + kl;
                } else {
                    const int pl = varint(c, end, &payload);
                    kl = pl ? varint(c + pl, end, &key) : 0;
                    if (payload > 0x7fffffff)
                        return QStringLiteral("页 %1: 单元 %2 长度无效").arg(n).arg(i);
                    local = localSize(payload, true);
                    rec = c + pl + kl;
                    size = pl + kl + local + (payload > local ? 4 : 0);
                }
                if (kl == 0)
                    return QStringLiteral("页 %1: 单元 %2 越界").arg(n).arg(i);
                // row numbers rise along a page
                const qint64 k = qint64(key);
                if (i > 0 && k <= prevKey)
                    return QStringLiteral("页 %1: 行号 %2 次序错乱").arg(n).arg(k);
                if (i == 0)
                    s->minKey = k;
                s->maxKey = k;
                prevKey = k;
                if (interior)
                    part.refs.push_back({get4(c), 0, k});
            } else {
                const quint32 off = interior ? 4 : 0;
                const int pl = varint(c + off, end, &payload);
                if (pl == 0 || payload > 0x7fffffff)
                    return QStringLiteral("页 %1: 单元 %2 长度无效").arg(n).arg(i);
                local = localSize(payload, false);
                rec = c + off + pl;
                size = off + pl + local + (payload > local ? 4 : 0);
                if (interior)
                    part.refs.push_back({get4(c), 0, 0});
            }
            if (size < 4)
                size = 4;
            if (pc + size > m_usable)
                return QStringLiteral("页 %1: 单元 %2 超出页尾").arg(n).arg(i);
            spans.push_back({pc, pc + size});
            if (rec && !recordSound(rec, local, payload))
                return QStringLiteral("页 %1: 单元 %2 的记录头与长度不符").arg(n).arg(i);
            if (payload > local)
                ++overflows;
        }
        if (interior)
            part.refs.push_back({get4(pg + hdr + 8), 0, 0});
        // the overflow chains after the children, in the order of the cells
        if (overflows) {
            for (quint32 i = 0; i < cells; ++i) {
                const quint32 pc = get2(pg + hdr + hdrLen + 2 * i);
                const uchar *c = pg + pc + (interior ? 4 : 0);
                quint64 payload = 0, key = 0;
                int pl = varint(c, end, &payload);
                if (table) {
                    if (interior)
                        continue;
                    pl += varint(c + pl, end, &key);
                }
                const quint32 local = localSize(payload, table);
                if (payload > local)
                    part.refs.push_back({get4(c + pl + local), quint32((payload - local + m_usable - 5) / (m_usable - 4)), 0});
            }
        }
        // the free blocks: in rising order, apart, within the content area
        free.clear();
        for (quint32 fb = get2(pg + hdr + 1), last = 0; fb != 0;) {
            if (fb < content || fb > m_usable - 4 || (last && fb <= last) || free.size() > m_usable / 4)
                return QStringLiteral("页 %1: 空闲块链无效").arg(n);
            const quint32 size = get2(pg + fb + 2);
            if (size < 4 || fb + size > m_usable)
                return QStringLiteral("页 %1: 空闲块链无效").arg(n);
            free.push_back({fb, fb + size});
            last = fb + size;
            fb = get2(pg + fb);
        }
        // cells and free blocks cover the content area, apart from one another, but for the
        // fragments the header counts: each marks its bytes in a map of the page
        quint64 *bits = part.bits.data();
        std::fill(bits + content / 64, bits + (m_usable + 63) / 64, 0);
        quint32 covered = 0;
        auto mark = [&](quint32 from, quint32 to) {
            covered += to - from;
            for (quint32 w = from / 64; w <= (to - 1) / 64; ++w) {
                const quint32 lo = std::max(from, w * 64) - w * 64, hi = std::min(to, w * 64 + 64) - w * 64;
                const quint64 m = (hi == 64 ? ~quint64(0) : (quint64(1) << hi) - 1) & ~((quint64(1) << lo) - 1);
                if (bits[w] & m)
                    return false;
                bits[w] |= m;
            }
            return true;
        };
        for (const auto &[from, to] : spans)
            if (!mark(from, to))
                return QStringLiteral("页 %1: 单元重叠 (字节 %2)").arg(n).arg(from);
        for (const auto &[from, to] : free)
            if (!mark(from, to))
                return QStringLiteral("页 %1: 单元重叠 (字节 %2)").arg(n).arg(from);
        const quint32 frag = m_usable - content - covered;
        if (frag != pg[hdr + 7])
            return QStringLiteral("页 %1: 碎片字节数为 %2,页头记为 %3").arg(n).arg(frag).arg(pg[hdr + 7]);
        s->type = type;
        s->refs = quint32(first);
        s->children = quint16(interior ? cells + 1 : 0);
        s->overflows = quint16(overflows);
        s->cells = quint16(cells);
        return {};
    }

    // every page read once, in file order, by a few threads taking stretches of the file in turn
    bool summarise() {
        m_summary.assign(size_t(m_pages) + 1, Summary{});
        m_next.assign(size_t(m_pages) + 1, 0);
        const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
        m_parts.assign(size_t(threads), Part{});
        const quint32 stretch = std::max<quint32>(1, (4u << 20) / m_pageSize);
        std::atomic<quint32> nextStretch{0};
        std::atomic<bool> unreadable{false};
        auto worker = [&](int id) {
            Part &part = m_parts[size_t(id)];
            const std::unique_ptr<uchar[]> buf(new uchar[size_t(stretch) * m_pageSize]);
            std::vector<std::pair<quint32, quint32>> spans, free;
            for (;;) {
                const quint64 from = quint64(nextStretch++) * stretch + 1;
                if (from > m_pages || unreadable)
                    return;
                const quint32 count = quint32(std::min<quint64>(stretch, m_pages - from + 1));
                const size_t bytes = size_t(count) * m_pageSize;
                size_t got = 0;
                while (got < bytes) {
                    const ssize_t r = ::pread(m_fd, buf.get() + got, bytes - got, off_t((from - 1) * m_pageSize + got));
                    if (r <= 0) {
                        unreadable = true;
                        return;
                    }
                    got += size_t(r);
                }
                for (quint32 i = 0; i < count; ++i) {
                    const quint32 n = quint32(from + i);
                    const uchar *pg = buf.get() + size_t(i) * m_pageSize;
                    m_next[n] = get4(pg);
                    const uchar type = pg[n == 1 ? 100 : 0];
                    if (n == m_lockPage || (type != 2 && type != 5 && type != 10 && type != 13))
                        continue;
                    Summary &s = m_summary[n];
                    s.part = quint8(id);
                    const size_t mark = part.refs.size();
                    QString why = page(pg, n, &s, part, spans, free);
                    if (!why.isEmpty()) {
                        part.refs.resize(mark);
                        s.type = 0xff;
                        part.damaged.emplace_back(n, std::move(why));
                    }
                }
            }
        };
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(worker, i);
        worker(0);
        for (std::thread &t : pool)
            t.join();
        if (unreadable)
            return fail(QStringLiteral("文件无法读取"));
        return true;
    }

    // marks page n as used by parent; false when it is out of the file or used already
    bool take(quint32 n, quint32 parent) {
        if (n < 1 || n > m_pages)
            return fail(QStringLiteral("页 %1 指向不存在的页 %2").arg(parent).arg(n));
        if (m_used[n])
            return fail(QStringLiteral("页 %1 被第二次引用 (来自页 %2)").arg(n).arg(parent));
        m_used[n] = 1;
        return true;
    }
    QString damageOf(quint32 n) const {
        for (const Part &p : m_parts)
            for (const auto &[page, why] : p.damaged)
                if (page == n)
                    return why;
        return QStringLiteral("页 %1 损坏").arg(n);
    }

    // one b-tree from page n down, through the summaries; *depth gets the depth of its leaves
    bool tree(quint32 n, bool table, const Bounds &b, int level, int *depth, bool schema) {
        if (level > 64)
            return fail(QStringLiteral("页 %1: 树过深").arg(n));
        if (!take(n, n))
            return false;
        const Summary &s = m_summary[n];
        if (s.type == 0xff)
            return fail(damageOf(n));
        const bool interior = s.type == (table ? 5 : 2);
        if (!interior && s.type != (table ? 13 : 10))
            return fail(QStringLiteral("页 %1: 页类型无效").arg(n));
        const Ref *refs = m_parts[s.part].refs.data() + s.refs;
        // row numbers within what the page above allows
        if (table && s.cells > 0) {
            if ((b.hasLo && s.minKey <= b.lo) || (b.hasHi && s.maxKey > b.hi))
                return fail(QStringLiteral("页 %1: 行号次序错乱").arg(n));
        }
        for (quint32 i = 0; i < s.overflows; ++i) {
            const Ref &o = refs[s.children + i];
            quint32 p = o.page, from = n;
            for (quint32 k = 0; k < o.count; ++k) {
                if (p == 0)
                    return fail(QStringLiteral("页 %1 的溢出页链过短").arg(n));
                if (!take(p, from))
                    return false;
                from = p;
                p = m_next[p];
            }
            // the last page of a chain points nowhere
            if (p != 0)
                return fail(QStringLiteral("页 %1 的溢出页链过长").arg(n));
        }
        if (!interior) {
            if (schema)
                m_schemaLeaves.push_back(n);
            if (*depth >= 0 && *depth != level)
                return fail(QStringLiteral("页 %1: 子页深度不一").arg(n));
            *depth = level;
            return true;
        }
        for (quint32 i = 0; i < s.children; ++i) {
            const Ref &c = refs[i];
            Bounds cb;
            if (table) {
                const bool last = i + 1 == s.children;
                cb.hasLo = i > 0 || b.hasLo;
                cb.lo = i > 0 ? refs[i - 1].key : b.lo;
                cb.hasHi = last ? b.hasHi : true;
                cb.hi = last ? b.hi : c.key;
            }
            if (c.page == 0 || c.page > m_pages)
                return fail(QStringLiteral("页 %1 指向不存在的页 %2").arg(n).arg(c.page));
            if (!tree(c.page, table, cb, level + 1, depth, schema))
                return false;
        }
        return true;
    }

    // the rows of one leaf of the schema's tree: the root page of each table and index
    bool schemaLeaf(quint32 n, std::vector<std::pair<quint32, bool>> *roots) {
        std::vector<uchar> pg(m_pageSize), ov(m_pageSize);
        if (!readPage(n, pg.data()))
            return fail(QStringLiteral("文件无法读取"));
        const quint32 hdr = n == 1 ? 100 : 0;
        const quint32 cells = get2(pg.data() + hdr + 3);
        const uchar *end = pg.data() + m_usable;
        for (quint32 i = 0; i < cells; ++i) {
            const uchar *c = pg.data() + get2(pg.data() + hdr + 8 + 2 * i);
            quint64 payload = 0, key = 0;
            int pl = varint(c, end, &payload);
            pl += varint(c + pl, end, &key);
            const quint32 local = localSize(payload, true);
            QByteArray rec(reinterpret_cast<const char *>(c + pl), int(local));
            for (quint32 p = payload > local ? get4(c + pl + local) : 0; quint64(rec.size()) < payload && p != 0;) {
                if (!readPage(p, ov.data()))
                    return fail(QStringLiteral("文件无法读取"));
                rec.append(reinterpret_cast<const char *>(ov.data() + 4), int(std::min<quint64>(payload - rec.size(), m_usable - 4)));
                p = get4(ov.data());
            }
            QString type, sql;
            qint64 root = 0;
            if (!schemaRow(rec, &type, &root, &sql) || root < 0 || root > m_pages)
                return fail(QStringLiteral("页 %1: 数据库结构表的记录无效").arg(n));
            if (root != 0) {
                const bool withoutRowid = sql.simplified().contains(QLatin1String("without rowid"), Qt::CaseInsensitive);
                roots->emplace_back(quint32(root), type == QLatin1String("table") && !withoutRowid);
            }
        }
        return true;
    }
    // one row of the schema table: its type, root page and statement
    static bool schemaRow(const QByteArray &rec, QString *type, qint64 *root, QString *sql) {
        const uchar *p = reinterpret_cast<const uchar *>(rec.constData());
        const uchar *end = p + rec.size();
        quint64 h = 0;
        const int n = varint(p, end, &h);
        if (n == 0 || h > quint64(rec.size()))
            return false;
        const uchar *t = p + n, *body = p + h;
        for (int col = 0; col < 5 && t < p + h; ++col) {
            quint64 st = 0;
            const int m = varint(t, p + h, &st);
            if (m == 0)
                return false;
            t += m;
            static const quint8 fixed[10] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
            const quint64 len = st >= 12 ? (st - 12) / 2 : (st < 10 ? fixed[st] : 0);
            if (body + len > end)
                return false;
            if (col == 0 && st >= 13 && st % 2)
                *type = QString::fromUtf8(reinterpret_cast<const char *>(body), int(len));
            if (col == 3) {
                qint64 v = 0;
                if (st >= 1 && st <= 6) {
                    v = (body[0] & 0x80) ? -1 : 0;
                    for (quint64 i = 0; i < len; ++i)
                        v = (v << 8) | body[i];
                } else if (st == 9) {
                    v = 1;
                } else if (st != 0 && st != 8) {
                    return false;
                }
                *root = v;
            }
            if (col == 4 && st >= 13 && st % 2)
                *sql = QString::fromUtf8(reinterpret_cast<const char *>(body), int(len));
            body += len;
        }
        return true;
    }
    // the list of free pages: trunks and their leaves, each in the file and used once, as many as the header says
    bool freeList(quint32 trunk, quint32 expected) {
        quint64 seen = 0;
        std::vector<uchar> pg(m_pageSize);
        for (quint32 from = 0; trunk != 0;) {
            if (seen >= expected || trunk > m_pages || !take(trunk, from))
                return fail(QStringLiteral("空闲页列表损坏 (页 %1)").arg(trunk));
            ++seen;
            if (!readPage(trunk, pg.data()))
                return fail(QStringLiteral("文件无法读取"));
            const quint32 leaves = get4(pg.data() + 4);
            if (leaves > m_usable / 4 - 2)
                return fail(QStringLiteral("空闲页列表损坏 (页 %1)").arg(trunk));
            for (quint32 i = 0; i < leaves; ++i) {
                const quint32 leaf = get4(pg.data() + 8 + 4 * i);
                if (leaf < 2 || leaf > m_pages || !take(leaf, trunk))
                    return fail(QStringLiteral("空闲页列表损坏 (页 %1)").arg(leaf));
            }
            seen += leaves;
            from = trunk;
            trunk = get4(pg.data());
        }
        if (seen != expected)
            return fail(QStringLiteral("空闲页列表损坏: 应有 %1 页,实有 %2 页").arg(expected).arg(seen));
        return true;
    }

    int m_fd;
    quint32 m_pageSize = 0, m_usable = 0, m_pages = 0, m_lockPage = 0;
    quint32 m_maxLocalTable = 0, m_maxLocalIndex = 0, m_minLocal = 0;
    std::vector<Summary> m_summary;
    std::vector<quint32> m_next; // each page's first four bytes: an overflow or trunk page's next
    std::vector<Part> m_parts;
    std::vector<uchar> m_used;
    std::vector<quint32> m_schemaLeaves;
    QString m_error;
};

// The walk of a database file's bytes as they are on disk; *unsupported as PageWalk::run says.
QString walkedDamage(const QString &path, bool *unsupported) {
    *unsupported = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QString found = PageWalk(fd).run(unsupported);
    ::close(fd);
    return found;
}

// A read transaction on src in which the file itself holds every committed page: no log beside
// it, or an empty one after a checkpoint. With it open, the checkpoints of other connections
// cannot write into the file, so its bytes are one consistent database. false when that cannot be
// had; when true the caller ends it with COMMIT.
bool beginQuiescentRead(Sqlite &src, const QString &sourcePath) {
    bool ok = false;
    const QString mode = src.scalar("PRAGMA journal_mode", &ok, nullptr).toLower();
    if (!ok)
        return false;
    const bool wal = mode == QLatin1String("wal");
    if (wal)
        src.scalar("PRAGMA wal_checkpoint(TRUNCATE)", &ok, nullptr);
    if (!src.exec("BEGIN", nullptr))
        return false;
    src.scalar("select count(*) from sqlite_master", &ok, nullptr);
    const QFileInfo log(sourcePath + QStringLiteral("-wal"));
    if (ok && (!wal || !log.exists() || log.size() == 0))
        return true;
    src.exec("COMMIT", nullptr);
    return false;
}

// The damage of a database file at rest (a copy just made, or a file under a quiescent read):
// the walk, or SQLite's check where the walk does not reach.
QString restingDamage(const QString &path) {
    bool unsupported = false;
    QString found = walkedDamage(path, &unsupported);
    if (!unsupported)
        return found;
    found = tablesDamage(path, SQLITE_OPEN_READONLY);
    bool logged = false;
    for (const QString &sfx : sideSuffixes())
        logged = logged || QFileInfo::exists(path + sfx);
    if (found.isEmpty() && !logged)
        found = freePagesDamage(path);
    return found;
}

// A copy of a database file's bytes taken under a quiescent read (beginQuiescentRead); false when
// that cannot be had, and the caller then copies page by page through SQLite. The copy stands
// alone: its header says it keeps no write-ahead log beside it, as SQLite writes it when a
// database leaves that mode. With check, the same bytes are walked while they are copied:
// *walked tells whether that was done (the file of a kind the walk leaves to SQLite is not),
// *damage what it found. writeThrough as copyBytes.
bool copyQuiescentFile(Sqlite &src, const QString &sourcePath, const QString &tmp, bool check, bool writeThrough,
                       bool *walked, QString *damage) {
    *walked = false;
    if (!beginQuiescentRead(src, sourcePath))
        return false;
    bool unsupported = false;
    std::future<QString> walk;
    if (check)
        walk = std::async(std::launch::async, [&] { return walkedDamage(sourcePath, &unsupported); });
    QFile in(sourcePath), out(tmp);
    bool copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate);
    if (copied) {
        // the file format's read and write versions: 2 with a log, 1 without
        char versions[2] = {};
        copied = ::pread(in.handle(), versions, 2, 18) == 2;
        const bool logged = versions[0] == 2 || versions[1] == 2;
        static const char alone[2] = {1, 1};
        copied = copied && copyBytes(in, out, writeThrough)
                 && (!logged || (::pwrite(out.handle(), alone, 2, 18) == 2 && (!writeThrough || ::fdatasync(out.handle()) == 0)));
    }
    in.close();
    out.close();
    if (check) {
        *damage = walk.get();
        *walked = !unsupported;
    }
    src.exec("COMMIT", nullptr);
    return copied;
}

// copySqliteDatabaseIf, and with check the copy's bytes are checked for damage first: a damaged
// source leaves dest as it was, with what was found in *damage. writeThrough: the copy is on the
// disk before it replaces dest.
bool copyDatabase(const QString &sourcePath, const QString &destPath, bool check, bool writeThrough,
                  const std::function<QString()> &whyNot, QString *error, QString *damage) {
    QString err;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(sourcePath).isFile())
        return fail(QStringLiteral("数据库文件不存在: %1").arg(QDir::toNativeSeparators(sourcePath)));
    // the live file replaced by a copy of itself would lose what its open connections write next
    if (QFileInfo(destPath).canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath())
        return fail(QStringLiteral("备份位置不能是工作位置"));
    if (!QDir().mkpath(QFileInfo(destPath).absolutePath()))
        return fail(QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(QFileInfo(destPath).absolutePath())));
    const QString tmp = siblingTempName(destPath);
    auto cleanTmp = [&] {
        removeIfThere(tmp);
        for (const QString &s : sideSuffixes())
            removeIfThere(tmp + s);
    };
    QString found;
    bool walked = false;
    // a copy that failed may have failed on the damage itself: that is what the operator is told
    auto failCopy = [&](const QString &why) {
        cleanTmp();
        if (check && damage && found.isEmpty())
            *damage = sqliteDamage(sourcePath);
        return fail(why);
    };
    {
        Sqlite src, dst;
        // read-write without create: a live WAL database needs its shared-memory index
        if (!src.open(sourcePath, SQLITE_OPEN_READWRITE, &err) &&
            !src.open(sourcePath, SQLITE_OPEN_READONLY, &err))
            return failCopy(err);
        // the copy is made owner-only before the first byte of data goes in
        {
            QFile made(tmp);
            if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return fail(made.errorString());
        }
        // the file's bytes when they are a consistent database, else page by page
        const bool raw = copyQuiescentFile(src, sourcePath, tmp, check, writeThrough, &walked, &found);
        if (walked && !found.isEmpty()) {
            cleanTmp();
            if (damage)
                *damage = found;
            return fail(found);
        }
        if (!raw) {
            if (!QFile::resize(tmp, 0))
                return failCopy(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(tmp)));
            if (!dst.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &err))
                return failCopy(err);
            sqlite3_backup *b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
            if (!b) {
                err = QString::fromUtf8(sqlite3_errmsg(dst.handle()));
                dst.close();
                return failCopy(err);
            }
            int rc = SQLITE_OK;
            for (int attempt = 0; attempt < 100; ++attempt) {
                rc = sqlite3_backup_step(b, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                sqlite3_sleep(100);
            }
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE) {
                err = QString::fromUtf8(sqlite3_errstr(rc));
                dst.close();
                return failCopy(err);
            }
            // the copy stands alone: no write-ahead log beside it
            if (!dst.exec("PRAGMA journal_mode=DELETE", &err)) {
                dst.close();
                return failCopy(err);
            }
        }
    }
    // a copy made page by page is checked as it stands
    if (check && !walked) {
        found = restingDamage(tmp);
        if (!found.isEmpty()) {
            cleanTmp();
            if (damage)
                *damage = found;
            return fail(found);
        }
    }
    if (whyNot) {
        const QString refusal = whyNot();
        if (!refusal.isEmpty()) {
            cleanTmp();
            return fail(refusal);
        }
    }
    if (!replaceFile(tmp, destPath, &err)) {
        cleanTmp();
        return fail(err);
    }
    return true;
}

} // namespace

bool copyFileReplacing(const QString &sourcePath, const QString &destPath, bool ownerOnly) {
    if (!QFileInfo(sourcePath).isFile())
        return false;
    const QString tmp = siblingTempName(destPath);
    if (!(ownerOnly ? copyOwnerOnly(sourcePath, tmp) : QFile::copy(sourcePath, tmp))) {
        removeIfThere(tmp);
        return false;
    }
    if (!replaceFile(tmp, destPath)) {
        removeIfThere(tmp);
        return false;
    }
    return true;
}

bool CopyDir(const QString &source, const QString &dest) {
    if (source.isEmpty())
        return false;
    return doCopyDir(source, dest, {});
}

bool copySqliteDatabase(const QString &sourcePath, const QString &destPath, QString *error) {
    return copySqliteDatabaseIf(sourcePath, destPath, {}, error);
}

bool copySqliteDatabaseIf(const QString &sourcePath, const QString &destPath, const std::function<QString()> &whyNot,
                          QString *error) {
    return copyDatabase(sourcePath, destPath, false, true, whyNot, error, nullptr);
}

QString sqliteDamage(const QString &path) {
    {
        // read-write without create, as the backup opens it: a live WAL database needs its index
        Sqlite db;
        if (db.open(path, SQLITE_OPEN_READWRITE, nullptr) && beginQuiescentRead(db, path)) {
            bool unsupported = false;
            const QString found = walkedDamage(path, &unsupported);
            db.exec("COMMIT", nullptr);
            if (!unsupported)
                return found;
        }
    }
    bool busy = false;
    QString found = tablesDamage(path, SQLITE_OPEN_READWRITE, &busy);
    if (!found.isEmpty() && !busy && !QFileInfo(path).isWritable())
        found = tablesDamage(path, SQLITE_OPEN_READONLY, &busy);
    // a file held by another program is not damaged: the copy itself reports that failure
    return busy ? QString() : found;
}

namespace {

const QString kNotOurs = QStringLiteral("所选文件不是本系统的数据库");
const QString kDamaged = QStringLiteral("所选数据库文件已损坏: ");

// Why a file cannot be restored before its content is looked at: missing, or not SQLite.
QString unopenableBackup(const QString &path) {
    if (!QFileInfo(path).isFile())
        return QStringLiteral("所选位置没有数据备份文件");
    Sqlite db;
    QString err;
    if (!db.open(path, SQLITE_OPEN_READONLY, &err))
        return kNotOurs + QStringLiteral(": ") + err;
    bool ok = false;
    db.scalar("select count(*) from sqlite_master", &ok, &err);
    if (!ok && (sqlite3_errcode(db.handle()) & 0xff) == SQLITE_CORRUPT)
        return kDamaged + err; // a file of ours cut short, or its first page damaged
    if (!ok)
        return kNotOurs + QStringLiteral(": ") + err;
    return {};
}

// Why a sound file cannot be restored: not ours, or of a newer program.
QString foreignBackup(const QString &path) {
    Sqlite db;
    QString err;
    if (!db.open(path, SQLITE_OPEN_READONLY, &err))
        return kNotOurs + QStringLiteral(": ") + err;
    bool ok = false;
    auto hasTable = [&](const char *name) {
        bool k = false;
        const QString sql = QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'")
                                .arg(QLatin1String(name));
        return db.scalar(sql.toUtf8().constData(), &k, nullptr).toInt() > 0 && k;
    };
    if (!hasTable("config") || !hasTable("opcrl") || !hasTable("nextno"))
        return kNotOurs;
    int version = 1;
    if (hasTable("schemainfo")) {
        const QString v = db.scalar("select max(version) from schemainfo", &ok, &err);
        if (!ok)
            return kNotOurs + QStringLiteral(": ") + err;
        version = v.isEmpty() ? 1 : v.toInt();
    }
    if (version < 1)
        return kNotOurs;
    if (version > kSchemaVersion)
        return newerDatabaseText();
    return {};
}

} // namespace

void waitForReplacedFiles() {
    Releases &r = releases();
    std::unique_lock<std::mutex> l(r.m);
    r.cv.wait(l, [&] { return r.pending == 0; });
}

QString checkRestorableDatabase(const QString &path) {
    QString why = unopenableBackup(path);
    if (!why.isEmpty())
        return why;
    {
        Sqlite db;
        QString check;
        bool done = false;
        // the file's own bytes under a read transaction, else read through the log beside it
        if (db.open(path, SQLITE_OPEN_READONLY, nullptr) && beginQuiescentRead(db, path)) {
            bool unsupported = false;
            check = walkedDamage(path, &unsupported);
            done = !unsupported;
            db.exec("COMMIT", nullptr);
        }
        if (!done) {
            check = tablesDamage(path, SQLITE_OPEN_READONLY);
            bool logged = false;
            for (const QString &sfx : sideSuffixes())
                logged = logged || QFileInfo::exists(path + sfx);
            if (check.isEmpty() && !logged)
                check = freePagesDamage(path);
        }
        if (!check.isEmpty())
            return kDamaged + check;
    }
    return foreignBackup(path);
}

QString backupFileName(const DbSettings &settings) {
    if (settings.isPostgres())
        return kDumpName;
    return QFileInfo(settings.path).fileName();
}

MaintenanceResult backupDatabase(const Connection &c, const QString &folder) {
    MaintenanceResult r;
    const DbSettings &s = c.settings();
    const QString target = folder + QLatin1Char('/') + backupFileName(s);
    QString err;
    // a damaged database must not replace a sound older copy: the bytes copied are checked as
    // they are copied, and the older copy is replaced only once the check found nothing
    QString found;
    if (!QDir().mkpath(folder))
        err = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder));
    else if (s.isPostgres())
        r.ok = pgDumpTo(s, target, &err);
    else
        r.ok = copyDatabase(s.path, target, true, true, {}, &err, &found);
    if (!found.isEmpty()) {
        r.ok = false;
        r.message = backuptext::DatabaseDamaged;
        r.detail = found;
        return r;
    }
    r.message = r.ok ? backuptext::BackupDone : backuptext::BackupFailed;
    if (!r.ok)
        r.detail = err;
    return r;
}

MaintenanceResult backupDatabaseToWorks(const Connection &c, const QString &folder) {
    return backupDatabase(c, folder + QStringLiteral("/works"));
}

bool copyProgramFileTo(const QString &programFile, const QString &folder) {
    if (programFile.isEmpty() || !QDir().mkpath(folder))
        return false;
    return copyFileReplacing(programFile, folder + QLatin1Char('/') + QFileInfo(programFile).fileName());
}


namespace {

// One value of the file as the server's column takes it; kind as in the schema ("ai" for a
// counter column the schema does not list). Throws DatabaseError naming the value when it is none.
QVariant serverValue(sqlite3_stmt *st, int i, const QString &kind, const QString &where) {
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return {};
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    auto refuse = [&]() -> QVariant {
        throw DatabaseError(QStringLiteral("%1: 值 \"%2\" 不是该列的类型").arg(where, text().left(40)));
    };
    if (kind == QLatin1String("f")) {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(st, i);
        bool ok = false;
        const double d = text().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : refuse();
    }
    if (kind == QLatin1String("ai") || kind == QLatin1String("i")) {
        if (type == SQLITE_INTEGER)
            return qlonglong(sqlite3_column_int64(st, i));
        bool ok = false;
        const double d = type == SQLITE_FLOAT ? sqlite3_column_double(st, i) : text().trimmed().toDouble(&ok);
        if (type == SQLITE_FLOAT)
            ok = true;
        return ok && d == std::floor(d) ? QVariant(qlonglong(d)) : refuse();
    }
    if (kind == QLatin1String("b")) {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(st, i) != 0;
        const QString t = text().trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f"))
            return false;
        return refuse();
    }
    if (kind == QLatin1String("bl")) {
        const char *b = static_cast<const char *>(sqlite3_column_blob(st, i));
        return QByteArray(b, sqlite3_column_bytes(st, i));
    }
    // text, memo and dates: dates are stored as "yyyy-MM-dd HH:mm:ss", which the server reads as
    // a TIMESTAMP as it is
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
        if (kind == QLatin1String("dt"))
            return refuse();
    }
    return text();
}

// The columns of a table in the file, as declared there.
QStringList fileColumns(Sqlite &db, const QString &table) {
    QStringList out;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "select name from pragma_table_info(?1)";
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

qint64 fileCount(Sqlite &db, const QString &table) {
    bool ok = false;
    QString err;
    const QString v = db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table).toUtf8().constData(), &ok, &err);
    if (!ok)
        throw DatabaseError(err);
    return v.toLongLong();
}

// The last value SQLite handed out for a table's counter; 0 when none was.
qint64 fileSequence(Sqlite &db, const QString &table) {
    bool ok = false;
    if (db.scalar("select count(*) from sqlite_master where name = 'sqlite_sequence'", &ok, nullptr).toInt() == 0)
        return 0;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "select seq from sqlite_sequence where lower(name) = lower(?1)", -1, &st, nullptr)
        != SQLITE_OK)
        return 0;
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

void execOrThrow(QSqlQuery &q, const QString &where) {
    if (!q.exec())
        throw DatabaseError(where + QStringLiteral(": ") + q.lastError().text(), q.lastError().nativeErrorCode());
}

} // namespace

QString sqliteBackupFileName() { return kSqliteName; }

MaintenanceResult carryOverSqliteFile(Connection &c, const QString &file, const RestoreProgress &progress) {
    MaintenanceResult r;
    r.message = backuptext::RestoreFailed;
    auto report = [&](int permille) {
        if (progress)
            progress(permille);
    };
    if (!c.isPostgres() || !c.isOpen()) {
        r.detail = QStringLiteral("没有连接数据库服务器");
        return r;
    }
    r.detail = checkRestorableDatabase(file);
    if (!r.detail.isEmpty())
        return r;
    report(0);
    QTemporaryDir staging; // owner-only: the copy holds the office's data
    QString source = file;
    try {
        int version = 0;
        {
            Sqlite probe;
            QString err;
            if (!probe.open(file, SQLITE_OPEN_READONLY, &err))
                throw DatabaseError(err);
            bool ok = false;
            if (probe.scalar("select count(*) from sqlite_master where name = 'schemainfo'", &ok, &err).toInt() > 0)
                version = probe.scalar("select max(version) from schemainfo", &ok, &err).toInt();
        }
        if (version < kSchemaVersion) {
            // an older layout is brought up to date in a copy, as a restore on SQLite does
            if (!staging.isValid())
                throw DatabaseError(staging.errorString());
            source = staging.filePath(kSqliteName);
            QString err;
            if (!copySqliteDatabase(file, source, &err))
                throw DatabaseError(err);
            Connection up(QStringLiteral("carryover-") + QUuid::createUuid().toString(QUuid::Id128).left(8));
            DbSettings us;
            us.path = source;
            up.open(us);
            ensureSchema(up);
            up.close();
        }
        Sqlite db;
        QString err;
        if (!db.open(source, SQLITE_OPEN_READONLY, &err))
            throw DatabaseError(err);

        // what is copied: every table of ours, the columns both sides have
        struct Plan {
            QString table;
            QStringList columns;
            QStringList kinds;
            qint64 rows = 0;
        };
        std::vector<Plan> plans;
        qint64 total = 0;
        for (const TableDef &t : schemaTables()) {
            Plan p;
            p.table = QString::fromLatin1(t.name);
            QSet<QString> server;
            for (const QString &col : c.columns(p.table))
                server.insert(col.toLower());
            for (const QString &col : fileColumns(db, p.table)) {
                if (!server.contains(col.toLower()) || !isPlainIdentifier(col))
                    continue;
                const ColumnDef *def = findColumn(p.table, col);
                p.columns << col;
                p.kinds << (def ? QString::fromLatin1(def->kind) : QStringLiteral("ai")); // the row key of a keyless table
            }
            if (p.columns.isEmpty())
                continue;
            p.rows = fileCount(db, p.table);
            total += p.rows;
            plans.push_back(p);
        }

        QSqlDatabase sdb = c.db();
        Transaction tr(c);
        // another PC's lock must not hold the carry-over up for ever
        c.exec(QStringLiteral("set local lock_timeout = '60s'"));
        QStringList all;
        for (const TableDef &t : schemaTables())
            all << QString::fromLatin1(t.name);
        c.exec(QStringLiteral("truncate table ") + all.join(QStringLiteral(", ")));

        qint64 done = 0;
        int shown = -1;
        for (const Plan &p : plans) {
            const int ncols = int(p.columns.size());
            // multi-row inserts, well under the server's limit of bound values per statement
            const int batch = std::max(1, std::min(500, 20000 / ncols));
            auto insertSql = [&](int rows) {
                const QString one = QLatin1Char('(') + QStringList(ncols, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
                return QStringLiteral("insert into %1 (%2) values ").arg(p.table, p.columns.join(QStringLiteral(", ")))
                       + QStringList(rows, one).join(QLatin1Char(','));
            };
            QSqlQuery full(sdb);
            if (!full.prepare(insertSql(batch)))
                throw DatabaseError(p.table + QStringLiteral(": ") + full.lastError().text());
            QStringList quoted;
            for (const QString &col : p.columns)
                quoted << QLatin1Char('"') + col + QLatin1Char('"');
            const QByteArray select =
                QStringLiteral("select %1 from \"%2\"").arg(quoted.join(QStringLiteral(", ")), p.table).toUtf8();
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db.handle(), select.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
            QVariantList values;
            values.reserve(batch * ncols);
            qint64 rowNo = 0;
            auto flush = [&](int rows) {
                if (rows == 0)
                    return;
                QSqlQuery part(sdb);
                QSqlQuery &q = rows == batch ? full : part;
                if (rows != batch && !q.prepare(insertSql(rows)))
                    throw DatabaseError(p.table + QStringLiteral(": ") + q.lastError().text());
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i]);
                execOrThrow(q, p.table);
                values.clear();
                done += rows;
                const int now = total > 0 ? int(done * 1000 / total) : 1000;
                if (now != shown) {
                    shown = now;
                    report(std::min(999, now));
                }
            };
            int inBatch = 0;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++rowNo;
                for (int i = 0; i < ncols; ++i)
                    values << serverValue(st, i, p.kinds[i],
                                          QStringLiteral("%1.%2 (第 %3 行)").arg(p.table, p.columns[i]).arg(rowNo));
                if (++inBatch == batch) {
                    flush(batch);
                    inBatch = 0;
                }
            }
            if (rc != SQLITE_DONE)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
            flush(inBatch);
        }

        // every counter column goes on after the file's last value (or its rows' highest)
        QSqlQuery counters = c.exec(QStringLiteral(
            "select table_name, column_name from information_schema.columns "
            "where table_schema = current_schema() and column_default like 'nextval(%'"));
        QSet<QString> ours;
        for (const QString &t : all)
            ours.insert(t.toLower());
        std::vector<std::pair<QString, QString>> serials;
        while (counters.next())
            if (ours.contains(counters.value(0).toString()))
                serials.emplace_back(counters.value(0).toString(), counters.value(1).toString());
        for (const auto &[table, column] : serials) {
            if (!isPlainIdentifier(table) || !isPlainIdentifier(column))
                continue;
            qint64 last = c.scalar(QStringLiteral("select coalesce(max(%1), 0) from %2").arg(column, table)).toLongLong();
            last = std::max(last, fileSequence(db, table));
            c.exec(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), :v, :called)"),
                   {{QStringLiteral("t"), table},
                    {QStringLiteral("c"), column},
                    {QStringLiteral("v"), std::max<qint64>(last, 1)},
                    {QStringLiteral("called"), last > 0}});
        }
        tr.commit();
    } catch (const Exception &e) {
        r.detail = e.message();
        return r;
    }
    report(1000);
    r.ok = true;
    r.message = backuptext::RestoreDone;
    r.detail.clear();
    return r;
}

MaintenanceResult restoreDatabase(Connection &c, const QString &folder, const RestoreProgress &progress) {
    MaintenanceResult r;
    r.message = backuptext::RestoreFailed;
    const DbSettings s = c.settings();
    const QString source = folder + QLatin1Char('/') + backupFileName(s);
    auto reopen = [&] {
        if (!c.isOpen()) {
            try {
                c.open(s);
            } catch (const Exception &e) {
                r.detail += QLatin1Char('\n') + e.message();
            }
        }
    };
    if (s.isPostgres()) {
        // an office that grew from one PC brings its SQLite file
        const QString file = folder + QLatin1Char('/') + kSqliteName;
        if (!QFileInfo(source).isFile() && QFileInfo(file).isFile()) {
            MaintenanceResult carried = carryOverSqliteFile(c, file, progress);
            reopen();
            return carried;
        }
        if (!QFileInfo(source).isFile()) {
            r.detail = QStringLiteral("所选位置没有数据备份文件");
            return r;
        }
        // refused before the connection is touched; the load itself is all or nothing
        const PgToolResult check = pgCheckBackup(source);
        if (!check.ok) {
            r.detail = check.detail;
            return r;
        }
        c.close(); // a lock of this PC would hold the restore up
        const PgToolResult done = pgRestore(s, source);
        reopen();
        if (!done.ok) {
            r.detail = done.detail + r.detail;
            return r;
        }
        if (!c.isOpen())
            return r;
        try {
            ensureSchema(c); // an older copy is brought up to this program's layout
        } catch (const Exception &e) {
            r.detail = e.message();
            return r;
        }
        r.ok = true;
        r.message = backuptext::RestoreDone;
        r.detail.clear();
        return r;
    }

    const QString live = s.path;
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath() && QFileInfo::exists(live)) {
        r.detail = QStringLiteral("备份位置不能是工作位置");
        reopen();
        return r;
    }
    if (progress)
        progress(0);
    // the file is checked while its content is staged whole beside the working file; nothing is
    // replaced before both are done
    const QString staged = live + QStringLiteral(".restore");
    removeIfThere(staged);
    QString refusal = unopenableBackup(source);
    QString err, damage;
    bool copied = false;
    if (refusal.isEmpty()) {
        // on the disk before it takes the working file's place
        copied = copyDatabase(
            source, staged, true, true,
            [&] {
                refusal = foreignBackup(source);
                return refusal;
            },
            &err, &damage);
        if (!damage.isEmpty())
            refusal = kDamaged + damage;
    }
    if (!refusal.isEmpty() || !copied) {
        r.detail = refusal.isEmpty() ? err : refusal;
        reopen();
        return r;
    }
    if (progress)
        progress(500);

    c.close();
    const QString aside = live + QStringLiteral(".before-restore");
    auto moveFamily = [](const QString &from, const QString &to) {
        bool ok = true;
        if (QFileInfo::exists(from))
            ok = replaceFile(from, to);
        for (const QString &sfx : sideSuffixes()) {
            removeIfThere(to + sfx);
            if (QFileInfo::exists(from + sfx))
                ok = replaceFile(from + sfx, to + sfx) && ok;
        }
        return ok;
    };
    auto removeFamily = [](const QString &path) {
        removeIfThere(path);
        for (const QString &sfx : sideSuffixes())
            removeIfThere(path + sfx);
    };
    removeFamily(aside);
    if (!moveFamily(live, aside)) {
        moveFamily(aside, live);
        removeFamily(staged);
        r.detail = QStringLiteral("无法移开工作数据库");
        reopen();
        return r;
    }
    if (!replaceFile(staged, live, &err)) {
        moveFamily(aside, live);
        removeFamily(staged);
        r.detail = err;
        reopen();
        return r;
    }
    try {
        c.open(s);
        ensureSchema(c); // an older copy is brought up to this program's layout
        c.scalar(QStringLiteral("select count(*) from config"));
    } catch (const Exception &e) {
        c.close();
        removeFamily(live);
        moveFamily(aside, live);
        r.detail = e.message();
        reopen();
        return r;
    }
    removeLettingGo(aside);
    removeFamily(aside);
    if (progress)
        progress(1000);
    r.ok = true;
    r.message = backuptext::RestoreDone;
    r.detail.clear();
    return r;
}

void purgeBlankRows(Connection &c) {
    // lines without a name or key, then headers and master rows without a key
    static const char *const kStatements[][2] = {
        {"delete from bjdetail", "WHERE spmc='' or intno=''"},
        {"delete from plandetail", "WHERE spmc='' or intno=''"},
        {"delete from outdetail", "WHERE spmc='' or intno=''"},
        {"delete from bjlist", "WHERE intno=''"},
        {"delete from planlist", "WHERE intno=''"},
        {"delete from outlist", "WHERE intno=''"},
        {"delete from product", "WHERE intno=''"},
        {"delete from cproduct", "WHERE intno=''"},
        {"delete from provider", "WHERE intno=''"},
        {"delete from customer", "WHERE intno=''"},
        {"delete from employee", "WHERE intno=''"},
    };
    Transaction t(c);
    for (const auto &st : kStatements)
        c.exec(QString::fromLatin1(st[0]) + QLatin1Char('\n') + QString::fromLatin1(st[1]));
    t.commit();
}

bool CompactDatabaseFile(const QString &path, QString *error) {
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    Sqlite db;
    QString err;
    // no create flag: a missing file must not turn into an empty database
    if (!db.open(path, SQLITE_OPEN_READWRITE, &err) || !db.exec("VACUUM", &err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

MaintenanceResult compactDatabase(Connection &c) {
    MaintenanceResult r;
    r.message = backuptext::CompactFailed;
    try {
        purgeBlankRows(c);
    } catch (const Exception &e) {
        r.detail = e.message();
        return r;
    }
    const DbSettings s = c.settings();
    if (s.isPostgres()) {
        // the server rebuilds its tables in place; the connection stays
        try {
            vacuumAnalyze(c);
            r.ok = true;
        } catch (const Exception &e) {
            r.detail = e.message();
        }
    } else {
        c.close();
        r.ok = CompactDatabaseFile(s.path, &r.detail);
        try {
            c.open(s);
        } catch (const Exception &e) {
            r.ok = false;
            r.detail += QLatin1Char('\n') + e.message();
        }
    }
    if (r.ok) {
        r.message = backuptext::CompactDone;
        r.detail.clear();
    }
    return r;
}

QString weekdayBackupFolderName(const QDate &day) {
    return kBackupFolderName + QString::number(day.dayOfWeek() % 7); // Qt: Monday 1 .. Sunday 7
}

QString backupFolderPath(const QString &programFolder, const QString &name) {
    const QDir home(programFolder);
    if (QFileInfo(home.filePath(name)).isDir())
        return home.filePath(name);
    const QStringList others = home.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &d : others)
        if (d.compare(name, Qt::CaseInsensitive) == 0)
            return home.filePath(d);
    return home.filePath(name);
}

ExitBackupResult exitBackup() {
    const QString folder = programFolder();
    return exitBackup(loadDbSettings(folder), folder, QDate::currentDate());
}

ExitBackupResult exitBackup(const DbSettings &settings, const QString &folder, const QDate &today) {
    ExitBackupResult r;
    QString err;
    if (!settings.isPostgres() && QFileInfo(settings.path).isFile()) {
        // checked before the compaction rewrites it and before any copy replaces a sound one
        const QString damage = sqliteDamage(settings.path);
        if (!damage.isEmpty()) {
            r.messages << backuptext::DatabaseDamaged;
            r.detail = damage;
            return r;
        }
    }
    if (settings.isPostgres()) {
        r.compacted = true; // the server keeps its own files
    } else {
        r.compacted = CompactDatabaseFile(settings.path, &err);
        if (!r.compacted)
            r.messages << backuptext::CompactFailed;
    }
    const QString works = folder + QStringLiteral("/works");
    const QString dbName = settings.isPostgres() ? QString() : QFileInfo(settings.path).fileName();
    // the database goes through the online backup, never as a raw file copy
    const SkipFn skip = [&](const QString &name) {
        if (dbName.isEmpty())
            return false;
        if (name == dbName || name.startsWith(dbName + QStringLiteral(".~")) || name == dbName + QStringLiteral(".restore") ||
            name.startsWith(dbName + QStringLiteral(".before-restore")))
            return true;
        for (const QString &sfx : sideSuffixes())
            if (name == dbName + sfx)
                return true;
        return false;
    };
    bool ok = true;
    for (const QString &dest : {backupFolderPath(folder, kBackupFolderName), backupFolderPath(folder, weekdayBackupFolderName(today))}) {
        try {
            if (QFileInfo(works).isDir())
                doCopyDir(works, dest, skip);
        } catch (const Exception &) {
            ok = false;
        }
        const QString target = dest + QLatin1Char('/') + backupFileName(settings);
        const bool copied = settings.isPostgres() ? pgDumpTo(settings, target, &err) : copySqliteDatabase(settings.path, target, &err);
        ok = ok && copied;
    }
    r.ok = ok;
    r.messages << (ok ? backuptext::BackupDone : backuptext::BackupFailed);
    return r;
}

} // namespace mx
