/*
 * Tests the customer attachment functions and the customer group move against a fresh TestHome
 * database. attachFile copies a chosen file into the attachment folder and records the copy in
 * relationda under an owner given as customer key, group key and group path. attachmentListQuery
 * builds the FindQuery that lists, filters and caps those records, and attachmentPath maps a
 * stored name back into the folder. findCustomerMoveTarget looks a group up by name, and
 * moveGroupCustomers moves every customer under a source path into it, returning how many it
 * moved.
 */
#include "kit/grouptree.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/attachments.h"
#include "partners/custmove.h"
#include "support/testhome.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// ASSERT_TRUE returns only from this helper, so a failed open ends writeFile without writing, not
// the calling test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the query and keeps only the file-name part of each stored name, since the stored name is a
// full path into the folder.
QStringList storedNames(Connection &c, const FindQuery &q) {
    QStringList out;
    QSqlQuery r = c.exec(q.sql, q.params);
    while (r.next())
        out << bareFileName(r.value(QStringLiteral("name")).toString());
    return out;
}

int count(Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

// Customer 000002 in group 000003, whose path is 000001000003.
const AttachOwner kOwner{S("000002"), S("000003"), S("000001000003")};

} // namespace

// ---------------------------------------------------------------- attachments

TEST(CustomerAttachments, CopiesIntoInfoAndRecordsTheCopy) {
    // Before the first attach the attachment folder does not exist. attachFile creates it as info
    // under the home folder, copies the bytes, leaves the source in place and returns the new
    // record's key.
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    QTemporaryDir src;
    writeFile(src.filePath(S("合同.pdf")), "contract");
    ASSERT_FALSE(QDir(attachmentFolder()).exists());

    const QVariant key = attachFile(c, src.filePath(S("合同.pdf")), kOwner);
    ASSERT_TRUE(key.isValid());
    const QString copy = QDir(home.folder()).filePath(S("info/合同.pdf"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("contract"));
    EXPECT_TRUE(QFileInfo::exists(src.filePath(S("合同.pdf"))));

    // The record holds the customer, the copy's full path, today's date at midnight, and the
    // owner's group key and path.
    QSqlQuery r = c.exec(S("select pvintno, name, etdate, pintno, orderid from relationda where intid=:k"),
                         {{S("k"), key}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), S("000002"));
    // Both paths are canonicalised, since the stored path and the expected one may spell the same
    // file differently.
    EXPECT_EQ(QFileInfo(r.value(1).toString()).canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
    EXPECT_EQ(r.value(2).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(r.value(3).toString(), S("000003"));
    EXPECT_EQ(r.value(4).toString(), S("000001000003"));
}

// Once a file of a given name is in the folder, another file of that name is refused with
// SaveFailed, for the same customer or any other. The first copy's bytes stay and only one record
// exists.
TEST(CustomerAttachments, SameNameIsRefusedWhoeverAttachedIt) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    QTemporaryDir one, two;
    writeFile(one.filePath(S("price.xls")), "first");
    writeFile(two.filePath(S("price.xls")), "second");
    attachFile(c, one.filePath(S("price.xls")), kOwner);

    // from another folder, and for another customer: the stored copy is kept, nothing recorded
    for (const QString &customer : {S("000002"), S("000009")}) {
        try {
            attachFile(c, two.filePath(S("price.xls")), {customer, S("000001"), S("000001")});
            ADD_FAILURE() << "not refused";
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), AttachMsg::SaveFailed);
        }
    }
    EXPECT_EQ(count(c, S("select count(*) from relationda")), 1);
    QFile f(QDir(attachmentFolder()).filePath(S("price.xls")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("first"));
}

// A blank choice throws NoFile, a path that does not exist returns an invalid key without
// throwing, and a folder path throws. None of them records a row or leaves anything in the folder.
TEST(CustomerAttachments, NoChoiceMissingSourceAndFailedCopy) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    try {
        attachFile(c, S("  "), kOwner);
        ADD_FAILURE() << "empty choice not refused";
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), AttachMsg::NoFile);
    }
    // a typed name that does not exist: nothing happens
    QTemporaryDir src;
    EXPECT_FALSE(attachFile(c, src.filePath(S("nothere.doc")), kOwner).isValid());
    // a folder is no file to copy
    EXPECT_THROW(attachFile(c, src.path(), kOwner), Refusal);
    EXPECT_EQ(count(c, S("select count(*) from relationda")), 0);
    EXPECT_TRUE(QDir(attachmentFolder()).isEmpty());
}

// attachmentPath keeps only the last component of a stored name, separated by backslashes or
// slashes, and joins it to the current attachment folder. A last component of .., an empty name,
// or a name ending in a separator gives an empty string.
TEST(CustomerAttachments, StoredNameOpensOnlyInsideTheFolder) {
    const QString folder = attachmentFolder();
    struct Case {
        const char *stored;
        const char *expected; // empty: no file at all
    } cases[] = {
        {"C:\\prog\\info\\合同.pdf", "合同.pdf"},
        {"/old/place/info/a.doc", "a.doc"},
        {"..\\..\\windows\\calc.exe", "calc.exe"},
        {"/etc/passwd", "passwd"},
        {"info/..", ""},
        {"", ""},
        {"C:\\info\\", ""},
    };
    for (const Case &k : cases) {
        const QString expected = QString::fromUtf8(k.expected);
        EXPECT_EQ(attachmentPath(QString::fromUtf8(k.stored)),
                  expected.isEmpty() ? QString() : QDir(folder).filePath(expected))
            << k.stored;
    }
}

// Three files go to customer 000002 and one to 000005. The first file's date is set back to a
// fixed day so the date filter can split the three.
TEST(CustomerAttachments, ListFindAndDelete) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    QTemporaryDir src;
    for (const char *n : {"b合同.pdf", "a报价.xls", "c合同2.doc"}) {
        writeFile(src.filePath(S(n)), n);
        attachFile(c, src.filePath(S(n)), kOwner);
    }
    writeFile(src.filePath(S("other.txt")), "x");
    attachFile(c, src.filePath(S("other.txt")), {S("000005"), S("000001"), S("000001")});
    c.exec(S("update relationda set etdate=:d where name like '%b合同%'"),
           {{S("d"), QDateTime(QDate(2020, 3, 4), QTime(15, 30))}});

    // in the order attached, only this customer's
    EXPECT_EQ(storedNames(c, attachmentListQuery(S("000002"))),
              (QStringList{S("b合同.pdf"), S("a报价.xls"), S("c合同2.doc")}));
    // The 文档名 filter matches part of the name after trimming the text; an empty text lists all
    // three.
    EXPECT_EQ(storedNames(c, attachmentListQuery(S("000002"), S("文档名"), S(" 合同 "))),
              (QStringList{S("b合同.pdf"), S("c合同2.doc")}));
    EXPECT_EQ(storedNames(c, attachmentListQuery(S("000002"), S("文档名"), S(""))).size(), 3);
    // The 登录日期 filter takes a yyyy-MM-dd day and matches that day's records. A text that is no
    // date throws ConvertError while the query is being built.
    EXPECT_EQ(storedNames(c, attachmentListQuery(S("000002"), S("登录日期"), S("2020-03-04"))),
              QStringList{S("b合同.pdf")});
    EXPECT_EQ(storedNames(c, attachmentListQuery(S("000002"), S("登录日期"),
                                                 QDate::currentDate().toString(S("yyyy-MM-dd")))),
              (QStringList{S("a报价.xls"), S("c合同2.doc")}));
    EXPECT_THROW(attachmentListQuery(S("000002"), S("登录日期"), S("昨天")), ConvertError);

    // deleting the record keeps the stored copy
    const QVariant first = c.scalar(S("select min(intid) from relationda"));
    deleteAttachment(c, first);
    EXPECT_EQ(storedNames(c, attachmentListQuery(S("000002"))), (QStringList{S("a报价.xls"), S("c合同2.doc")}));
    EXPECT_TRUE(QFileInfo::exists(QDir(attachmentFolder()).filePath(S("b合同.pdf"))));
}

// 505 rows are inserted straight into relationda in one transaction. The list returns the first
// 500 in insert order, f0 to f499, and drops the last five.
TEST(CustomerAttachments, ListStopsAtFiveHundred) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.runTransaction([&] {
        for (int i = 0; i < 505; ++i)
            c.exec(S("insert into relationda (pvintno, name) values ('000002', :n)"),
                   {{S("n"), QStringLiteral("f%1.txt").arg(i)}});
    });
    const QStringList names = storedNames(c, attachmentListQuery(S("000002")));
    ASSERT_EQ(names.size(), 500);
    EXPECT_EQ(names.first(), S("f0.txt"));
    EXPECT_EQ(names.last(), S("f499.txt"));
}

// ---------------------------------------------------------------- group move

namespace {

// root 000001 > 华东 (000012) > 上海 (000013); root > 华南 (000014), beside the new office's 客户资料
void fillGroups(Connection &c) {
    // The three groups join the new database's root and its 客户资料 group, which is why the group
    // table holds five rows afterwards.
    const struct {
        const char *key, *parent, *name, *path;
    } groups[] = {{"000012", "000001", "华东", "000001000012"},
                  {"000013", "000012", "上海", "000001000012000013"},
                  {"000014", "000001", "华南", "000001000014"}};
    for (const auto &g : groups)
        c.exec(S("insert into customertv (intno, pintno, indexname, orderid) values (:k,:p,:n,:o)"),
               {{S("k"), S(g.key)}, {S("p"), S(g.parent)}, {S("n"), S(g.name)}, {S("o"), S(g.path)}});
    const struct {
        const char *key, *path;
    } customers[] = {{"000001", "000001"},
                     {"000002", "000001000012"},
                     {"000003", "000001000012000013"},
                     {"000004", "000001000014"},
                     {"000005", "000001000012000013"}};
    // Each customer's group key is the last six characters of its path; for example,
    // 000001000012000013 gives 000013, so 000003 and 000005 share 上海.
    for (const auto &k : customers)
        c.exec(S("insert into customer (intno, id, name, orderid, pintno) values (:k,:k,:k,:o,:p)"),
               {{S("k"), S(k.key)}, {S("o"), S(k.path)}, {S("p"), S(k.path).right(6)}});
}

// Returns group key and path joined by |, or an empty string when there is no such customer.
QString placeOf(Connection &c, const char *customer) {
    QSqlQuery r = c.exec(S("select pintno, orderid from customer where intno=:k"), {{S("k"), S(customer)}});
    return r.next() ? r.value(0).toString() + S("|") + r.value(1).toString() : QString();
}

} // namespace

// Moving 华东's path 000001000012 into 华南 takes 000002 from 华东, and 000003 and 000005 from its
// subgroup 上海, which makes three rows. 000004, already in 华南, and the root customer 000001 keep
// their places. Each moved customer gets the target's key and path, so the subtree is flattened
// into the target.
TEST(CustomerGroupMove, MovesTheWholeSubtreeIntoTheTarget) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    fillGroups(c);
    c.exec(S("insert into relationda (pvintno, name) values ('000003', 'x')"));
    const GroupRow target = findCustomerMoveTarget(c, S("华南"));
    EXPECT_EQ(moveGroupCustomers(c, S("000001000012"), target), 3);
    for (const char *k : {"000002", "000003", "000005", "000004"})
        EXPECT_EQ(placeOf(c, k), S("000014|000001000014")) << k;
    EXPECT_EQ(placeOf(c, "000001"), S("000001|000001"));
    // the groups stay; what hangs on the customer's key follows it unchanged
    EXPECT_EQ(count(c, S("select count(*) from customertv")), 5);
    EXPECT_EQ(count(c, S("select count(*) from relationda where pvintno='000003'")), 1);
}

// Moving a group into itself or into one of its subgroups is allowed and flattens the subtree.
// With 华东 as target all three customers sit at 000012; with 上海, all three sit at 000013, 000002
// included.
TEST(CustomerGroupMove, SourceOrItsSubgroupAsTarget) {
    {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        fillGroups(c);
        moveGroupCustomers(c, S("000001000012"), findCustomerMoveTarget(c, S("华东")));
        for (const char *k : {"000002", "000003", "000005"})
            EXPECT_EQ(placeOf(c, k), S("000012|000001000012")) << k;
        EXPECT_EQ(placeOf(c, "000004"), S("000014|000001000014"));
    }
    {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        fillGroups(c);
        moveGroupCustomers(c, S("000001000012"), findCustomerMoveTarget(c, S("上海")));
        for (const char *k : {"000002", "000003", "000005"})
            EXPECT_EQ(placeOf(c, k), S("000013|000001000012000013")) << k;
    }
}

TEST(CustomerGroupMove, RootAsTargetAndTargetGone) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    fillGroups(c);
    // The root's name is read from the first row of the customer group table and trimmed, and the
    // move target is found by that name. 上海's one customer goes to the root, while 华东's stays.
    const QString root = readGroupRows(c, S("customertv")).first().indexname.trimmed();
    moveGroupCustomers(c, S("000001000012000013"), findCustomerMoveTarget(c, root));
    EXPECT_EQ(placeOf(c, "000003"), S("000001|000001"));
    EXPECT_EQ(placeOf(c, "000002"), S("000012|000001000012"));

    try {
        // An unknown name throws a Refusal with the fixed not-found text rather than returning an
        // empty row.
        findCustomerMoveTarget(c, S("华北"));
        ADD_FAILURE() << "missing target not refused";
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), S("选择分组不存在,请重新选择!"));
    }
    // no source path: nothing moves
    EXPECT_EQ(moveGroupCustomers(c, QString(), findCustomerMoveTarget(c, S("华南"))), 0);
    EXPECT_EQ(placeOf(c, "000002"), S("000012|000001000012"));
}

// The new record's key is the one its insert drew: another PC's record of the same customer and
// name with a higher key (made at the same moment) is never taken for it.
TEST(CustomerAttachments, ANewRecordsKeyIsItsOwn) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    QTemporaryDir src;
    writeFile(src.filePath(S("报价.xls")), "price");
    // A second connection records a row with key 100000 for the same customer and the same stored
    // name. No copy of that name is in the folder yet, so attachFile does not refuse. The key it
    // returns is the row it inserted, which carries the owner's group key rather than 999999.
    auto other = home.openSecondConnection();
    other->exec(S("insert into relationda (intid, pvintno, name, pintno) values (100000, :pv, :nm, '999999')"),
                {{S("pv"), kOwner.customerKey}, {S("nm"), QDir(attachmentFolder()).filePath(S("报价.xls"))}});
    const QVariant key = attachFile(c, src.filePath(S("报价.xls")), kOwner);
    ASSERT_TRUE(key.isValid());
    EXPECT_NE(key.toLongLong(), 100000);
    EXPECT_EQ(c.scalar(S("select pintno from relationda where intid=:k"), {{S("k"), key}}).toString(),
              kOwner.groupKey);
}
