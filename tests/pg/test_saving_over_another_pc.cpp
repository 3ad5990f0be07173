// A save of a row that another PC saved since this PC read it: nothing is written over the other
// PC's values, and this PC is told another user changed the record. The same save with nobody
// else at work goes through.
#include "accounts/stock.h"
#include "admin/lookups.h"
#include "catalogue/marks.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customercontacts.h"
#include "partners/customersamples.h"
#include "shell/session.h"
#include "support/office.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mx;

namespace {

// Checks that saves of lookups, stock counts, contact entries, mark templates and customer-sample
// prices refuse to write over a row another connection changed after this one read it, and go
// through when nothing changed. Each case builds a fresh TestHome, writes a row, and reads it back
// as the save will later compare it. It then may update that row from a second connection, saves
// new values, and checks both the refusal text and what the table now holds. kOtherPCs runs every
// case twice, with and without the other connection's update.
QString S(const char *s) { return QString::fromUtf8(s); }

// The exact wording a refusal must carry; EXPECT_EQ compares it whole, so any change of wording
// fails every refused case.
const QString kChanged = S("该记录已被其他用户删除或修改,请刷新后重试!");

// The refusal a save met; empty when it saved.
QString refusalOf(const std::function<void()> &save) {
    // Only Refusal is caught: any other exception leaves this helper and fails the test, and a
    // save that returns normally yields an empty string.
    try {
        save();
    } catch (const Refusal &r) {
        return r.message();
    }
    return {};
}

struct OtherPC {
    bool saves; // false: nobody else at work
    const char *name;
};
// Both entries run in every loop, so each save is checked once refused and once accepted.
const OtherPC kOtherPCs[] = {{true, "another PC saved in between"}, {false, "nobody else"}};

} // namespace

// Every page of 系统选项's lookups, in change mode: the row as the page showed it is what the save
// compares; another PC's rate of 7.10 is not put back to 7.00.
TEST(SavingOverAnotherPC, LookupPages) {
    // The table name is spliced into the SQL below, so it must match the lookup's real table.
    const struct {
        LookupKind kind;
        const char *table;
        bool currentRow; // the units page writes the dataset's current row
    } kinds[] = {{LookupKind::Currency, "hbzl", false}, {LookupKind::Freight, "pcyh", false},
                 {LookupKind::Packing, "package", false}, {LookupKind::Category, "ptype", false},
                 {LookupKind::Country, "country", false}, {LookupKind::Units, "units", true}};
    for (const auto &k : kinds)
        for (const OtherPC &o : kOtherPCs) {
            SCOPED_TRACE(std::string(k.table) + ": " + o.name);
            test::TestHome home;
            Tfrdm &dm = home.dm();
            const LookupDef &def = lookupDef(k.kind);
            // Only the definition's first column is exercised: added as '1', changed to '2' by the
            // other connection, then typed as '3'.
            const QString column = def.columns.first().column;
            Dataset ds(&dm.ADOCon, QStringLiteral("page"));
            ds.setSql(def.plainSql());
            ds.open();
            const QString key = saveLookupAdd(ds, def, {{column, S("1")}});
            // Closing and reopening reloads the page so that locate finds the newly added row by
            // its intno.
            ds.close();
            ds.open();
            ASSERT_TRUE(ds.locate(QStringLiteral("intno"), key));
            // Taken before the other connection's update, this snapshot is what the save compares
            // against the stored row.
            const LookupRead read = readLookupRow(ds, def);
            if (o.saves)
                home.openSecondConnection()->exec(QStringLiteral("update %1 set %2 = '2' where intno = :k")
                                                      .arg(QLatin1String(k.table), column),
                                                  {{QStringLiteral("k"), key}});
            const LookupTexts typed{{column, S("3")}};
            const QString said = refusalOf([&] {
                if (k.currentRow)
                    saveLookupCurrentRow(ds, def, typed, &read);
                else
                    saveLookupChange(ds, def, key, typed, &read);
            });
            EXPECT_EQ(said, o.saves ? kChanged : QString());
            // Traced: refused leaves the other connection's '2'; accepted stores the typed '3'.
            EXPECT_EQ(dm.ADOCon
                          .scalar(QStringLiteral("select %1 from %2 where intno = :k").arg(column, QLatin1String(k.table)),
                                  {{QStringLiteral("k"), key}})
                          .toString()
                          .trimmed(),
                      o.saves ? S("2") : S("3"));
        }
}

// The currency's rate, a number: 7.10 saved by another PC stays.
TEST(SavingOverAnotherPC, CurrencyRate) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const LookupDef &def = lookupDef(LookupKind::Currency);
    Dataset ds(&dm.ADOCon, QStringLiteral("page"));
    ds.setSql(def.plainSql());
    ds.open();
    const QString key =
        saveLookupAdd(ds, def, {{S("allname"), S("美元")}, {S("hbhl"), S("7.00")}, {S("xgdate"), S("2024-01-02")}});
    ds.close();
    ds.open();
    ASSERT_TRUE(ds.locate(QStringLiteral("intno"), key));
    const LookupRead read = readLookupRow(ds, def);
    // Only the rate changes, 7.00 to 7.10, while the save sends 7.00 again, so the refusal must
    // come from the stored row differing from the snapshot, not from the typed values.
    home.openSecondConnection()->exec(QStringLiteral("update hbzl set hbhl = 7.10 where intno = :k"),
                                      {{QStringLiteral("k"), key}});
    EXPECT_EQ(refusalOf([&] {
                  saveLookupChange(ds, def, key, {{S("allname"), S("美元")}, {S("hbhl"), S("7.00")}}, &read);
              }),
              kChanged);
    EXPECT_DOUBLE_EQ(
        dm.ADOCon.scalar(QStringLiteral("select hbhl from hbzl where intno = :k"), {{QStringLiteral("k"), key}}).toDouble(),
        7.10);
    // the page's list stands on the row as stored now
    EXPECT_EQ(ds.value(QStringLiteral("intno")).toString(), key);
    EXPECT_DOUBLE_EQ(ds.value(QStringLiteral("hbhl")).toDouble(), 7.10);
}

// 录入实际库存量: the count as the list read it.
TEST(SavingOverAnotherPC, StockCount) {
    for (const OtherPC &o : kOtherPCs) {
        SCOPED_TRACE(o.name);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
        SampleForm f;
        f.gsbh = S("A1");
        f.sl_s = S("24");
        const QString key = test::addSample(dm, maker, f);
        Dataset &list = *dm.AQproduct;
        resetStockList(list);
        ASSERT_TRUE(list.locate(QStringLiteral("intno"), key));
        // The other connection writes 5 and 120; this save passes 3 and 72, so factss is 5 when
        // refused and 3 when accepted.
        if (o.saves)
            home.openSecondConnection()->exec(QStringLiteral("update product set factss = 5, factsl = 120 where intno = :k"),
                                              {{QStringLiteral("k"), key}});
        EXPECT_EQ(refusalOf([&] { saveStockCount(list, S("3"), S("72")); }), o.saves ? kChanged : QString());
        EXPECT_DOUBLE_EQ(dm.ADOCon.scalar(QStringLiteral("select factss from product where intno = :k"),
                                          {{QStringLiteral("k"), key}})
                             .toDouble(),
                         o.saves ? 5 : 3);
    }
}

// The contact log's editor: the entry as it showed it.
TEST(SavingOverAnotherPC, ContactLogEntry) {
    for (const OtherPC &o : kOtherPCs) {
        SCOPED_TRACE(o.name);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const test::Made customer = test::addCustomer(dm, S("客户甲"));
        ContactEntry e;
        e.title = S("报价");
        e.jsdate = QDate(2024, 3, 1);
        // An empty id adds a new entry and returns its intid; the later call with that id and the
        // read row changes it instead.
        const QVariant id = saveContact(c, customer.key, {}, e);
        const RowRead read = readContact(c, id);
        // The other connection changes feedmemo, a field this save does not touch, so the
        // comparison must cover more than the edited title.
        if (o.saves)
            home.openSecondConnection()->exec(QStringLiteral("update relationjs set feedmemo = 'C' where intid = :k"),
                                              {{QStringLiteral("k"), id}});
        e.title = S("报价二");
        EXPECT_EQ(refusalOf([&] { saveContact(c, customer.key, id, e, &read); }), o.saves ? kChanged : QString());
        const QVariantMap now =
            readRow(c, QStringLiteral("relationjs"), id.toString(), {S("title"), S("feedmemo")}, S("intid")).values;
        // Refused keeps the first title and the other connection's 'C'; accepted has the new title
        // and feedmemo still empty.
        EXPECT_EQ(now.value(S("title")).toString(), o.saves ? S("报价") : S("报价二"));
        EXPECT_EQ(now.value(S("feedmemo")).toString(), o.saves ? S("C") : QString());
    }
}

// 唛头设置: the template as it showed it.
TEST(SavingOverAnotherPC, MarkTemplate) {
    for (const OtherPC &o : kOtherPCs) {
        SCOPED_TRACE(o.name);
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        MarkTemplate m;
        m.mark = S("M1");
        m.rmark = S("正唛");
        m.intno = addMark(c, m);
        const MarkTemplate read = loadMark(c, m.intno);
        if (o.saves)
            home.openSecondConnection()->exec(QStringLiteral("update mark set lmark = 'C' where intno = :k"),
                                              {{QStringLiteral("k"), m.intno}});
        m.rmark = S("正唛二");
        // This save reports a refusal as false rather than through Refusal, so its return is
        // compared with the negation of saves.
        EXPECT_EQ(saveMark(c, m, &read), !o.saves);
        const MarkTemplate now = loadMark(c, m.intno);
        EXPECT_EQ(now.rmark, o.saves ? S("正唛") : S("正唛二"));
        EXPECT_EQ(now.lmark, o.saves ? S("C") : QString());
    }
}

// The customer-sample editor's 保存 of a price.
TEST(SavingOverAnotherPC, CustomerSamplePrice) {
    for (const OtherPC &o : kOtherPCs) {
        SCOPED_TRACE(o.name);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const test::Made customer = test::addCustomer(dm, S("客户甲"));
        // Inserted straight into cproduct with a fixed key, so the later reads and saves name the
        // row by that key.
        c.exec(QStringLiteral("insert into cproduct (intno, cuintno, gsbh, dj) values ('0000000001', :c, 'A1', 5)"),
               {{QStringLiteral("c"), customer.key}});
        const RowRead read = readCustomerSamplePrice(c, S("0000000001"));
        if (o.saves)
            home.openSecondConnection()->exec(QStringLiteral("update cproduct set dj = 7.1 where intno = '0000000001'"));
        EXPECT_EQ(refusalOf([&] { saveCustomerSamplePrice(c, S("0000000001"), S("8"), nullptr, kAdministratorNo, &read); }),
                  o.saves ? kChanged : QString());
        // The stored price is 7.1 when the other connection's write stands, and the typed 8
        // otherwise.
        EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select dj from cproduct where intno = '0000000001'")).toDouble(),
                         o.saves ? 7.1 : 8);
    }
}
