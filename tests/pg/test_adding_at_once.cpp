// Two PCs adding rows of the same master or lookup table at the same moment: every row is stored
// under a key of its own, and neither PC meets a database error.
#include "admin/lookups.h"
#include "catalogue/marks.h"
#include "catalogue/provider.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "data/schema.h"
#include "kit/grouptree.h"
#include "kit/masterrecord.h"
#include "partners/customer.h"
#include "shell/session.h"
#include "support/office.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

constexpr int kPCs = 2;
constexpr int kRowsEach = 6;

// What one PC's save of a new row does, on its own connection; `n` tells the rows apart.
using AddRow = std::function<void(Connection &c, const QString &n)>;

void addMaster(Connection &c, const MasterKind &kind, const QString &n) {
    Dataset ds(&c, QStringLiteral("adding"));
    writeMasterRow(c, ds, kind, true, {{QStringLiteral("id"), n}, {QStringLiteral("name"), S("名") + n}});
}

void addLookup(Connection &c, LookupKind kind, const QString &n) {
    const LookupDef &def = lookupDef(kind);
    Dataset ds(&c, QStringLiteral("adding"));
    ds.setSql(def.plainSql());
    LookupTexts texts;
    texts.insert(def.columns.first().column, n);
    saveLookupAdd(ds, def, texts);
}

void addGroup(Connection &c, const GroupTreeDef &def, const QString &n) {
    Session s;
    s.OperatorNo = kAdministratorNo;
    Dataset groups(&c, QStringLiteral("groups"));
    GroupTree tree(def, groups, c, s);
    tree.load();
    tree.addGroup(S("组") + n);
}

struct Case {
    const char *table;
    AddRow add;
};

// Each PC on its own connection, released at one moment, saving its rows one after another.
// Returns what went wrong, nothing when every save was stored.
QStringList addAtOnce(test::TestHome &home, const AddRow &add) {
    std::atomic<int> ready{0};
    std::vector<QString> failures(kPCs);
    std::vector<std::thread> pcs;
    for (int pc = 0; pc < kPCs; ++pc)
        pcs.emplace_back([&, pc] {
            try {
                Connection c(QStringLiteral("pc%1").arg(pc));
                c.open(home.settings());
                ++ready;
                while (ready.load() < kPCs)
                    std::this_thread::yield();
                for (int i = 0; i < kRowsEach; ++i)
                    add(c, QStringLiteral("%1%2").arg(pc + 1).arg(i, 2, 10, QLatin1Char('0')));
            } catch (const DatabaseError &e) {
                ++ready;
                failures[pc] = e.message() + QStringLiteral(" / ") + e.detail();
            } catch (const Exception &e) {
                ++ready;
                failures[pc] = e.message();
            } catch (const std::exception &e) {
                ++ready;
                failures[pc] = QString::fromLocal8Bit(e.what());
            }
        });
    for (std::thread &t : pcs)
        t.join();
    QStringList out;
    for (const QString &f : failures)
        if (!f.isEmpty())
            out << f;
    return out;
}

QStringList keysOf(Connection &c, const QString &table) {
    QStringList keys;
    QSqlQuery q = c.exec(QStringLiteral("select intno from %1").arg(table));
    while (q.next())
        keys << q.value(0).toString();
    return keys;
}

} // namespace

TEST(AddingAtOnce, EveryMasterAndLookupRowIsStoredUnderAKeyOfItsOwn) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
    const Case cases[] = {
        {"employee", [](Connection &c, const QString &n) { addMaster(c, employeeKind(), n); }},
        {"freight", [](Connection &c, const QString &n) { addMaster(c, freightKind(), n); }},
        {"bank", [](Connection &c, const QString &n) { addMaster(c, bankKind(), n); }},
        {"provider", [](Connection &c, const QString &n) { addMaster(c, providerKind(), n); }},
        {"customer",
         [](Connection &c, const QString &n) {
             GroupRow group;
             if (!findGroupByName(c, QStringLiteral("customertv"), CustomerMsg::DefaultGroup, &group))
                 throw Refusal(CustomerMsg::GroupMissing);
             writeCustomer(c, true, {}, {{QStringLiteral("id"), n}, {QStringLiteral("name"), S("客户") + n}}, group,
                           nullptr);
         }},
        {"product",
         [maker](Connection &c, const QString &n) {
             SampleForm f;
             f.gsbh = QStringLiteral("G") + n;
             f.sphh = QStringLiteral("H") + n;
             f.spmc = S("样品") + n;
             test::addSample(c, maker, f);
         }},
        {"mark",
         [](Connection &c, const QString &n) {
             MarkTemplate m;
             m.mark = QStringLiteral("M") + n;
             addMark(c, m);
         }},
        {"hbzl", [](Connection &c, const QString &n) { addLookup(c, LookupKind::Currency, n); }},
        {"pcyh", [](Connection &c, const QString &n) { addLookup(c, LookupKind::Freight, n); }},
        {"package", [](Connection &c, const QString &n) { addLookup(c, LookupKind::Packing, n); }},
        {"ptype", [](Connection &c, const QString &n) { addLookup(c, LookupKind::Category, n); }},
        {"country", [](Connection &c, const QString &n) { addLookup(c, LookupKind::Country, n); }},
        {"units", [](Connection &c, const QString &n) { addLookup(c, LookupKind::Units, n); }},
        {"producttv", [](Connection &c, const QString &n) { addGroup(c, sampleGroupTree(), n); }},
        {"customertv", [](Connection &c, const QString &n) { addGroup(c, customerGroupTree(), n); }},
    };
    Connection &c = dm.ADOCon;
    for (const Case &k : cases) {
        const QString table = QString::fromLatin1(k.table);
        const int before = keysOf(c, table).size();
        const QStringList failures = addAtOnce(home, k.add);
        EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "") << k.table;
        const QStringList keys = keysOf(c, table);
        EXPECT_EQ(keys.size(), before + kPCs * kRowsEach) << k.table;
        // every key written at the key column's full width, none twice
        const int width = findColumn(table, QStringLiteral("intno"))->width;
        std::set<QString> distinct(keys.begin(), keys.end());
        EXPECT_EQ(int(distinct.size()), keys.size()) << k.table;
        for (const QString &key : keys)
            EXPECT_EQ(key.size(), width) << k.table << " " << key.toStdString();
    }
}
