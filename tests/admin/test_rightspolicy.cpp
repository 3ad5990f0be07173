// The rights policy held by the data layer: for every table and every need the policy names, an
// operator with exactly that one right or menu item missing writes through the connection, as any
// window, picker, dialog or import does; nothing changes and the refusal is the operator's. With
// the need held the same write goes through. Runs on both engines.
#include "admin/backup.h"
#include "admin/rights.h"
#include "admin/rightspolicy.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/schemadef.h"
#include "data/writeguard.h"
#include "report/layout.h"
#include "report/reportfiles.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSqlRecord>

using namespace mx;

namespace {

const QString kOp = QStringLiteral("002");

const TableDef &tableDef(const QString &name) {
    for (const TableDef &t : schemaTables())
        if (name == QLatin1String(t.name))
            return t;
    throw std::logic_error("no such table");
}

// The column a new row is told by (the key, unless the engine numbers it), and the first other
// text column, which a change writes.
QString textColumn(const TableDef &t, bool key) {
    const QString pk = QString::fromLatin1(t.primaryKey);
    for (const ColumnDef &c : t.columns)
        if (QLatin1String(c.kind) == QLatin1String("t") && (key || pk != QLatin1String(c.name)))
            return QString::fromLatin1(c.name);
    throw std::logic_error("no text column");
}

QString rowsOf(Connection &c, const QString &table) {
    QSqlQuery q = c.exec(QStringLiteral("select * from %1 order by 1").arg(table));
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// The operator without exactly one need: a table right's flag stored false, or a menu item closed.
void withoutNeed(Connection &c, const QString &need) {
    c.exec(QStringLiteral("delete from oprhto where opno=:p1"), {{QStringLiteral("p1"), kOp}});
    c.exec(QStringLiteral("delete from configo where bh=:p1"), {{QStringLiteral("p1"), kOp}});
    if (need.isEmpty())
        return;
    if (!need.contains(QLatin1Char('.'))) {
        c.exec(QStringLiteral("insert into configo (bh, intno, szbj) values (:p1, :p2, :p3)"),
               {{QStringLiteral("p1"), kOp}, {QStringLiteral("p2"), need}, {QStringLiteral("p3"), false}});
        return;
    }
    const QString key = need.section(QLatin1Char('.'), 0, 0);
    const QString flag = need.section(QLatin1Char('.'), 1);
    QVariantMap p{{QStringLiteral("op"), kOp}, {QStringLiteral("key"), key}};
    for (const char *f : {"z", "r", "w", "d", "a", "h"})
        p.insert(QString::fromLatin1(f), flag != QLatin1String(f));
    c.exec(QStringLiteral("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) "
                          "values (:op, :key, :key, :z, :r, :w, :d, :a, :h)"),
           p);
}

class AsOperator {
public:
    explicit AsOperator(const QString &op) { session().OperatorNo = op; }
    ~AsOperator() { session().OperatorNo = kAdministratorNo; }
};

// One write of the kind to the table: a row added, every row's text column changed, every row
// deleted.
void write(Connection &c, const QString &table, WriteKind kind, const QString &value) {
    const TableDef &t = tableDef(table);
    // the end of the value tells the writes apart; a narrow column (a document kind) keeps it
    int width = 0;
    for (const ColumnDef &col : t.columns)
        if (textColumn(t, kind == WriteKind::Add) == QLatin1String(col.name))
            width = col.width;
    const QVariantMap p{{QStringLiteral("v"), width > 0 ? value.right(width) : value}};
    switch (kind) {
    case WriteKind::Add:
        c.exec(QStringLiteral("insert into %1 (%2) values (:v)").arg(table, textColumn(t, true)), p);
        break;
    case WriteKind::Change:
        c.exec(QStringLiteral("update %1 set %2=:v").arg(table, textColumn(t, false)), p);
        break;
    case WriteKind::Delete:
        c.exec(QStringLiteral("delete from %1").arg(table));
        break;
    }
}

const char *kindName(WriteKind k) { return k == WriteKind::Add ? "add" : k == WriteKind::Change ? "change" : "delete"; }

class RightsPolicyTest : public ::testing::Test {
protected:
    void SetUp() override { session().OperatorNo = kAdministratorNo; }
    void TearDown() override { session().reset(); }
    test::TestHome home;
};

} // namespace

TEST_F(RightsPolicyTest, EveryNeedOfEveryTableRefusesItsWriteAndHeldLetsItThrough) {
    Connection &c = home.dm().ADOCon;
    int n = 0;
    for (const TablePolicy &p : rightsPolicy()) {
        if (!p.header.isEmpty())
            continue;
        for (const QString &table : p.tables) {
            for (WriteKind kind : {WriteKind::Add, WriteKind::Change, WriteKind::Delete}) {
                const QStringList &needs = kind == WriteKind::Add ? p.add : kind == WriteKind::Change ? p.change : p.remove;
                for (const QString &need : needs) {
                    SCOPED_TRACE((table + QLatin1Char(' ') + QLatin1String(kindName(kind)) + QStringLiteral(" without ") + need)
                                     .toStdString());
                    const QString value = QString::number(++n, 36); // fits the 3-character operator numbers
                    write(c, table, WriteKind::Add, value); // a row to change or delete
                    withoutNeed(c, need);
                    const QString before = rowsOf(c, table);
                    {
                        AsOperator as(kOp);
                        try {
                            write(c, table, kind, value + QStringLiteral("x"));
                            ADD_FAILURE() << "written";
                        } catch (const Refusal &r) {
                            EXPECT_EQ(r.message(), NoRightToUse);
                        }
                    }
                    EXPECT_EQ(rowsOf(c, table), before);
                    withoutNeed(c, {});
                    {
                        // the administrator's own work is held by him alone
                        AsOperator as(need == work::Administrator ? kAdministratorNo : kOp);
                        EXPECT_NO_THROW(write(c, table, kind, value + QStringLiteral("y")));
                    }
                    EXPECT_NE(rowsOf(c, table), before);
                }
            }
        }
    }
}

TEST_F(RightsPolicyTest, DocumentLinesFollowTheirDocumentAndPostingRunsUnderThePostRight) {
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into outlist (intno, pass, cancel) values ('D1', :f, :f)"), {{QStringLiteral("f"), false}});
    c.exec(QStringLiteral("insert into outdetail (intno, mainintno, spmc) values ('L1', 'D1', 'a')"));
    c.exec(QStringLiteral("insert into product (intno, spmc, sl) values ('P1', 'p', 0)"));
    auto refused = [&](const std::function<void()> &body) {
        AsOperator as(kOp);
        try {
            body();
        } catch (const Refusal &r) {
            return r.message() == NoRightToUse;
        }
        return false;
    };
    // a line of a stored document is a change of the document
    withoutNeed(c, QStringLiteral("billdetail.w"));
    EXPECT_TRUE(refused([&] { c.exec(QStringLiteral("insert into outdetail (intno, mainintno) values ('L2', 'D1')")); }));
    EXPECT_TRUE(refused([&] { c.exec(QStringLiteral("update outdetail set spmc='b'")); }));
    EXPECT_TRUE(refused([&] { c.exec(QStringLiteral("delete from outdetail")); }));
    // a document made with its lines in one unit of work needs only the list's add right
    EXPECT_FALSE(refused([&] {
        c.runTransaction([&] {
            c.exec(QStringLiteral("insert into outlist (intno) values ('D2')"));
            c.exec(QStringLiteral("insert into outdetail (intno, mainintno) values ('L3', 'D2')"));
            c.exec(QStringLiteral("update outlist set remark='copied' where intno='D2'"));
        });
    }));
    withoutNeed(c, QStringLiteral("billlist.a"));
    EXPECT_TRUE(refused([&] {
        c.runTransaction([&] {
            c.exec(QStringLiteral("insert into outlist (intno) values ('D3')"));
            c.exec(QStringLiteral("insert into outdetail (intno, mainintno) values ('L4', 'D3')"));
        });
    }));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from outlist where intno='D3'")).toInt(), 0);

    // posting moves stock under the post right, whatever the samples' own rights
    withoutNeed(c, QStringLiteral("product.w"));
    EXPECT_TRUE(refused([&] { c.exec(QStringLiteral("update product set sl=sl+1")); }));
    EXPECT_FALSE(refused([&] {
        const RightScope posting(c, work::posting(QStringLiteral("billdetail")));
        c.exec(QStringLiteral("update product set sl=sl+1"));
    }));
    // the shared marks are every operator's
    EXPECT_FALSE(refused([&] { c.exec(QStringLiteral("update product set szbj=:p1"), {{QStringLiteral("p1"), true}}); }));
    withoutNeed(c, QStringLiteral("billdetail.h"));
    EXPECT_TRUE(refused([&] {
        const RightScope posting(c, work::posting(QStringLiteral("billdetail")));
        c.exec(QStringLiteral("update product set sl=sl+1"));
    }));
    EXPECT_EQ(c.scalar(QStringLiteral("select sl from product where intno='P1'")).toDouble(), 1.0);
    // work only the administrator runs
    withoutNeed(c, {});
    EXPECT_TRUE(refused([&] { const RightScope period(c, work::Administrator); }));
}

// An amounts rule holds only under a key the operators' rights are stored by: under any other key
// no operator ever lacks its `z`, and the window shows what the rule means to hide.
TEST_F(RightsPolicyTest, EveryAmountsRuleIsUnderAKeyTheRightsAreStoredBy) {
    Connection &c = home.dm().ADOCon;
    QStringList keys;
    QSqlQuery q = c.exec(QStringLiteral("select tablename from oprhtm"));
    while (q.next())
        keys << q.value(0).toString().trimmed();
    for (const AmountsRule &r : amountsPolicy()) {
        SCOPED_TRACE((r.key + QLatin1Char(' ') + r.forms.join(QLatin1Char(' '))).toStdString());
        EXPECT_TRUE(keys.contains(r.key));
        withoutNeed(c, r.key + QStringLiteral(".z"));
        for (const QString &form : r.forms)
            EXPECT_EQ(amountsHiddenFor(c, kOp, r.key, form), &r);
    }
}

// Every table the program creates is named by the policy: no write passes for want of a line.
TEST_F(RightsPolicyTest, EveryTableOfTheSchemaIsNamed) {
    for (const TableDef &t : schemaTables())
        EXPECT_NE(tablePolicy(QString::fromLatin1(t.name)), nullptr) << t.name;
}

// A table the policy does not name is refused to every operator but the administrator.
TEST_F(RightsPolicyTest, ATableThePolicyDoesNotNameIsRefused) {
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("create table unnamedwork (a varchar(10))"));
    {
        AsOperator as(kOp);
        try {
            c.exec(QStringLiteral("insert into unnamedwork (a) values ('x')"));
            ADD_FAILURE() << "written";
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), NoRightToUse);
        }
    }
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from unnamedwork")).toInt(), 0);
    c.exec(QStringLiteral("insert into unnamedwork (a) values ('y')"));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from unnamedwork")).toInt(), 1);
}

// What the policy leaves to every operator: an operator without 系统选项设置 still logs an error, draws a number, stores the report period and fills the work tables.
TEST_F(RightsPolicyTest, EveryOperatorsTablesTakeAnyOperatorsWrites) {
    Connection &c = home.dm().ADOCon;
    withoutNeed(c, QStringLiteral("M14")); // nor the options
    for (const char *t : {"apperror", "nextno", "dateconfig", "export", "totallist", "totallist1", "custtotal",
                          "custtotal1"}) {
        const QString table = QString::fromLatin1(t);
        const TablePolicy *p = tablePolicy(table);
        ASSERT_NE(p, nullptr) << t;
        EXPECT_TRUE(p->add.isEmpty()) << t;
    }
    AsOperator as(kOp);
    EXPECT_NO_THROW(c.exec(QStringLiteral("insert into apperror (capt, titl) values ('a', 'b')")));
    EXPECT_NO_THROW(c.exec(QStringLiteral("delete from apperror")));
    EXPECT_NO_THROW(c.exec(QStringLiteral("update nextno set intno=intno where tablename='outlist'")));
    EXPECT_NO_THROW(c.exec(QStringLiteral("delete from totallist")));
    EXPECT_NO_THROW(c.exec(QStringLiteral("insert into custtotal1 (intno) values ('x')")));
    EXPECT_NO_THROW(c.exec(QStringLiteral("update config set rmark='mark', endigitje='ONE'")));
}

// The operators' rows are the administrator's; his own password and name an operator writes
// through the scope of his own row, and no other row.
TEST_F(RightsPolicyTest, AnOperatorWritesOnlyHisOwnOperatorRow) {
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into opcrl (bh, xm, pw) values ('002', 'a', 'p'), ('003', 'b', 'p')"));
    auto refused = [&](const std::function<void()> &body) {
        try {
            body();
        } catch (const Refusal &r) {
            return r.message() == NoRightToUse;
        }
        return false;
    };
    AsOperator as(kOp);
    EXPECT_TRUE(refused([&] { c.exec(QStringLiteral("update opcrl set xm='x' where bh='002'")); }));
    EXPECT_TRUE(refused([&] { c.exec(QStringLiteral("insert into opcrl (bh, xm) values ('499', 'x')")); }));
    EXPECT_TRUE(refused([&] { const RightScope other(c, work::ownOperatorRow(QStringLiteral("003"))); }));
    EXPECT_TRUE(refused([&] { const RightScope admin(c, work::Administrator); }));
    EXPECT_FALSE(refused([&] {
        const RightScope own(c, work::ownOperatorRow(kOp));
        c.exec(QStringLiteral("update opcrl set xm='x' where bh='002'"));
    }));
    EXPECT_EQ(c.scalar(QStringLiteral("select xm from opcrl where bh='003'")).toString(), QStringLiteral("b"));
}

// The office's layouts and the whole database are the administrator's: a layout saved into the
// report folder, a factory layout restored over it and a restore are refused to any other
// operator at the write, and nothing changes; a layout saved elsewhere is anyone's.
TEST_F(RightsPolicyTest, LayoutsAndRestoreAreTheAdministratorsAtTheWrite) {
    Connection &c = home.dm().ADOCon;
    const QString inUse = QDir(reportFolder()).filePath(QStringLiteral("kcsp2.rmf"));
    QDir().mkpath(reportFolder());
    QDir().mkpath(factoryReportFolder());
    report::Layout layout;
    ASSERT_TRUE(layout.save(inUse));
    ASSERT_TRUE(layout.save(QDir(factoryReportFolder()).filePath(QStringLiteral("kcsp2.rmf"))));
    QFile in(inUse);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    const QString backups = home.folder() + QStringLiteral("/BAK");
    QDir().mkpath(backups);
    const QString dbBefore = rowsOf(c, QStringLiteral("opcrl"));
    {
        AsOperator as(kOp);
        report::Layout changed = layout;
        changed.page.size.rwidth() += 10;
        QString error;
        EXPECT_FALSE(changed.save(inUse, &error));
        EXPECT_EQ(error, NoRightToUse);
        EXPECT_EQ(officeLayoutRefusal(inUse), NoRightToUse);
        try {
            restoreFactoryLayout(QStringLiteral("kcsp2.rmf"));
            ADD_FAILURE() << "restored";
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), NoRightToUse);
        }
        try {
            restoreDatabase(c, backups);
            ADD_FAILURE() << "restore ran";
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), NoRightToUse);
        }
        QTemporaryDir elsewhere;
        EXPECT_TRUE(changed.save(elsewhere.filePath(QStringLiteral("mine.rmf")), &error)) << error.toStdString();
    }
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
    in.close();
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(rowsOf(c, QStringLiteral("opcrl")), dbBefore);
    // the administrator's save goes through
    EXPECT_EQ(officeLayoutRefusal(inUse), QString());
    EXPECT_EQ(restoreFactoryLayout(QStringLiteral("kcsp2.rmf")), RestoreResult::Restored);
}
