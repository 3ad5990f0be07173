// Month end and year end on a large database: 100,000 samples and 200,000 documents (headers
// spread over the eleven document kinds, two lines each), plus customers, manufacturers and
// accounts. Also times the online backup and the compaction of the same file.
//   period_bench [samples] [documents]
#include "admin/backup.h"
#include "admin/period.h"
#include "data/dm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace mx;

namespace {

QString key(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

void fill(Connection &c, int samples, int documents) {
    Transaction t(c);
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("insert into product (intno, pvintno, sphh, spmc, szbj, sl, rest, ss, factsl, factss, "
                             "sl_in_m, sl_out_m, sl_in_y, sl_out_y, dj_j) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= samples; ++i) {
        q.addBindValue(key(i, 10));
        q.addBindValue(key(i % 200 + 1, 6));
        q.addBindValue(QStringLiteral("H%1").arg(i));
        q.addBindValue(QStringLiteral("样品%1").arg(i));
        q.addBindValue(i % 10 == 0);
        for (double v : {double(i % 500), double(i % 300), double(i % 20), double(i % 480), double(i % 19), 1.0, 2.0,
                         3.0, 4.0, 1.5})
            q.addBindValue(v);
        q.exec();
    }
    for (const char *table : {"customer", "provider", "bank"}) {
        const int n = QByteArray(table) == "bank" ? 10 : QByteArray(table) == "customer" ? 2000 : 200;
        q.prepare(QStringLiteral("insert into %1 (intno, name, balance, rest, amount, pay, deduck, amount_y, pay_y, "
                                 "deduck_y) values (?,?,?,?,?,?,?,?,?,?)")
                      .arg(QLatin1String(table)));
        for (int i = 1; i <= n; ++i) {
            q.addBindValue(key(i, 6));
            q.addBindValue(QStringLiteral("名称%1").arg(i));
            for (int v = 0; v < 8; ++v)
                q.addBindValue(double(i + v));
            q.exec();
        }
    }
    const QStringList tables = documentTables();
    const int kinds = tables.size() / 2;
    for (int k = 0; k < kinds; ++k) {
        const QString head = tables[2 * k], lines = tables[2 * k + 1];
        QSqlQuery h(c.db()), l(c.db());
        h.prepare(QStringLiteral("insert into %1 (intno, amount) values (?, ?)").arg(head));
        l.prepare(QStringLiteral("insert into %1 (intno, spmc, amount) values (?, ?, ?)").arg(lines));
        for (int i = k; i < documents; i += kinds) {
            h.addBindValue(key(i, 10));
            h.addBindValue(double(i % 1000));
            h.exec();
            for (int j = 0; j < 2; ++j) {
                l.addBindValue(key(qint64(i) * 2 + j, 10));
                l.addBindValue(QStringLiteral("样品"));
                l.addBindValue(double(j + 1));
                l.exec();
            }
        }
    }
    t.commit();
}

template <typename F> double timed(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? atoi(argv[1]) : 100000;
    const int documents = argc > 2 ? atoi(argv[2]) : 200000;
    QTemporaryDir dir;
    qputenv("MARVIX_HOME", dir.path().toLocal8Bit());
    Tfrdm dm;
    dm.connectDatabase(loadDbSettings(dir.path()));
    Connection &c = dm.ADOCon;

    const double fillMs = timed([&] { fill(c, samples, documents); });
    const QString path = c.settings().path;
    std::printf("database: %d samples, %d documents (+%d lines), %.1f MB, filled in %.0f ms\n", samples, documents,
                documents * 2, QFileInfo(path).size() / 1048576.0, fillMs);

    const QDate today(2010, 1, 15);
    std::printf("month end:        %8.1f ms\n", timed([&] { monthEnd(c, today); }));
    std::printf("backup (online):  %8.1f ms\n", timed([&] { backupDatabase(c, dir.path() + QStringLiteral("/bak")); }));
    std::printf("year end:         %8.1f ms\n", timed([&] { yearEnd(c, today); }));
    std::printf("compaction:       %8.1f ms\n", timed([&] { compactDatabase(c); }));
    std::printf("after: %.1f MB, %d documents left\n", QFileInfo(path).size() / 1048576.0,
                c.scalar(QStringLiteral("select count(*) from outlist")).toInt());
    return 0;
}
