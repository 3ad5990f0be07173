/*
 * Tests the operator administration rules: permission checks for adding, deleting and changing
 * passwords, the order of field checks on a new operator or a password change, how an appended
 * operator is stored, and what deleting one removes. Permission checks throw Refusal, which
 * refusalOf turns into a message or an empty string. Field checks return an OperatorCheck whose
 * message and field name the first problem found, or an empty message and None. Each stored-data
 * test builds a fresh TestHome, whose opcrl table already holds operator 473.
 */
#include "admin/operators.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/password.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

// Runs the action and returns the Refusal's message, or an empty string when nothing is thrown.
// Exceptions of other types pass through to the test.
QString refusalOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const Refusal &e) {
        return e.message();
    }
    return {};
}

// Appends one operator named 张三 through the table dataset, giving the password twice as entry and
// confirmation. The dataset is then closed again.
void addOperator(Tfrdm &dm, const QString &no, const QString &pw = QStringLiteral("1")) {
    dm.ATopcrl->open();
    appendOperator(*dm.ATopcrl, {no, QStringLiteral("张三"), pw, pw, {}});
    dm.ATopcrl->close();
}

int count(Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

} // namespace

TEST(Operators, ListRefusals) {
    struct Case {
        std::function<void()> action;
        QString message;
    };
    // In these cases only 473 may add operators. "4730" is refused, so the check is an exact match
    // and not a prefix.
    const QString admin = QStringLiteral("473");
    // For deleting, a non-admin may delete no one and the admin may delete anyone but 473. For
    // passwords, each operator may change only his own, the admin included.
    const Case cases[] = {
        {[] { checkMayAddOperator(QStringLiteral("002")); }, OperatorMsg::NoRightToAdd},
        {[] { checkMayAddOperator(QStringLiteral("4730")); }, OperatorMsg::NoRightToAdd},
        {[&] { checkMayAddOperator(admin); }, QString()},
        {[] { checkMayDeleteOperator(QStringLiteral("002"), QStringLiteral("003")); }, OperatorMsg::NoRightToDelete},
        {[] { checkMayDeleteOperator(QStringLiteral("002"), QStringLiteral("473")); }, OperatorMsg::NoRightToDelete},
        {[&] { checkMayDeleteOperator(admin, QStringLiteral("473")); }, OperatorMsg::CannotDeleteAdmin},
        {[&] { checkMayDeleteOperator(admin, QStringLiteral("002")); }, QString()},
        {[&] { checkMayChangePassword(admin, QStringLiteral("002")); }, OperatorMsg::NotOwnPassword},
        {[] { checkMayChangePassword(QStringLiteral("002"), QStringLiteral("473")); }, OperatorMsg::NotOwnPassword},
        {[] { checkMayChangePassword(QStringLiteral("002"), QStringLiteral("002")); }, QString()},
        {[&] { checkMayChangePassword(admin, admin); }, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusalOf(c.action), c.message);
    // These pin the message texts, since other code and users see them as stored.
    EXPECT_EQ(OperatorMsg::NoRightToAdd, QStringLiteral("该用户无权增加操作员！"));
    EXPECT_EQ(OperatorMsg::CannotDeleteAdmin, QStringLiteral("不能删除管理员用户！"));
}

TEST(Operators, AddChecksInOrder) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // Operator 12 exists so that the duplicate-number cases have something to match.
    addOperator(dm, QStringLiteral("12"));
    struct Case {
        OperatorInput in;
        QString message;
        OperatorField field;
    };
    // The fields are number, name, password, confirmation and the last box. The checks run in
    // order: passwords, then an empty number or name, then a duplicate number, then number length,
    // then name length. Passwords are trimmed, so blanks count as empty. Three characters pass for
    // a number and four are refused. Ten characters pass for a name and eleven are refused.
    const Case cases[] = {
        // passwords come first, even with the number and name empty
        {{"", "", "1", "2", ""}, OperatorMsg::BadPassword, OperatorField::Password},
        {{"", "", "", "", ""}, OperatorMsg::BadPassword, OperatorField::Password},
        {{"5", "李", " ", " ", ""}, OperatorMsg::BadPassword, OperatorField::Password},
        {{"5", "李", "123", "123 ", ""}, QString(), OperatorField::None}, // trimmed before comparing
        {{"", "李", "1", "1", ""}, OperatorMsg::NumberOrNameEmpty, OperatorField::Number},
        {{"5", "  ", "1", "1", ""}, OperatorMsg::NumberOrNameEmpty, OperatorField::Number},
        {{"12", "李", "1", "1", ""}, OperatorMsg::NumberExists, OperatorField::Number},
        {{" 12", "李", "1", "1", ""}, OperatorMsg::NumberExists, OperatorField::Number}, // as it would be stored
        {{"012", "李", "1", "1", ""}, QString(), OperatorField::None},                   // text keys
        {{"1234", "李", "1", "1", ""}, OperatorMsg::NumberTooLong, OperatorField::Number},
        {{"5", "一二三四五六七八九十一", "1", "1", ""}, OperatorMsg::NameTooLong, OperatorField::Name},
        {{"5", "一二三四五六七八九十", "1", "1", ""}, QString(), OperatorField::None},
    };
    for (const Case &c : cases) {
        // checkNewOperator reads opcrl through the connection to find a duplicate number. " 12"
        // matches the existing 12 once trimmed, while "012" is a different text key.
        const OperatorCheck r = checkNewOperator(dm.ADOCon, c.in);
        EXPECT_EQ(r.message, c.message) << c.in.number.toStdString() << "/" << c.in.password.toStdString();
        EXPECT_EQ(r.field, c.field) << c.in.number.toStdString();
    }
}

TEST(Operators, AddedOperatorLogsInWithHisPassword) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    dm.ATopcrl->open();
    // Every field is given with padding around it. recordCount of 2 is the preset 473 plus the new
    // operator.
    appendOperator(*dm.ATopcrl, {QStringLiteral(" 12 "), QStringLiteral(" 王五 "), QStringLiteral("123456"),
                                 QStringLiteral("123456"), QStringLiteral(" x ")});
    EXPECT_EQ(dm.ATopcrl->recordCount(), 2);
    dm.ATopcrl->close();
    // The stored number, name and last box are read back trimmed: bh='12' matches even though " 12
    // " was typed.
    QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select bh, xm, pw, rh from opcrl where bh='12'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("王五"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("x"));
    // The pw column does not hold the typed password as plain text. Only verifyOperatorPassword
    // with the right password succeeds.
    EXPECT_FALSE(q.value(2).toString().contains(QStringLiteral("123456")));
    EXPECT_TRUE(verifyOperatorPassword(dm.ADOCon, QStringLiteral("12"), QStringLiteral("123456")));
    EXPECT_FALSE(verifyOperatorPassword(dm.ADOCon, QStringLiteral("12"), QStringLiteral("12345")));
}

TEST(Operators, PasswordChangeChecksAndWrites) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    struct Case {
        OperatorInput in;
        QString message;
        OperatorField field;
    };
    // For a password change, the number is not checked and the name comes first. A blank name is
    // reported even when the passwords also differ, and the name length is checked as well.
    const Case cases[] = {
        {{"", " ", "1", "1", ""}, OperatorMsg::NameEmpty, OperatorField::Name},
        {{"", " ", "1", "2", ""}, OperatorMsg::NameEmpty, OperatorField::Name}, // the name comes first
        {{"", "王", "1", "2", ""}, OperatorMsg::BadPassword, OperatorField::Password},
        {{"", "王", "", "", ""}, OperatorMsg::BadPassword, OperatorField::Password},
        {{"", "一二三四五六七八九十一", "1", "1", ""}, OperatorMsg::NameTooLong, OperatorField::Name},
        {{"", "王", "9", "9", ""}, QString(), OperatorField::None},
    };
    for (const Case &c : cases) {
        const OperatorCheck r = checkPasswordChange(c.in);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.field, c.field);
    }

    // The session names 473 as the logged-in operator, so writePasswordChange can refresh the name
    // the session holds.
    session().OperatorNo = QStringLiteral("473");
    session().rmxm = QStringLiteral("old");
    writePasswordChange(dm.ADOCon, QStringLiteral("473"),
                        {{}, QStringLiteral(" 新名 "), QStringLiteral("654321"), QStringLiteral("654321"), QStringLiteral(" r ")});
    EXPECT_EQ(session().rmxm, QStringLiteral("新名")); // prints follow at once
    EXPECT_TRUE(verifyOperatorPassword(dm.ADOCon, QStringLiteral("473"), QStringLiteral("654321")));
    // The old password 473 no longer verifies once the new one is written.
    EXPECT_FALSE(verifyOperatorPassword(dm.ADOCon, QStringLiteral("473"), QStringLiteral("473")));
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select rh from opcrl where bh='473'")).toString(), QStringLiteral("r"));
    // Resets the session so that its operator and name do not leak into later tests.
    session().reset();
}

TEST(Operators, DeleteTakesOnlyTheMenuRights) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addOperator(dm, QStringLiteral("002"));
    addOperator(dm, QStringLiteral("003"));
    // Operators 002 and 003 each get a configo row and an oprhto row. 002 also gets a configc row
    // and is named in customer.oprht.
    for (const char *op : {"002", "003"}) {
        c.exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values (:p, 'M44', 'x', :f)"),
               {{QStringLiteral("p"), QString::fromLatin1(op)}, {QStringLiteral("f"), false}});
        c.exec(QStringLiteral("insert into oprhto (opno, tablename, r) values (:p, 'outlist', :f)"),
               {{QStringLiteral("p"), QString::fromLatin1(op)}, {QStringLiteral("f"), false}});
    }
    c.exec(QStringLiteral("insert into configc (bh, intno) values ('002', '000001')"));
    c.exec(QStringLiteral("insert into customer (intno, oprht) values ('000001', '002')"));

    dm.ATopcrl->open();
    ASSERT_TRUE(dm.ATopcrl->locate(QStringLiteral("bh"), QStringLiteral("002")));
    // Deletes the located current row, 002. The two rows left are 473 and 003.
    deleteOperator(*dm.ATopcrl);
    EXPECT_EQ(dm.ATopcrl->recordCount(), 2);
    dm.ATopcrl->close();

    EXPECT_EQ(count(c, QStringLiteral("select count(*) from opcrl where bh='002'")), 0);
    // Of the rows tied to 002, only its configo rows go. Its oprhto and configc rows and the
    // customer's oprht stay.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from configo where bh='002'")), 0);
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from configo where bh='003'")), 1);
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from oprhto where opno='002'")), 1);
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from configc where bh='002'")), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select oprht from customer")).toString(), QStringLiteral("002"));
}
