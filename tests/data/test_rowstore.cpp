// The rows a dataset holds, read in large blocks: every value of a long read comes back as
// stored, read at once or page by page, and texts handed out outlive the rows.
#include "data/dataset.h"
#include "data/dm.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;

namespace {

// Many samples: texts of every length up to the column's, some empty or NULL, dates
// and numbers, so that the texts fill several blocks of the row store.
void addSamples(Connection &c, int n) {
    Transaction t(c);
    for (int i = 0; i < n; ++i) {
        const QString name = i % 97 == 0 ? QString() : QStringLiteral("样品%1-").arg(i) + QString(i % 30, QChar(u'甲' + i % 50));
        c.exec(QStringLiteral("insert into product (intno, spmc, barcode, dj, spdate) values (:a, :b, :c, :d, :e)"),
               {{QStringLiteral("a"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'))},
                {QStringLiteral("b"), i % 89 == 0 ? QVariant() : QVariant(name)},
                {QStringLiteral("c"), QStringLiteral("69%1").arg(i % 1000, 11, 10, QLatin1Char('0'))},
                {QStringLiteral("d"), i * 0.25},
                {QStringLiteral("e"), i % 7 == 0 ? QVariant() : QVariant(QDate(2020, 1, 1).addDays(i % 2000))}});
    }
    t.commit();
}

QStringList expected(Connection &c) {
    QStringList out;
    QSqlQuery q = c.exec(QStringLiteral("select intno, spmc, barcode, dj, spdate from product order by intno"));
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString(),
                           q.value(2).toString(), QString::number(q.value(3).toDouble()),
                           q.value(4).isNull() ? QStringLiteral("<null>") : q.value(4).toString().left(10)}
                   .join(QLatin1Char('|'));
    return out;
}

QStringList held(Dataset &d) {
    QStringList out;
    for (d.first(); !d.eof(); d.next()) {
        const QVariant name = d.value(QStringLiteral("spmc"));
        const QVariant day = d.value(QStringLiteral("spdate"));
        out << QStringList{d.value(QStringLiteral("intno")).toString(), name.isNull() ? QStringLiteral("<null>") : name.toString(),
                           d.value(QStringLiteral("barcode")).toString(),
                           QString::number(d.value(QStringLiteral("dj")).toDouble()),
                           day.isNull() ? QStringLiteral("<null>") : day.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))}
                   .join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(RowStore, ALongReadComesBackAsStoredAtOnceAndByPages) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addSamples(c, 30000);
    const QStringList want = expected(c);
    ASSERT_EQ(want.size(), 30000);

    struct Case {
        const char *name;
        bool byPages;
    } cases[] = {{"at once", false}, {"by pages", true}};
    for (const Case &k : cases) {
        Dataset d(&c, QStringLiteral("rows"), QStringLiteral("select intno, spmc, barcode, dj, spdate from product order by intno"));
        d.setFetchOnDemand(k.byPages, 700);
        d.open();
        d.moveTo(2);
        const QString firstName = d.value(QStringLiteral("spmc")).toString();
        d.last();
        const QString lastName = d.value(QStringLiteral("spmc")).toString();
        EXPECT_EQ(held(d), want) << k.name;
        // a row changed and one removed; then the texts handed out outlive the rows
        d.moveTo(1);
        d.edit();
        d.field(QStringLiteral("spmc")).setValue(QStringLiteral("改过的名称"));
        d.post();
        EXPECT_EQ(d.value(QStringLiteral("spmc")).toString(), QStringLiteral("改过的名称")) << k.name;
        d.close();
        EXPECT_EQ(firstName, want[2].section(QLatin1Char('|'), 1, 1)) << k.name;
        EXPECT_EQ(lastName, want.last().section(QLatin1Char('|'), 1, 1)) << k.name;
        c.exec(QStringLiteral("update product set spmc = :p1 where intno = :p2"),
               {{QStringLiteral("p1"), want[1].section(QLatin1Char('|'), 1, 1)},
                {QStringLiteral("p2"), want[1].section(QLatin1Char('|'), 0, 0)}});
    }
}
