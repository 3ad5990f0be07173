// The catalogue's imports draw their line keys from the tables' key counters, inside the import's
// transaction: a key an editor drew and deleted is never handed out again.
#include "catalogue/batchactions.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/numbering.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

// Reads the seeded product row into a map from column name to value, the shape the import
// functions take as a source row. The map is empty if the row is absent.
QVariantMap sampleRow(Connection &c) {
    QSqlQuery q = c.exec(QStringLiteral("select * from product where intno = '0000000001'"));
    QVariantMap m;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i), q.value(i));
    return m;
}

// Each test starts with one customer, 000001, and one product, 0000000001, to import.
class ImportKeys : public ::testing::Test {
protected:
    TestHome home;
    Connection &c = home.dm().ADOCon;
    void SetUp() override {
        c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000001', 'C01', 'ACME')"));
        c.exec(QStringLiteral("insert into product (intno, gsbh, sphh, spmc, pvintno, sl_s, dj) values "
                              "('0000000001', 'G1', 'H1', 'cup', '000001', 10, 5)"));
    }
};

} // namespace

// For each kind, one key is drawn from the table's counter, as an editor would, and left unused.
// The stub lines record every key the import moves to and accept every write. All recorded keys
// must sort after the drawn one, and the import returns its last key. A further draw then gives a
// larger key still, so the counter moved past the import's keys.
TEST_F(ImportKeys, DocumentImportsPassOverAKeyDrawnAndDeleted) {
    for (const ImportKind kind : {ImportKind::Quotation, ImportKind::Order, ImportKind::Document}) {
        const QString table = importKindInfo(kind).table;
        SCOPED_TRACE(table.toStdString());
        // an editor's line: drawn, inserted, deleted again
        const QString deleted = counterText(drawKeys(c, table));
        QStringList keys;
        DocumentLines lines;
        lines.docNo = QStringLiteral("2601000001");
        lines.moveTo = [&](const QString &key) { keys << key; };
        lines.writeCurrent = [&](const LineFields &) { return true; };
        const QString last = importIntoDocument(c, kind, {sampleRow(c)}, lines);
        ASSERT_EQ(keys.size(), 2);
        for (const QString &k : keys)
            EXPECT_GT(k, deleted);
        EXPECT_EQ(last, keys.last());
        // the editor's next line comes after the import's
        EXPECT_GT(counterText(drawKeys(c, table)), last);
    }
}

// The same holds for the customer samples table: the single imported row's key follows the drawn
// one, and the counter has moved past it.
TEST_F(ImportKeys, CustomerSampleImportPassesOverAKeyDrawnAndDeleted) {
    const QString deleted = counterText(drawKeys(c, QStringLiteral("cproduct")));
    ASSERT_EQ(importIntoCustomerSamples(c, QStringLiteral("000001"), {sampleRow(c)}), 1);
    const QString key =
        c.scalar(QStringLiteral("select intno from cproduct where cuintno = '000001'")).toString();
    EXPECT_GT(key, deleted);
    EXPECT_GT(counterText(drawKeys(c, QStringLiteral("cproduct"))), key);
}
