/*
 * Checks how stored rights turn into answers and how the administration helpers write them back.
 * flagAllows decides from one stored value, and allowed looks up oprhto rows by operator and key.
 * Customer visibility is a list of operator numbers in customer.oprht joined by 、, tested both in
 * C++ and through the SQL filter. The table, menu and customer editors are saved and then read
 * back through the same readers, so each save is proved by what the reader answers.
 */
#include "admin/rights.h"
#include "admin/rightsadmin.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

// Inserts one oprhto row whose z, w, d and h flags are true, with r and a as given; key fills both
// tablename and ctablename. For example, addRights(c, "003", "outlist", true, false) makes View
// allowed and Add refused for 003.
void addRights(Connection &c, const QString &op, const QString &key, bool r, bool a = true) {
    c.exec(QStringLiteral("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) "
                          "values (:op, :key, :key, :t, :r, :t, :t, :a, :t)"),
           {{QStringLiteral("op"), op}, {QStringLiteral("key"), key}, {QStringLiteral("t"), true},
            {QStringLiteral("r"), r}, {QStringLiteral("a"), a}});
}

// intno is reused for id and name, so only the visibility list varies between customers.
void addCustomer(Connection &c, const QString &intno, const QString &oprht) {
    c.exec(QStringLiteral("insert into customer (intno, id, name, oprht) values (:k, :k, :k, :o)"),
           {{QStringLiteral("k"), intno}, {QStringLiteral("o"), oprht}});
}

} // namespace

// Only a value that reads as false restricts. No value, a NULL of either type and an empty string
// all allow, while false, 0 and "0" refuse.
TEST(Rights, OnlyAStoredFalseRestricts) {
    struct Case {
        QVariant stored;
        bool allows;
    };
    const Case cases[] = {
        {QVariant(), true},                               // no row: no value at all
        {QVariant(QMetaType(QMetaType::Bool)), true},     // NULL flag
        {QVariant(QMetaType(QMetaType::QString)), true},  // NULL read as text
        {QVariant(QString()), true},                      // empty value
        {QVariant(false), false},
        {QVariant(true), true},
        {QVariant(0), false},
        {QVariant(1), true},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("1")), true},
    };
    // The stored value is printed so a failing case can be told apart from the others.
    for (const Case &c : cases)
        EXPECT_EQ(flagAllows(c.stored), c.allows) << c.stored.toString().toStdString();
}

TEST(Rights, ReaderCases) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // 002 and 473 both get a row refusing View on outlist, and 003 gets one allowing View but
    // refusing Add.
    addRights(c, QStringLiteral("002"), QStringLiteral("outlist"), false);
    addRights(c, QStringLiteral("473"), QStringLiteral("outlist"), false);
    addRights(c, QStringLiteral("003"), QStringLiteral("outlist"), true, false);
    struct Case {
        const char *op, *key;
        Right flag;
        bool allowed;
    };
    // 009 has no rows and so has every right. 473 keeps View despite its false row, and "002 "
    // with a trailing space still meets 002's row.
    const Case cases[] = {
        {"002", "outlist", Right::View, false}, // false flag restricts
        {"002", "outlist", Right::Add, true},   // the other flags of the row are true
        {"002", "inlist", Right::View, true},   // no row for the key
        {"009", "outlist", Right::View, true},  // an operator without rows has every right
        {"473", "outlist", Right::View, true},  // the administrator is never tested
        {"003", "outlist", Right::View, true},
        {"003", "outlist", Right::Add, false},
        {"002 ", "outlist", Right::View, false}, // numbers compared trimmed
    };
    for (const Case &k : cases)
        EXPECT_EQ(allowed(c, QString::fromLatin1(k.op), QString::fromLatin1(k.key), k.flag), k.allowed)
            << k.op << " " << k.key << " " << static_cast<char>(k.flag);

    // The two-argument overload reads the operator from session().OperatorNo. The session is reset
    // afterwards so no operator is left set.
    session().OperatorNo = QStringLiteral("002");
    EXPECT_FALSE(allowed(c, QStringLiteral("outlist"), Right::View));
    session().OperatorNo = QStringLiteral("473");
    EXPECT_TRUE(allowed(c, QStringLiteral("outlist"), Right::View));
    session().reset();
}

// Unlike the reader's trimmed comparison, the administrator test needs the exact text: a leading
// space or an extra digit fails.
TEST(Rights, AdministratorTestIsExact) {
    EXPECT_TRUE(isAdministrator(QStringLiteral("473")));
    EXPECT_FALSE(isAdministrator(QStringLiteral(" 473")));
    EXPECT_FALSE(isAdministrator(QStringLiteral("4730")));
    EXPECT_FALSE(isAdministrator(QString()));
}

// Numbers match only whole. "12" does not hold "1", but "12、1" does. Spaces around a number and a
// trailing 、 are ignored, and an empty list or an empty operator never matches.
TEST(Rights, CustomerVisibilityMatchesWholeNumbers) {
    struct Case {
        const char *oprht, *op;
        bool visible;
    };
    const Case cases[] = {
        {"1", "1", true},           {"12", "1", false},       {"21", "1", false},
        {"12、21", "1", false},     {"12、1", "1", true},     {"001、002", "002", true},
        {"001、002", "02", false},  {"", "1", false},         {"1", "", false},
        {"3、 1 ", "1", true},      {"1、", "1", true},
    };
    for (const Case &k : cases)
        EXPECT_EQ(customerVisibleTo(QString::fromUtf8(k.oprht), QString::fromUtf8(k.op)), k.visible)
            << k.oprht << " / " << k.op;
}

// The SQL filter must give the same answers as customerVisibleTo on stored rows.
TEST(Rights, CustomerFilterInSqlMatchesWholeNumbers) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, QStringLiteral("000001"), QStringLiteral("12"));
    addCustomer(c, QStringLiteral("000002"), QStringLiteral("21"));
    addCustomer(c, QStringLiteral("000003"), QStringLiteral("12、1"));
    addCustomer(c, QStringLiteral("000004"), QString());
    addCustomer(c, QStringLiteral("000005"), QStringLiteral("1"));
    addCustomer(c, QStringLiteral("000006"), QStringLiteral("%"));
    EXPECT_EQ(visibleCustomerKeys(c, QStringLiteral("1")), (QStringList{QStringLiteral("000003"), QStringLiteral("000005")}));
    EXPECT_EQ(visibleCustomerKeys(c, QStringLiteral("12")), (QStringList{QStringLiteral("000001"), QStringLiteral("000003")}));
    EXPECT_TRUE(visibleCustomerKeys(c, QStringLiteral("%")).contains(QStringLiteral("000006")));
    // Only 000006, whose list is literally "%", is returned, so the operator number is not used as
    // a pattern that matches everything.
    EXPECT_EQ(visibleCustomerKeys(c, QStringLiteral("%")).size(), 1); // no pattern is built from the number
    EXPECT_TRUE(visibleCustomerKeys(c, QString()).isEmpty());
    // 473 sees all six customers, including 000004 with an empty list.
    EXPECT_EQ(visibleCustomerKeys(c, QStringLiteral("473")).size(), 6); // empty oprht: administrator only
}

// With no oprhto rows for 002, the reader still gives all 20 tables, none stored, none
// restricting, each with a caption.
TEST(RightsAdmin, TableRightsReachTheReader) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    QList<TableRightRow> rows = readTableRights(c, QStringLiteral("002"));
    ASSERT_EQ(rows.size(), 20);
    for (const TableRightRow &r : rows) {
        EXPECT_FALSE(r.stored);
        EXPECT_FALSE(r.restricts());
        EXPECT_FALSE(r.caption.isEmpty()) << r.key.toStdString();
    }
    // saving without a change writes nothing: no row restricts nothing
    saveTableRights(c, QStringLiteral("002"), rows);
    // The table is still empty, so an unrestricted row is not stored.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from oprhto")).toInt(), 0);

    auto it = std::find_if(rows.begin(), rows.end(), [](const TableRightRow &r) { return r.key == QLatin1String("outlist"); });
    ASSERT_NE(it, rows.end());
    // Clearing only r on outlist stores one row. That row refuses View but keeps Add, and operator
    // 003 is untouched.
    it->r = false;
    saveTableRights(c, QStringLiteral("002"), rows);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from oprhto")).toInt(), 1);
    EXPECT_FALSE(allowed(c, QStringLiteral("002"), QStringLiteral("outlist"), Right::View));
    EXPECT_TRUE(allowed(c, QStringLiteral("002"), QStringLiteral("outlist"), Right::Add));
    EXPECT_TRUE(allowed(c, QStringLiteral("003"), QStringLiteral("outlist"), Right::View));

    // Reading again marks the row as stored and carries the caption 销售单.
    rows = readTableRights(c, QStringLiteral("002"));
    it = std::find_if(rows.begin(), rows.end(), [](const TableRightRow &r) { return r.key == QLatin1String("outlist"); });
    EXPECT_TRUE(it->stored);
    EXPECT_FALSE(it->r);
    EXPECT_EQ(it->caption, QStringLiteral("销售单"));
    it->r = true; // a stored row is updated, not doubled
    saveTableRights(c, QStringLiteral("002"), rows);
    // The count stays at 1 after r is set back to true, and View is allowed again.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from oprhto")).toInt(), 1);
    EXPECT_TRUE(allowed(c, QStringLiteral("002"), QStringLiteral("outlist"), Right::View));
}

// Menu rows start at M1, a top-level entry. Disabling M44 and M8 stores exactly those two entries
// for 002, none for 003, and saves the caption of M44 in configo.
TEST(RightsAdmin, MenuRightsReachTheLoginPass) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    QList<MenuRightRow> rows = readMenuRights(c, QStringLiteral("002"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().key, QStringLiteral("M1"));
    EXPECT_TRUE(rows.first().topLevel());
    for (const char *key : {"M11", "M14", "M44", "M5A", "M83", "M95", "M9"})
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const MenuRightRow &r) { return r.key == QLatin1String(key); }))
            << key;
    for (MenuRightRow &r : rows)
        if (r.key == QLatin1String("M44") || r.key == QLatin1String("M8"))
            r.enabled = false;
    saveMenuRights(c, QStringLiteral("002"), rows);
    const QMap<QString, bool> m = menuRights(c, QStringLiteral("002"));
    EXPECT_EQ(m.size(), 2);
    EXPECT_FALSE(m.value(QStringLiteral("M44"), true));
    EXPECT_FALSE(m.value(QStringLiteral("M8"), true));
    EXPECT_TRUE(menuRights(c, QStringLiteral("003")).isEmpty());
    EXPECT_EQ(c.scalar(QStringLiteral("select name from configo where intno='M44'")).toString(), QStringLiteral("销售单"));

    rows = readMenuRights(c, QStringLiteral("002"));
    for (MenuRightRow &r : rows)
        if (r.key == QLatin1String("M44"))
            r.enabled = true;
    saveMenuRights(c, QStringLiteral("002"), rows);
    // value() with no default gives false for a missing key, so true here means the M44 entry is
    // still stored and now enabled. The count of 2 shows it was updated, not added again.
    EXPECT_TRUE(menuRights(c, QStringLiteral("002")).value(QStringLiteral("M44")));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from configo")).toInt(), 2);
}

// withOperator appends with 、 only when the number is absent. withoutOperator removes every whole
// match and trims what is left: "1、12、1" minus 1 gives "12", and "001、 002" minus 002 gives "001".
TEST(RightsAdmin, OperatorListEdits) {
    struct Case {
        const char *before, *op;
        bool add;
        const char *after;
    };
    const Case cases[] = {
        {"", "1", true, "1"},           {"12", "1", true, "12、1"},   {"12、1", "1", true, "12、1"},
        {"12、1", "1", false, "12"},    {"1、12、1", "1", false, "12"}, {"12", "1", false, "12"},
        {"001、 002", "002", false, "001"},
    };
    for (const Case &k : cases) {
        const QString before = QString::fromUtf8(k.before), op = QString::fromUtf8(k.op);
        EXPECT_EQ(k.add ? withOperator(before, op) : withoutOperator(before, op), QString::fromUtf8(k.after))
            << k.before << (k.add ? " + " : " - ") << k.op;
    }
}

TEST(RightsAdmin, CustomerVisibilityIsWrittenAndRefusedWhenFull) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, QStringLiteral("000001"), QStringLiteral("12"));
    addCustomer(c, QStringLiteral("000002"), QStringLiteral("1"));
    const QString full = QStringLiteral("101、102、103、104、105、106、107、108、109、110、111、112");
    // Adding 999 to this list would give 47 + 1 separator + 3 digits = 51 characters.
    ASSERT_EQ(full.size(), 47); // one more number passes the 50 characters
    addCustomer(c, QStringLiteral("000003"), full);

    // For operator 1, 000001 ("12") is not visible and 000002 ("1") is.
    QList<CustomerVisibilityRow> rows = readCustomerVisibility(c, QStringLiteral("1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(rows[0].visible);
    EXPECT_TRUE(rows[1].visible);
    rows[0].visible = true;
    rows[1].visible = false;
    // Swapping both flags appends 1 to 000001, giving "12、1", and empties 000002's list.
    saveCustomerVisibility(c, QStringLiteral("1"), rows);
    EXPECT_EQ(c.scalar(QStringLiteral("select oprht from customer where intno='000001'")).toString(), QStringLiteral("12、1"));
    EXPECT_EQ(c.scalar(QStringLiteral("select oprht from customer where intno='000002'")).toString(), QString());
    EXPECT_EQ(visibleCustomerKeys(c, QStringLiteral("1")), QStringList{QStringLiteral("000001")});

    // a list that would pass the column refuses before anything is written
    rows = readCustomerVisibility(c, QStringLiteral("999"));
    for (CustomerVisibilityRow &r : rows)
        r.visible = true;
    try {
        saveCustomerVisibility(c, QStringLiteral("999"), rows);
        FAIL() << "no refusal";
    } catch (const Refusal &e) {
        // The refusal names 000003, the customer whose list would grow past the column.
        EXPECT_EQ(e.message(), RightsMsg::ListTooLong.arg(QStringLiteral("000003")));
    }
    // 000001 comes before 000003 yet keeps "12、1", so the failing save wrote nothing to any row.
    EXPECT_EQ(c.scalar(QStringLiteral("select oprht from customer where intno='000001'")).toString(), QStringLiteral("12、1"));
}
