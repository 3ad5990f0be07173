/*
 * Tests the record helpers for the employee, freight and bank kinds. They cover number padding,
 * key drawing and code proposals, save checks, writing rows back and finding. They also cover
 * balance rules, pick targets, bank statements and column widths. Tests that use the database
 * build their own TestHome, insert rows with addRow and read lists back with ids; the others call
 * plain functions.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "kit/masterrecord.h"
#include "shell/protocols.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

// Turns UTF-8 literals into QString so the Chinese texts compare correctly.
QString S(const char *s) { return QString::fromUtf8(s); }

// Inserts intno, id and name plus any extra columns in more, all bound as named parameters: with
// more {tel}, the columns are intno,id,name,tel and the placeholders :k,:i,:n,:m0.
void addRow(Connection &c, const QString &table, const QString &key, const QString &id, const QString &name,
            const QVariantMap &more = {}) {
    QStringList cols{QStringLiteral("intno"), QStringLiteral("id"), QStringLiteral("name")};
    QStringList ph{QStringLiteral(":k"), QStringLiteral(":i"), QStringLiteral(":n")};
    QVariantMap p{{QStringLiteral("k"), key}, {QStringLiteral("i"), id}, {QStringLiteral("n"), name}};
    int n = 0;
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        cols << it.key();
        // Extra parameters are numbered m0, m1, … in the map's key order, so column and
        // placeholder stay paired.
        const QString pn = QStringLiteral("m%1").arg(n++);
        ph << QLatin1Char(':') + pn;
        p.insert(pn, it.value());
    }
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), ph.join(',')), p);
}

// Walks the dataset from its first row to eof, collecting each row's id; it leaves the cursor at
// the end.
QStringList ids(Dataset &ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(QStringLiteral("id")).toString();
    return out;
}

} // namespace

TEST(MasterRecord, Padding) {
    EXPECT_EQ(padNumber(1, 10), S("0000000001"));
    EXPECT_EQ(padNumber(1, 6), S("000001"));
    // 1234567 has seven digits, so width 6 keeps "234567".
    EXPECT_EQ(padNumber(1234567, 6), S("234567")); // the last W characters
}

TEST(MasterRecord, KeysAndProposalsPerMember) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // empty tables: code 000001 for employees, 0000000001 for the others; key 0000000001 for all
    EXPECT_EQ(codeProposal(c, employeeKind()), S("000001"));
    EXPECT_EQ(codeProposal(c, freightKind()), S("0000000001"));
    EXPECT_EQ(codeProposal(c, bankKind()), S("0000000001"));
    for (const MasterKind *k : {&employeeKind(), &freightKind(), &bankKind()})
        EXPECT_EQ(drawKey(c, k->table), S("0000000001")) << k->table.toStdString();

    // a key drawn passes over the keys in use: after 0000000009 comes 0000000010
    addRow(c, S("employee"), S("0000000001"), S("000001"), S("A"));
    addRow(c, S("employee"), S("0000000009"), S("000009"), S("B"));
    EXPECT_EQ(drawKey(c, S("employee")), S("0000000010"));
    // The code proposal follows the next key: key 0000000010 gives employee code 000010.
    EXPECT_EQ(codeProposal(c, employeeKind()), S("000010"));
}

TEST(MasterRecord, KeyThatIsNoNumberIsAConvertError) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // A key with a letter in it cannot be read as a number.
    addRow(c, S("freight"), S("00000000x1"), S("1"), S("A"));
    EXPECT_THROW(codeProposal(c, freightKind()), ConvertError);
    c.exec(S("delete from freight"));
    addRow(c, S("freight"), S("9999999999"), S("1"), S("A")); // beyond 32 bits
    EXPECT_THROW(codeProposal(c, freightKind()), ConvertError);
}

TEST(MasterRecord, SaveChecks) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const MasterKind &k = bankKind();
    // Emptying the table first means only the two rows below exist.
    c.exec(S("delete from bank")); // the accounts below alone, the cash account deleted
    addRow(c, S("bank"), S("0000000001"), S("0000000001"), S("现金"));
    addRow(c, S("bank"), S("0000000002"), S("0000000002"), S("工行"));
    struct Case {
        bool adding;
        const char *code, *name, *key;
        SaveCheck want;
    } cases[] = {
        {true, "", "x", "", SaveCheck::EmptyCode},
        {false, "", "x", "0000000001", SaveCheck::EmptyCode},
        {true, "0000000001", "新", "", SaveCheck::CodeUsed},
        {true, "0000000003", "工行", "", SaveCheck::NameUsed},
        {true, "0000000003", "新", "", SaveCheck::Ok},
        // editing: the row's own code is fine, another row's code is not
        {false, "0000000001", "新名", "0000000001", SaveCheck::Ok},
        {false, "0000000002", "新名", "0000000001", SaveCheck::CodeUsed},
        // the unchanged name is the row's own: no question
        {false, "0000000001", "现金", "0000000001", SaveCheck::Ok},
        // another row's name is asked about
        {false, "0000000001", "工行", "0000000001", SaveCheck::NameUsedAsk},
    };
    for (const Case &t : cases)
        EXPECT_EQ(checkSave(c, k, t.adding, S(t.code), S(t.name), S(t.key)), t.want) << t.code << " " << t.name;
}

TEST(MasterRecord, AddingDropsTheFilterAndEditingKeepsTheRow) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addRow(c, S("employee"), S("0000000001"), S("000001"), S("张三"));
    addRow(c, S("employee"), S("0000000002"), S("000002"), S("李四"));
    Dataset &ds = *dm.AQemployee;
    applyFind(ds, buildFind(employeeKind(), S("姓名"), S("张")));
    ASSERT_EQ(ds.recordCount(), 1);

    // The table had two rows, so the drawn key is 0000000003.
    const QString key = writeMasterRow(c, ds, employeeKind(), true,
                                       {{S("id"), S("000003")}, {S("name"), S("王五")}, {S("tel"), S("123-4")}});
    EXPECT_EQ(key, S("0000000003"));
    // The find had narrowed the list to one row; after adding, the dataset holds the whole table
    // and sits on the new row.
    EXPECT_EQ(ds.recordCount(), 3); // whole table now
    EXPECT_EQ(ds.value(S("intno")).toString(), key);

    // a second save edits the row just added
    writeMasterRow(c, ds, employeeKind(), false, {{S("id"), S("000003")}, {S("name"), S("王五二")}});
    EXPECT_EQ(c.scalar(S("select count(*) from employee")).toInt(), 3);
    EXPECT_EQ(c.scalar(S("select name from employee where intno='0000000003'")).toString(), S("王五二"));

    // a row deleted on another PC meanwhile: no row written, and no save reported
    c.exec(S("delete from employee where intno='0000000003'"));
    // refused by the write-back itself, with the message that names what happened
    try {
        // The dataset still points at 0000000003, which no longer exists, so the write-back
        // throws.
        writeMasterRow(c, ds, employeeKind(), false, {{S("id"), S("000003")}, {S("name"), S("王五三")}});
        ADD_FAILURE() << "no refusal";
    } catch (const Refusal &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), S("该记录已被其他用户删除或修改,请刷新后重试!"));
    }
    // The refused write left the two remaining rows as they were, and none of them got the new
    // name.
    EXPECT_EQ(c.scalar(S("select count(*) from employee")).toInt(), 2);
    EXPECT_EQ(c.scalar(S("select count(*) from employee where name='王五三'")).toInt(), 0);
}

TEST(MasterRecord, FindMatches) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    for (auto *t : {"bank", "freight", "employee"}) {
        const QString table = QString::fromLatin1(t);
        addRow(c, table, S("0000000001"), S("000001"), S("AB现金"), {{S("tel"), S("555-1")}});
        addRow(c, table, S("0000000002"), S("000002"), S("XAB银行"), {{S("tel"), S("777-1")}});
        addRow(c, table, S("0000000003"), S("000003"), S("其他"), {{S("persondeal"), S("AB")}});
    }
    // accounts: starts with
    applyFind(*dm.AQbank, buildFind(bankKind(), S("名称"), S(" AB ")));
    EXPECT_EQ(ids(*dm.AQbank), QStringList{S("000001")});
    // freight stations: contains
    applyFind(*dm.Aqfreight, buildFind(freightKind(), S("名称"), S("AB")));
    // Freight finds match anywhere in the name, so both rows come back in id order.
    EXPECT_EQ(ids(*dm.Aqfreight), (QStringList{S("000001"), S("000002")}));
    // empty find text: whole table
    applyFind(*dm.Aqfreight, buildFind(freightKind(), S("电话"), S("")));
    EXPECT_EQ(dm.Aqfreight->recordCount(), 3);
    // employees: 姓名 and the typed 联系人
    applyFind(*dm.AQemployee, buildFind(employeeKind(), S("姓名"), S("AB")));
    // 姓名 finds both names containing AB; 联系人 searches persondeal, where only the third row holds
    // AB.
    EXPECT_EQ(dm.AQemployee->recordCount(), 2);
    applyFind(*dm.AQemployee, buildFind(employeeKind(), S("联系人"), S("AB")));
    EXPECT_EQ(ids(*dm.AQemployee), QStringList{S("000003")});
    // an option naming no column leaves the list as it was
    EXPECT_FALSE(buildFind(employeeKind(), S(""), S("AB"), S("name")).run);
    EXPECT_FALSE(buildFind(employeeKind(), S(" 姓名"), S("AB")).run); // compared untrimmed
    // freight and accounts: an empty option searches the given grid column, contains
    FindQuery q = buildFind(bankKind(), S("  "), S("77"), S("tel"));
    ASSERT_TRUE(q.run);
    applyFind(*dm.AQbank, q);
    EXPECT_EQ(ids(*dm.AQbank), QStringList{S("000002")});
    // With a blank option and no grid column, freight runs nothing.
    EXPECT_FALSE(buildFind(freightKind(), S(""), S("AB"), {}).run);
    // the typed text is bound, never part of the SQL
    q = buildFind(bankKind(), S("编号"), S("x' or '1'='1"));
    // The quoted text never reaches the SQL, and as a bound value it matches no code, so the list
    // is empty.
    EXPECT_FALSE(q.sql.contains(S("'1'")));
    applyFind(*dm.AQbank, q);
    EXPECT_TRUE(dm.AQbank->isEmpty());
}

TEST(MasterRecord, BalanceTest) {
    // Any nonzero amount counts, however small.
    EXPECT_TRUE(balanceNotZero(0.005));
    EXPECT_TRUE(balanceNotZero(-1.0));
    EXPECT_FALSE(balanceNotZero(0.0));
    // A null value counts as zero.
    EXPECT_FALSE(balanceNotZero(QVariant()));
    EXPECT_EQ(freightKind().balanceRule, BalanceRule::Refuse);
    EXPECT_EQ(bankKind().balanceRule, BalanceRule::Ask);
    EXPECT_EQ(employeeKind().balanceRule, BalanceRule::None);
    EXPECT_TRUE(employeeKind().deleteConfirm.isEmpty());
}

TEST(MasterRecord, PickTargets) {
    // Every listed code puts the pick into Edit16 trimmed, and code 16 picks nothing.
    for (int code : {1, 2, 3, 5, 6, 13, 14, 28, 51, 53, 10}) {
        PickTarget t = employeePick(code);
        EXPECT_EQ(t.kind, PickTarget::Edit) << code;
        EXPECT_EQ(t.editName, S("Edit16"));
        EXPECT_TRUE(t.trimmed);
    }
    EXPECT_EQ(employeePick(16).kind, PickTarget::None);
    for (int code : {1, 3, 5}) {
        PickTarget t = freightPick(code);
        EXPECT_EQ(t.editName, S("Edit18"));
        EXPECT_EQ(t.secondEdit, S("Edit19"));
        // Freight picks fill two edits and keep the text untrimmed.
        EXPECT_FALSE(t.trimmed);
    }
    EXPECT_EQ(freightPick(2).kind, PickTarget::None);
    struct {
        int code;
        PickTarget::Kind kind;
        const char *edit;
    } bank[] = {{13, PickTarget::Line, ""},  {14, PickTarget::Line, ""},    {28, PickTarget::Line, ""},
                {1, PickTarget::Edit, "Edit10"}, {2, PickTarget::Edit, "Edit10"}, {6, PickTarget::Edit, "Edit10"},
                {16, PickTarget::Edit, "Edit3"}, {37, PickTarget::Edit, "Edit2"}, {38, PickTarget::Edit, "Edit1"},
                {51, PickTarget::None, ""}};
    for (const auto &b : bank) {
        PickTarget t = bankPick(b.code);
        EXPECT_EQ(t.kind, b.kind) << b.code;
        EXPECT_EQ(t.editName, S(b.edit)) << b.code;
    }
}

TEST(MasterRecord, BankIntoMoneyLine) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(S("delete from bank")); // the accounts below alone, the cash account deleted
    addRow(c, S("bank"), S("0000000001"), S("0000000007"), S("工行"), {{S("hbzl"), S("USD")}});
    dm.AQbank->open();
    Dataset &line = *dm.AQoutdetail;
    // Points the detail dataset at getdetail and posts one row, so the bank write has a line to
    // fill.
    line.setSql(S("SELECT * from getdetail"));
    line.open();
    line.append();
    line.setValue(S("intno"), S("G1"));
    line.post();
    // Copies the current bank row's id, name and hbzl into sphh, spmc and spec.
    writeBankIntoLine(line, *dm.AQbank);
    EXPECT_EQ(line.value(S("sphh")).toString(), S("0000000007"));
    EXPECT_EQ(line.value(S("spmc")).toString(), S("工行"));
    EXPECT_EQ(line.value(S("spec")).toString(), S("USD"));
    // The line is back in Browse after the write.
    EXPECT_EQ(line.state(), Dataset::Browse);
}

TEST(MasterRecord, MonthStatement) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(S("delete from bank")); // the three accounts below alone, the cash account deleted
    addRow(c, S("bank"), S("0000000001"), S("B"), S("只有付款"), {{S("pay"), 5.0}});
    addRow(c, S("bank"), S("0000000002"), S("A"), S("全零"), {{S("amount_y"), 100.0}, {S("pay_y"), 3.0}});
    addRow(c, S("bank"), S("0000000003"), S("C"), S("余额"),
           {{S("balance"), 100.0}, {S("amount"), 30.0}, {S("deduck"), 2.0}, {S("pay"), 10.0}});
    prepareBankMonthStatement(c, *dm.AQbank);
    // A has amounts only in its _y columns and is left out; B with only a pay and C with a balance
    // remain, in id order.
    EXPECT_EQ(ids(*dm.AQbank), (QStringList{S("B"), S("C")}));
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from bank where id='C'")).toDouble(), 82.0);
    prepareBankMonthStatement(c, *dm.AQbank);
    // A second run gives the same 82, so rest0 is not added to on each call.
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from bank where id='C'")).toDouble(), 82.0);
    prepareBankYearStatement(*dm.AQbank);
    // The year statement lists all three accounts.
    EXPECT_EQ(dm.AQbank->recordCount(), 3);
    EXPECT_EQ(bankStatementTitle(QDate(2009, 3, 15), true), S("2009年3月现金银行月结表"));
    // The flag picks the monthly title when true and the yearly one when false.
    EXPECT_EQ(bankStatementTitle(QDate(2012, 11, 30), false), S("2012年11月现金银行年结表"));
}

TEST(MasterRecord, ColumnWidths) {
    EXPECT_EQ(columnWidth(S("employee"), S("id")), 6);
    EXPECT_EQ(columnWidth(S("freight"), S("tel")), 15);
    // bank's remark column gives 0, while id and tel give their widths.
    EXPECT_EQ(columnWidth(S("bank"), S("remark")), 0);
}
