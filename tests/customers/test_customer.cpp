/*
 * Checks the customer and contact-log functions, each test on a fresh database from a TestHome.
 * The tests cover list queries narrowed by group, operator and find text, deleting and writing
 * customers, the mail link, currency rates, what a pick writes for each caller code, and contact
 * entries with their reminders. A test inserts rows through the connection, calls the function
 * under test, and reads the outcome back with SQL or through listIds and titles, which run a
 * FindQuery's sql with its params. Fixture adds one subgroup under the root and four customers,
 * one of them outside the tree.
 */
#include "kit/grouptree.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customer.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Builds the insert from the five fixed columns plus one column per entry of more, in the map's
// key order. The keys of more go into the SQL text as column names while their values are bound.
void addCustomer(Connection &c, const QString &key, const QString &id, const QString &name, const QString &orderid,
                 const QString &oprht = {}, const QVariantMap &more = {}) {
    QStringList cols{S("intno"), S("id"), S("name"), S("orderid"), S("oprht")};
    QStringList ph{S(":k"), S(":i"), S(":n"), S(":o"), S(":r")};
    QVariantMap p{{S("k"), key}, {S("i"), id}, {S("n"), name}, {S("o"), orderid}, {S("r"), oprht}};
    // n gives each extra value its own placeholder, so {tel} becomes column tel bound as :m0 and a
    // second extra would be :m1.
    int n = 0;
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        cols << it.key();
        const QString pn = S("m") + QString::number(n++);
        ph << S(":") + pn;
        p.insert(pn, it.value());
    }
    c.exec(S("insert into customer (%1) values (%2)").arg(cols.join(','), ph.join(',')), p);
}

// orderid is the group's path; the fixture writes it as the parent's path followed by the group's
// own key.
void addGroup(Connection &c, const QString &key, const QString &parent, const QString &name, const QString &path) {
    c.exec(S("insert into customertv (intno, pintno, indexname, orderid) values (:k,:p,:n,:o)"),
           {{S("k"), key}, {S("p"), parent}, {S("n"), name}, {S("o"), path}});
}

// Collects the id column in the order the rows come back, so each expected list below also checks
// the query's ordering.
QStringList listIds(Connection &c, const FindQuery &q) {
    QStringList out;
    QSqlQuery r = c.exec(q.sql, q.params);
    while (r.next())
        out << r.value(QStringLiteral("id")).toString();
    return out;
}

// A new office's tree with one more subgroup, customers in it and the root, one outside the tree.
struct Fixture {
    // home must stay declared before c, because members are initialised in declaration order and c
    // refers to home's connection.
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    Fixture() {
        addGroup(c, S("000012"), S("000001"), S("华东"), S("000001000012"));
        // 甲公司 sits in the root itself, 乙公司 and 丙贸易 in the subgroup, and 无组 has an empty path. The
        // oprht texts use a 、 separator, with blanks around the numbers in 丙贸易's.
        addCustomer(c, S("000001"), S("003"), S("甲公司"), S("000001"), S("473、7"), {{S("tel"), S("0571-1")}});
        addCustomer(c, S("000002"), S("001"), S("乙公司"), S("000001000012"), S("12"), {{S("tel"), S("021-9")}});
        addCustomer(c, S("000003"), S("002"), S("丙贸易"), S("000001000012"), S(" 1 、 7"));
        addCustomer(c, S("000004"), S("004"), S("无组"), S(""), S("1"));
    }
};

} // namespace

// The root's path reaches its own customer and the subgroup's two, listed by id. The subgroup's
// path lists only its two, and the customer with an empty path is in neither list.
TEST(Customers, GroupListShowsTheSubtreeByCode) {
    Fixture f;
    const QString admin = kAdministratorNo;
    EXPECT_EQ(listIds(f.c, customerListQuery(f.c, S("000001"), admin)), (QStringList{S("001"), S("002"), S("003")}));
    EXPECT_EQ(listIds(f.c, customerListQuery(f.c, S("000001000012"), admin)), (QStringList{S("001"), S("002")}));
    // a path no group has lists nothing
    EXPECT_TRUE(listIds(f.c, customerListQuery(f.c, S("01"), admin)).isEmpty());
}

// Every case lists under the root. 7 matches both 473、7 and " 1 、 7", which shows that numbers are
// compared after trimming and split on 、.
TEST(Customers, OperatorsSeeOnlyTheCustomersListingThem) {
    Fixture f;
    const struct {
        const char *op;
        QStringList ids;
    } cases[] = {
        {"7", {S("002"), S("003")}},
        // whole numbers only: "1" does not see the customer of "12"; blanks around numbers don't matter
        {"1", {S("002")}},
        {"12", {S("001")}},
        {"9", {}},
        // no operator number sees nothing
        {"", {}},
    };
    // Streaming k.op names the failing case in the test output.
    for (const auto &k : cases)
        EXPECT_EQ(listIds(f.c, customerListQuery(f.c, S("000001"), S(k.op))), k.ids) << k.op;
}

// " 公司 " is trimmed to 公司 and matches 甲公司 and 乙公司, that is 003 and 001. Empty text applies no
// narrowing, so all three tree customers come back.
TEST(Customers, FindByColumnContainsTrimmedText) {
    Fixture f;
    const QString admin = kAdministratorNo;
    const struct {
        const char *item, *text;
        QStringList ids;
    } cases[] = {
        {"客户名", " 公司 ", {S("001"), S("003")}},
        {"电话", "021", {S("001")}},
        {"编号", "", {S("001"), S("002"), S("003")}},
        {"编号", "00", {S("001"), S("002"), S("003")}},
        // the text is a bound value, never SQL
        {"客户名", "' or 1=1 --", {}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(listIds(f.c, customerListQuery(f.c, S("000001"), admin, S(k.item), S(k.text))), k.ids)
            << k.item << " " << k.text;
    // find and operator narrowing together
    EXPECT_EQ(listIds(f.c, customerListQuery(f.c, S("000001"), S("7"), S("客户名"), S("公司"))), QStringList{S("003")});
}

// Each of the two customers gets one row in each of three linked tables. After 000001 is deleted,
// every table has none left for it and still one for 000002.
TEST(Customers, DeleteRemovesSamplesContactsAttachmentsOnlyOfThatCustomer) {
    Fixture f;
    for (const char *k : {"000001", "000002"}) {
        f.c.exec(S("insert into cproduct (intno, cuintno) values (:k, :k)"), {{S("k"), S(k)}});
        f.c.exec(S("insert into relationjs (pvintno, title) values (:k, 't')"), {{S("k"), S(k)}});
        f.c.exec(S("insert into relationda (pvintno, name) values (:k, 'n')"), {{S("k"), S(k)}});
    }
    deleteCustomer(f.c, S("000001"));
    // Each string is a table and its key column; the query below completes it with ='000001' or
    // ='000002'.
    for (const char *t : {"cproduct where cuintno", "relationjs where pvintno", "relationda where pvintno",
                          "customer where intno"}) {
        EXPECT_EQ(f.c.scalar(S("select count(*) from %1='000001'").arg(S(t))).toInt(), 0) << t;
        EXPECT_EQ(f.c.scalar(S("select count(*) from %1='000002'").arg(S(t))).toInt(), 1) << t;
    }
}

// A new customer in 华东 gets the next key after the four fixture rows, 000005. It takes the group's
// key as pintno and the group's path as orderid, and oprht stays empty.
TEST(Customers, WriteAddsUnderNextKeyAndNeverTouchesOperatorsOrBalances) {
    Fixture f;
    GroupRow g;
    ASSERT_TRUE(findGroupByName(f.c, S("customertv"), S("华东"), &g));
    const QVariantMap fields{{S("id"), S("009")}, {S("name"), S("新客户")}, {S("custdate"), QDate(2026, 3, 4)},
                             {S("sprate"), 7.25},  {S("hbzl"), S("USD")},  {S("remark"), S("备注")}};
    const QString key = writeCustomer(f.c, true, QString(), fields, g);
    EXPECT_EQ(key, S("000005"));
    Dataset ds(&f.c, S("t"), S("select * from customer where intno='000005'"));
    ds.open();
    ASSERT_FALSE(ds.isEmpty());
    EXPECT_EQ(ds.value(S("pintno")).toString(), S("000012"));
    EXPECT_EQ(ds.value(S("orderid")).toString(), S("000001000012"));
    EXPECT_DOUBLE_EQ(ds.value(S("sprate")).toDouble(), 7.25);
    EXPECT_TRUE(ds.value(S("oprht")).toString().isEmpty());

    // editing keeps oprht and the balances
    f.c.exec(S("update customer set balance=12.5 where intno='000001'"));
    GroupRow root;
    ASSERT_TRUE(findGroupByName(f.c, S("customertv"), S("全部客户"), &root));
    // The edit's fields carry only name, so oprht and the balance set just above keep their stored
    // values.
    EXPECT_EQ(writeCustomer(f.c, false, S("000001"), {{S("name"), S("甲公司二")}}, root), S("000001"));
    Dataset e(&f.c, S("e"), S("select * from customer where intno='000001'"));
    e.open();
    EXPECT_EQ(e.value(S("name")).toString(), S("甲公司二"));
    EXPECT_EQ(e.value(S("oprht")).toString(), S("473、7"));
    EXPECT_DOUBLE_EQ(e.value(S("balance")).toDouble(), 12.5);
    EXPECT_EQ(e.value(S("orderid")).toString(), S("000001"));
}

TEST(Customers, AnEditThatFindsNoRowIsNoSave) {
    Fixture f;
    GroupRow root;
    ASSERT_TRUE(findGroupByName(f.c, S("customertv"), S("全部客户"), &root));
    const int before = f.c.scalar(S("select count(*) from customer")).toInt();
    // no current row (an empty list) and a row another PC deleted: nothing is written, and it says so
    for (const char *key : {"", "999999"}) {
        try {
            writeCustomer(f.c, false, S(key), {{S("name"), S("无此行")}}, root);
            // Reached only if writeCustomer returns instead of throwing.
            ADD_FAILURE() << "saved without a row: " << key;
        } catch (const Refusal &e) {
            EXPECT_EQ(e.message(), S("该记录已被其他用户删除或修改,请刷新后重试!")) << key;
        }
        EXPECT_EQ(f.c.scalar(S("select count(*) from customer where name='无此行'")).toInt(), 0) << key;
    }
    EXPECT_EQ(f.c.scalar(S("select count(*) from customer")).toInt(), before);
}

// A link is made only for a single trimmed address with a dotted domain. A query, fragment,
// encoded question mark, list separator, inner blank, line break, angle brackets or doubled @ each
// give a URL whose string is empty.
TEST(Customers, MailLinkOnlyForOnePlainAddress) {
    const struct {
        const char *typed;
        const char *link; // "" : no link
    } cases[] = {
        {"li@example.com", "mailto:li@example.com"},
        {"  li.ming+sales@mail.example.com.cn ", "mailto:li.ming+sales@mail.example.com.cn"},
        {"", ""},
        {"li@example", ""},
        {"li@example.com?attach=/etc/passwd", ""},
        {"li@example.com?subject=x&body=y", ""},
        {"li@example.com%3Fattach=c:/a.txt", ""},
        {"li@example.com#frag", ""},
        {"li@example.com,wang@example.com", ""},
        {"li@example.com;wang@example.com", ""},
        {"li ming@example.com", ""},
        {"li@exa mple.com", ""},
        {"li@example.com\nbcc:x@example.com", ""},
        {"<li@example.com>", ""},
        {"li@@example.com", ""},
    };
    for (const auto &t : cases) {
        const QUrl u = customerMailLink(S(t.typed));
        EXPECT_EQ(u.toString(QUrl::FullyEncoded), S(t.link)) << t.typed;
        // Any link that is made must carry no query part.
        if (u.isValid())
            EXPECT_FALSE(u.hasQuery()) << t.typed;
    }
}

// The typed name matches after trimming, and a bare prefix of a name does not match.
TEST(Customers, CurrencyRateByExactName) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.85)"));
    double r = 0;
    EXPECT_TRUE(currencyRate(c, S(" USD "), &r));
    EXPECT_DOUBLE_EQ(r, 6.85);
    EXPECT_FALSE(currencyRate(c, S("US"), &r));
}

// The stored rate 6.856 is written rounded to 6.86. Each caller code fills its own edit names;
// SampleEditor and the unknown code 99 get no writes.
TEST(Customers, PickerWritesPerCallerCode) {
    Fixture f;
    f.c.exec(S("update customer set hbzl='USD', sprate=6.856 where intno='000001'"));
    Dataset ds(&f.c, S("p"), S("select * from customer where intno='000001'"));
    ds.open();
    using P = QList<QPair<QString, QString>>;
    EXPECT_EQ(customerPickWrites(CallerCodes::Sales, ds), (P{{S("Edit2"), S("003")}}));
    EXPECT_EQ(customerPickWrites(CallerCodes::ReceiptSummary, ds), (P{{S("Edit1"), S("003")}}));
    EXPECT_EQ(customerPickWrites(CallerCodes::CustomerStatement, ds), (P{{S("Edit9"), S("003")}}));
    EXPECT_EQ(customerPickWrites(CallerCodes::Quotation, ds),
              (P{{S("Edit2"), S("003")}, {S("Edit17"), S("USD")}, {S("Edit10"), S("6.86")}}));
    EXPECT_EQ(customerPickWrites(CallerCodes::ExportOrder, ds),
              (P{{S("Edit2"), S("003")}, {S("Edit11"), S("USD")}, {S("Edit19"), S("6.86")}}));
    EXPECT_EQ(customerPickWrites(CallerCodes::ExportDocs, ds),
              (P{{S("Edit2"), S("003")}, {S("Edit18"), S("USD")}, {S("Edit10"), S("6.86")}}));
    EXPECT_TRUE(customerPickWrites(CallerCodes::SampleEditor, ds).isEmpty());
    EXPECT_TRUE(customerPickWrites(99, ds).isEmpty());
}

// With today 2026-05-10, a row is due when awake is on, terms is set and today is on or after
// nextdate minus terms days. So terms 3 with next on 05-13 is due and next on 05-14 is not, which
// gives a count of 2.
TEST(Customers, ContactRemindersDue) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const QDate today(2026, 5, 10);
    auto add = [&](bool awake, const QVariant &terms, const QDate &next) {
        c.exec(S("insert into relationjs (pvintno, awake, terms, nextdate) values ('000001', :a, :t, :n)"),
               {{S("a"), awake}, {S("t"), terms}, {S("n"), next}});
    };
    EXPECT_EQ(dueContactCount(c, today), 0);
    add(true, QVariant(QMetaType::fromType<double>()), today); // on, no lead time: never due
    add(false, 5.0, today);                                     // off
    add(true, 3.0, today.addDays(4));                           // not yet
    EXPECT_EQ(dueContactCount(c, today), 0);
    add(true, 3.0, today.addDays(3));   // from the lead time on
    add(true, 0.0, today.addDays(-30)); // overdue stays due
    EXPECT_EQ(dueContactCount(c, today), 2);
}

// ---- contact log

#include "data/errors.h"
#include "partners/customercontacts.h"

namespace {
// Like listIds, but collects the title column.
QStringList titles(Connection &c, const FindQuery &q) {
    QStringList out;
    QSqlQuery r = c.exec(q.sql, q.params);
    while (r.next())
        out << r.value(QStringLiteral("title")).toString();
    return out;
}
} // namespace

// A save with an empty key inserts and returns the new key, and the entry for 000002 stays out of
// 000001's list. 下次联系日期 2026-03-10 finds nothing because both entries have 03-09. 未反馈记录 ignores
// its text and lists the entries without a feedback date.
TEST(Contacts, SaveFindAndReminders) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    ContactEntry a;
    a.title = S("报价");
    a.jsdate = QDate(2026, 3, 1);
    a.nextdate = QDate(2026, 3, 9);
    a.feeddate = QDate(2026, 3, 2);
    a.custid = S("001");
    const QVariant ka = saveContact(c, S("000001"), {}, a);
    ContactEntry b = a;
    b.title = S("样品");
    b.feeddate = {};
    const QVariant kb = saveContact(c, S("000001"), {}, b);
    saveContact(c, S("000002"), {}, a); // another customer's
    EXPECT_NE(ka, kb);

    EXPECT_EQ(titles(c, contactListQuery(S("000001"))), (QStringList{S("报价"), S("样品")}));
    const struct {
        const char *item, *text;
        QStringList out;
    } cases[] = {
        {"主题", " 样 ", {S("样品")}},
        {"联系日期", "2026-03-01", {S("报价"), S("样品")}},
        {"反馈日期", "2026-03-02", {S("报价")}},
        {"下次联系日期", "2026-03-10", {}},
        {"未反馈记录", "whatever", {S("样品")}},
        {"联系日期", "", {S("报价"), S("样品")}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(titles(c, contactListQuery(S("000001"), S(k.item), S(k.text))), k.out) << k.item;
    // An impossible date in a date item raises a Refusal when the query is built.
    try {
        contactListQuery(S("000001"), S("反馈日期"), S("2026-13-40"));
        FAIL();
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), S("2026-13-40是无效日期!"));
    }

    // an empty feedback date on a later save keeps the stored one
    a.title = S("报价二");
    a.feeddate = {};
    // Saving under ka updates that entry. Its empty feeddate keeps the stored 03-02, so the search
    // still finds it under its new title.
    saveContact(c, S("000001"), ka, a);
    EXPECT_EQ(titles(c, contactListQuery(S("000001"), S("反馈日期"), S("2026-03-02"))), QStringList{S("报价二")});

    // reminders
    try {
        // A lead time must be a whole number, and cancelling before any reminder is set is
        // refused.
        addReminder(c, ka, S("3天"));
        FAIL();
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), S("3天不是整数!"));
    }
    EXPECT_THROW(cancelReminder(c, ka), Refusal);
    addReminder(c, ka, S("3"));
    // With lead 3 and nextdate 03-09, the entry is due from 03-06 on. A second addReminder is
    // refused while one is set.
    EXPECT_EQ(dueContactCount(c, QDate(2026, 3, 5)), 0);
    EXPECT_EQ(dueContactCount(c, QDate(2026, 3, 6)), 1);
    EXPECT_THROW(addReminder(c, ka, S("5")), Refusal);
    cancelReminder(c, ka);
    EXPECT_EQ(dueContactCount(c, QDate(2026, 3, 6)), 0);
    // Only the entry saved under kb goes; the renamed 报价二 stays.
    deleteContact(c, kb);
    EXPECT_EQ(titles(c, contactListQuery(S("000001"))), QStringList{S("报价二")});
}

// A new entry's key is the one its insert drew: another PC's entry of the same customer with a
// higher key (made at the same moment) is never taken for it.
TEST(Contacts, ANewEntrysKeyIsItsOwn) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    auto other = home.openSecondConnection();
    // The second connection writes the same customer's entry under intid 100000, which the query
    // below must not mistake for the new one.
    other->exec(S("insert into relationjs (intid, pvintno, title) values (100000, '000001', '别人的')"));
    ContactEntry mine;
    mine.title = S("我的");
    mine.jsdate = QDate(2026, 3, 1);
    const QVariant key = saveContact(c, S("000001"), {}, mine);
    EXPECT_EQ(c.scalar(S("select title from relationjs where intid=:k"), {{S("k"), key}}).toString(), S("我的"));
    // a later save of the entry reaches it, not the other PC's
    mine.title = S("我的二");
    // A save under the returned key updates only that row, so the other connection's 100000 keeps
    // its title.
    saveContact(c, S("000001"), key, mine);
    EXPECT_EQ(c.scalar(S("select title from relationjs where intid=100000")).toString(), S("别人的"));
    EXPECT_EQ(c.scalar(S("select title from relationjs where intid=:k"), {{S("k"), key}}).toString(), S("我的二"));
}
