// Two PCs adding rows of the same master or lookup table at the same moment: every row is stored
// under a key of its own, and neither PC meets a database error. Two PCs saving one typed code at the
// same moment store it once, and the second is told the code is taken; a sale then posted to the
// code moves one customer.
#include "admin/lookups.h"
#include "admin/operators.h"
#include "admin/period.h"
#include "catalogue/marks.h"
#include "catalogue/provider.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "data/schema.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/recalc.h"
#include "kit/grouptree.h"
#include "kit/masterrecord.h"
#include "partners/customer.h"
#include "shell/session.h"
#include "support/office.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <atomic>
#include <barrier>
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

// Saves one new row of `kind` through a dataset named "adding" on the PC's own connection. The
// code is "K" plus `n` and the name is "名" plus `n`, so with `n` = "103" the row gets code "K103".
// No two calls in a run share an `n`, so every code and name is new.
void addMaster(Connection &c, const MasterKind &kind, const QString &n) {
    Dataset ds(&c, QStringLiteral("adding"));
    // codes of their own: the new office's cash account is 101
    writeMasterRow(c, ds, kind, true,
                   {{QStringLiteral("id"), QStringLiteral("K") + n}, {QStringLiteral("name"), S("名") + n}});
}

// Fills only the lookup's first column with `n` and saves it through `saveLookupAdd`. The dataset
// is first set to the definition's plain SQL.
void addLookup(Connection &c, LookupKind kind, const QString &n) {
    const LookupDef &def = lookupDef(kind);
    Dataset ds(&c, QStringLiteral("adding"));
    ds.setSql(def.plainSql());
    LookupTexts texts;
    texts.insert(def.columns.first().column, n);
    saveLookupAdd(ds, def, texts);
}

// Opens the group tree as the administrator on this PC's connection, loads it, and adds a group
// named "组" plus `n`. The tree must be loaded before `addGroup` is called.
void addGroup(Connection &c, const GroupTreeDef &def, const QString &n) {
    Session s;
    s.OperatorNo = kAdministratorNo;
    Dataset groups(&c, QStringLiteral("groups"));
    GroupTree tree(def, groups, c, s);
    tree.load();
    tree.addGroup(S("组") + n);
}

// Pairs a table, whose `intno` keys are checked afterwards, with the action that adds one row to
// it.
struct Case {
    const char *table;
    AddRow add;
};

// Each PC on its own connection, released at one moment, saving its rows one after another.
// Returns what went wrong, nothing when every save was stored.
QStringList addAtOnce(test::TestHome &home, const AddRow &add) {
    // Counts the PCs that have opened their connection. Each catch also counts its PC, so a PC
    // whose open throws still lets the other one leave the spin loop instead of waiting forever.
    std::atomic<int> ready{0};
    // One slot per PC. Each thread writes only its own index, so no lock is needed, and the slots
    // are read only after the joins.
    std::vector<QString> failures(kPCs);
    std::vector<std::thread> pcs;
    for (int pc = 0; pc < kPCs; ++pc)
        pcs.emplace_back([&, pc] {
            try {
                // Each thread uses its own connection name ("pc0", "pc1"), so the two PCs never
                // share a database connection.
                Connection c(QStringLiteral("pc%1").arg(pc));
                c.open(home.settings());
                ++ready;
                while (ready.load() < kPCs)
                    std::this_thread::yield();
                // Row labels are the PC number followed by the row index as two digits: PC 0 gives
                // "100" to "105" and PC 1 gives "200" to "205". Labels never clash between PCs.
                for (int i = 0; i < kRowsEach; ++i)
                    add(c, QStringLiteral("%1%2").arg(pc + 1).arg(i, 2, 10, QLatin1Char('0')));
            } catch (const DatabaseError &e) {
                ++ready;
                // A database error keeps both its message and its detail, so the test output shows
                // what the server reported.
                failures[pc] = e.message() + QStringLiteral(" / ") + e.detail();
            } catch (const Exception &e) {
                ++ready;
                failures[pc] = e.message();
            } catch (const std::exception &e) {
                ++ready;
                failures[pc] = QString::fromLocal8Bit(e.what());
            }
        });
    // Both threads must be joined before `failures` is read.
    for (std::thread &t : pcs)
        t.join();
    QStringList out;
    for (const QString &f : failures)
        if (!f.isEmpty())
            out << f;
    return out;
}

// Reads every row's `intno` as text. The size of the list is the row count, and the texts are the
// keys whose width and uniqueness are checked.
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
    // The manufacturer is made once, before the cases, so the product case can capture it and
    // every sample refers to an existing maker.
    const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
    const Case cases[] = {
        {"employee", [](Connection &c, const QString &n) { addMaster(c, employeeKind(), n); }},
        {"freight", [](Connection &c, const QString &n) { addMaster(c, freightKind(), n); }},
        {"bank", [](Connection &c, const QString &n) { addMaster(c, bankKind(), n); }},
        {"provider", [](Connection &c, const QString &n) { addMaster(c, providerKind(), n); }},
        {"customer",
         [](Connection &c, const QString &n) {
             GroupRow group;
             // New customers go into the default customer group. If that group cannot be found, a
             // `Refusal` is thrown and this PC stops adding rows.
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
    // Counts are read on the main connection, and only after `addAtOnce` has joined both PCs.
    Connection &c = dm.ADOCon;
    for (const Case &k : cases) {
        const QString table = QString::fromLatin1(k.table);
        // Taking the count before the run lets rows already in the table not matter.
        const int before = keysOf(c, table).size();
        const QStringList failures = addAtOnce(home, k.add);
        // Joining the failures and comparing them with "" prints every PC's error in the test
        // output.
        EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "") << k.table;
        const QStringList keys = keysOf(c, table);
        // Each table must grow by exactly 2 × 6 = 12 rows, one for each save.
        EXPECT_EQ(keys.size(), before + kPCs * kRowsEach) << k.table;
        // every key written at the key column's full width, none twice
        const int width = findColumn(table, QStringLiteral("intno"))->width;
        // A set drops repeated keys, so a size smaller than the list would mean two rows share a
        // key.
        std::set<QString> distinct(keys.begin(), keys.end());
        EXPECT_EQ(int(distinct.size()), keys.size()) << k.table;
        for (const QString &key : keys)
            EXPECT_EQ(key.size(), width) << k.table << " " << key.toStdString();
    }
}

namespace {

// Each code case is raced 30 times, each time with a fresh code.
constexpr int kTries = 30;

// One PC's 保存 of a new row with a typed code, as its window runs it: the dialog's checks, then
// the save. What the PC is told, empty when the row was stored.
using SaveCode = std::function<QString(Connection &c, const QString &code, int pc)>;

// Turns a save check into what the window tells the user. Any other value gives an empty string,
// which the callers take as "go on and save".
QString told(SaveCheck check) {
    switch (check) {
    case SaveCheck::CodeUsed: return MasterMsg::CodeUsed;
    case SaveCheck::NameUsed: return MasterMsg::NameUsed;
    case SaveCheck::EmptyCode: return MasterMsg::EmptyCode;
    default: return {};
    }
}

// The name includes the PC number, so only the code is shared between the PCs. For code "C2-05" on
// PC 1 the name is "名C2-051", so a name clash cannot be what stops the second PC.
QString saveMaster(Connection &c, const MasterKind &kind, const QString &code, int pc) {
    const QString name = S("名") + code + QString::number(pc);
    if (const QString said = told(checkSave(c, kind, true, code, name, {})); !said.isEmpty())
        return said;
    Dataset ds(&c, QStringLiteral("adding"));
    writeMasterRow(c, ds, kind, true, {{QStringLiteral("id"), code}, {QStringLiteral("name"), name}});
    return {};
}

// Same order as `saveMaster`: run the check, then find the default group, then write. A missing
// group is returned as a message, not thrown, and it differs from the expected text, so
// `saveAtOnce` records it as a failure.
QString saveCustomer(Connection &c, const QString &code, int pc) {
    const QString name = S("客户") + code + QString::number(pc);
    if (const QString said = told(checkSave(c, customerKind(), true, code, name, {})); !said.isEmpty())
        return said;
    GroupRow group;
    if (!findGroupByName(c, QStringLiteral("customertv"), CustomerMsg::DefaultGroup, &group))
        return CustomerMsg::GroupMissing;
    writeCustomer(c, true, {}, {{QStringLiteral("id"), code}, {QStringLiteral("name"), name}}, group, nullptr);
    return {};
}

// Only "code used while adding" and "ok" are expected here. Any other check result returns a text
// that never matches the case's expected message, so it is counted as a failure.
QString saveManufacturer(Connection &c, const QString &code, int pc) {
    const QString name = S("厂") + code + QString::number(pc);
    switch (checkProviderSave(c, true, code, name, {})) {
    case ProviderSaveCheck::CodeUsedAdding: return ProviderMsg::CodeUsedAdding;
    case ProviderSaveCheck::Ok: break;
    default: return S("unexpected check");
    }
    Dataset ds(&c, QStringLiteral("adding"));
    writeMasterRow(c, ds, providerKind(), true, {{QStringLiteral("id"), code}, {QStringLiteral("name"), name}});
    return {};
}

// The sample editor's 新增 and 保存 of a sample of `maker`, or of a new manufacturer numbered
// `newMaker` typed into its block.
QString saveSample(Connection &c, const QString &gsbh, const QString &sphh, const test::Made &maker,
                   const QString &newMaker = {}) {
    // Fills the form with what the editor's new-record form holds: every numeric box set to "0",
    // both units set to PCS, the default group, and today's date for both dates.
    SampleForm f;
    f.gsbh = gsbh;
    f.sphh = sphh;
    f.spmc = S("样品") + sphh;
    for (QString *box : {&f.sptj, &f.l, &f.w, &f.h, &f.l1, &f.w1, &f.h1, &f.spzs, &f.spnh, &f.sl_s, &f.spmz,
                         &f.spzz, &f.dj, &f.dj_j})
        *box = QStringLiteral("0");
    f.spds = f.units = QStringLiteral("PCS");
    f.group = SampleMsg::DefaultGroup;
    f.spdate = f.xgdate = QDate::currentDate();
    SampleSaveState st;
    st.newRecord = true;
    // With no new manufacturer number, the sample belongs to the existing maker by key and code.
    // Otherwise `newProvider` is set and the typed number is used, with a name made from `sphh` so
    // the two PCs' names differ.
    if (newMaker.isEmpty()) {
        st.providerKey = maker.key;
        f.id = maker.code;
        f.name = S("华美玩具厂");
    } else {
        st.newProvider = true;
        f.id = newMaker;
        f.name = S("厂") + sphh;
    }
    // `st` is passed through `readForSave` on the same connection before `saveSample` receives it.
    readForSave(c, st);
    QString said;
    // The first callback keeps the last message shown to the user. The second answers every
    // question with yes, so no prompt stops the save.
    const SampleSaveUi ui{[&](const QString &m) { said = m; }, [](const QString &, const QString &) { return true; }};
    const SampleSaveResult r = saveSample(c, f, st, ui);
    // Returns empty when the sample was saved. Otherwise it returns the refusal text, or, if that
    // is empty, the last message shown.
    return r.saved ? QString() : (r.refusal.isEmpty() ? said : r.refusal);
}

// Loads the tree like `addGroup` does, but turns a `Refusal` into its message so it can be
// compared with the expected text. Other exceptions reach `saveAtOnce`.
QString saveGroup(Connection &c, const GroupTreeDef &def, const QString &name) {
    Session s;
    s.OperatorNo = kAdministratorNo;
    Dataset groups(&c, QStringLiteral("groups"));
    GroupTree tree(def, groups, c, s);
    tree.load();
    try {
        tree.addGroup(name);
    } catch (const Refusal &r) {
        return r.message();
    }
    return {};
}

// The operator's name carries the PC number, so only the number is shared. The check runs first,
// and the row is appended only when the check passes.
QString saveOperator(Connection &c, const QString &number, int pc) {
    const OperatorInput in{number, S("员") + number + QString::number(pc), S("9"), S("9"), {}};
    const OperatorCheck check = checkNewOperator(c, in);
    if (!check.ok())
        return check.message;
    Dataset opcrl(&c, QStringLiteral("opcrl"));
    opcrl.setSql(QStringLiteral("select * from opcrl"));
    appendOperator(opcrl, in);
    return {};
}

// `table` and `column` name where the raced code is counted afterwards. `save` returns what the PC
// is told.
struct CodeCase {
    const char *table;
    const char *column;
    QString told; // what the PC that comes second is told; empty: nothing checks the code (two rows)
    SaveCode save;
};

// Two PCs on their own connections, released together kTries times, each saving a row with the
// same new code (code(n) for the n-th try). What went wrong, nothing when every save was stored or
// refused with `told`.
QStringList saveAtOnce(test::TestHome &home, const CodeCase &k, const std::function<QString(int)> &code) {
    // Both PCs arrive here on every try and start that try's save together. A PC whose connection
    // failed still arrives each round, so the other PC is never left waiting.
    std::barrier together(kPCs);
    std::vector<QStringList> failures(kPCs);
    std::vector<std::thread> pcs;
    for (int pc = 0; pc < kPCs; ++pc)
        pcs.emplace_back([&, pc] {
            // Held in a pointer so the connection can be made inside the `try` yet still be used
            // by the loop after it.
            std::unique_ptr<Connection> c;
            try {
                c = std::make_unique<Connection>(QStringLiteral("pc%1").arg(pc));
                c->open(home.settings());
            } catch (const Exception &e) {
                failures[pc] << e.message();
            }
            for (int i = 0; i < kTries; ++i) {
                together.arrive_and_wait();
                // Once a PC has a failure it skips its remaining saves but keeps meeting the
                // barrier.
                if (!failures[pc].isEmpty())
                    continue;
                try {
                    const QString said = k.save(*c, code(i), pc);
                    // An empty answer means the row was stored. An answer equal to `told` is the
                    // expected refusal. Anything else is a failure.
                    if (!said.isEmpty() && said != k.told)
                        failures[pc] << QStringLiteral("try %1 told: %2").arg(i).arg(said);
                } catch (const DatabaseError &e) {
                    failures[pc] << e.message() + QStringLiteral(" / ") + e.detail();
                } catch (const Refusal &e) {
                    // A thrown refusal carrying the expected text counts as expected, the same as
                    // a returned one.
                    if (e.message() != k.told)
                        failures[pc] << QStringLiteral("try %1 refused: %2").arg(i).arg(e.message());
                } catch (const Exception &e) {
                    failures[pc] << e.message();
                } catch (const std::exception &e) {
                    failures[pc] << QString::fromLocal8Bit(e.what());
                }
            }
        });
    for (std::thread &t : pcs)
        t.join();
    QStringList out;
    for (const QStringList &f : failures)
        out << f;
    return out;
}

} // namespace

TEST(AddingAtOnce, OneCodeTypedOnTwoPCsAtOnceIsStoredOnceAndTheSecondPCIsTold) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
    // An empty `told` marks the cases where both PCs' rows must be stored, giving two rows per
    // code.
    const QString none;
    const CodeCase cases[] = {
        {"customer", "id", MasterMsg::CodeUsed, saveCustomer},
        {"employee", "id", MasterMsg::CodeUsed,
         [](Connection &c, const QString &n, int pc) { return saveMaster(c, employeeKind(), n, pc); }},
        {"freight", "id", MasterMsg::CodeUsed,
         [](Connection &c, const QString &n, int pc) { return saveMaster(c, freightKind(), n, pc); }},
        {"bank", "id", MasterMsg::CodeUsed,
         [](Connection &c, const QString &n, int pc) { return saveMaster(c, bankKind(), n, pc); }},
        {"provider", "id", ProviderMsg::CodeUsedAdding, saveManufacturer},
        // 公司编号 of a new sample
        {"product", "gsbh", SampleSaveMsg::CodeUsed,
         [maker](Connection &c, const QString &n, int pc) {
             // `gsbh` is the shared code, while `sphh` gets the PC number. Only the 公司编号 can
             // collide.
             return saveSample(c, n, n + QString::number(pc), maker);
         }},
        // the number of a new manufacturer typed into the sample editor, each PC with a sample of its own
        {"provider", "id", SampleSaveMsg::ProviderUsed,
         [maker](Connection &c, const QString &n, int pc) {
             // Both sample codes carry the PC number, and only the new manufacturer number `n` is
             // shared. For try 4 of round 7, PC 1 saves sample "SC7-041" / "C7-041" with maker
             // number "C7-04".
             return saveSample(c, S("S") + n + QString::number(pc), n + QString::number(pc), maker, n);
         }},
        {"producttv", "indexname", GroupMsg::AddExists,
         [](Connection &c, const QString &n, int) { return saveGroup(c, sampleGroupTree(), n); }},
        {"customertv", "indexname", GroupMsg::AddExists,
         [](Connection &c, const QString &n, int) { return saveGroup(c, customerGroupTree(), n); }},
        {"opcrl", "bh", OperatorMsg::NumberExists, saveOperator},
        // what no window checks: a second row, as one PC saving twice gives
        {"mark", "mark", none,
         [](Connection &c, const QString &n, int) {
             MarkTemplate m;
             m.mark = n;
             addMark(c, m);
             return QString();
         }},
        {"hbzl", "allname", none,
         [](Connection &c, const QString &n, int) {
             addLookup(c, LookupKind::Currency, n);
             return QString();
         }},
        {"ptype", "id", none,
         [](Connection &c, const QString &n, int) {
             const LookupDef &def = lookupDef(LookupKind::Category);
             Dataset ds(&c, QStringLiteral("adding"));
             ds.setSql(def.plainSql());
             // Saves the raced code into the `id` column, unlike `addLookup`, which fills the
             // first column.
             saveLookupAdd(ds, def, {{QStringLiteral("id"), n}});
             return QString();
         }},
    };
    Connection &c = dm.ADOCon;
    // The round number keeps codes apart between cases. The two provider cases run in rounds 5 and
    // 7, so they use "C5-…" and "C7-…" and never meet each other's codes.
    int round = 0;
    for (const CodeCase &k : cases) {
        ++round;
        const QString table = QString::fromLatin1(k.table), column = QString::fromLatin1(k.column);
        // operator numbers hold three characters, categories two
        const auto code = [&](int i) {
            // Operator numbers run from 100 to 129 and categories from 10 to 39. The two tables
            // are checked separately, so their codes cannot meet.
            if (table == QLatin1String("opcrl"))
                return QString::number(100 + i);
            if (table == QLatin1String("ptype"))
                return QString::number(10 + i);
            return QStringLiteral("C%1-%2").arg(round).arg(i, 2, 10, QLatin1Char('0'));
        };
        const QStringList failures = saveAtOnce(home, k, code);
        EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "") << k.table << "." << k.column;
        int twice = 0;
        for (int i = 0; i < kTries; ++i) {
            // Counted on the main connection after both PCs are joined. Cases without a check
            // expect 2 rows per code; all others expect exactly 1.
            const int rows = c.scalar(QStringLiteral("select count(*) from %1 where %2 = :c").arg(table, column),
                                      {{QStringLiteral("c"), code(i)}})
                                 .toInt();
            EXPECT_EQ(rows, k.told.isEmpty() ? kPCs : 1) << k.table << "." << k.column << " " << code(i).toStdString();
            // Counts the codes stored more than once, so a failure message reports how many of the
            // 30 tries doubled.
            twice += rows > 1 ? 1 : 0;
        }
        if (!k.told.isEmpty())
            EXPECT_EQ(twice, 0) << k.table << "." << k.column << ": stored twice in " << twice << " of " << kTries;
    }
}

// What the postings move goes by the party's code: with the code one row, a sale moves one customer.
TEST(AddingAtOnce, ASalePostedToACodeTwoPCsTypedAtOnceMovesOneCustomer) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    const CodeCase customers{"customer", "id", MasterMsg::CodeUsed, saveCustomer};
    const auto code = [](int i) { return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')); };
    // 30 rounds of two PCs saving customers "P00" to "P29" at once. Every save must be stored or
    // refused with "code used".
    EXPECT_EQ(saveAtOnce(home, customers, code).join(QLatin1Char('|')).toStdString(), "");
    // the code the race stored most often
    QString party = code(0);
    for (int i = 0; i < kTries; ++i)
        if (c.scalar(QStringLiteral("select count(*) from customer where id = :c"), {{QStringLiteral("c"), code(i)}})
                .toInt() > 1)
            party = code(i);
    // Balances are keyed by `intno` rather than by code, so two customers sharing a code are still
    // told apart.
    QMap<QString, double> before;
    {
        QSqlQuery q = c.exec(QStringLiteral("select intno, balance from customer"));
        while (q.next())
            before.insert(q.value(0).toString(), q.value(1).toDouble());
    }
    // a sale of one carton of twelve at 5, nothing paid, posted
    Session s;
    s.OperatorNo = kAdministratorNo;
    // A new sales document for today. `lookupParty` must find the customer by code, or the test
    // stops.
    const QString no = createNewDocument(c, DocKind::Sales, s, QDate::currentDate()).number;
    ASSERT_TRUE(lookupParty(c, DocKind::Sales, no, party).found);
    // the account the editor's box presets, saved as 退回 saves it
    c.exec(QStringLiteral("update outlist set bankid = '101' where intno = :n"), {{QStringLiteral("n"), no}});
    // `addEmptyLine` returns the key of the new line. The update below fills that line by this
    // key.
    const QString line = addEmptyLine(c, DocKind::Sales, no);
    // One carton holding 12 units at 5, with rebate 100 and tax rate 0. The test expects the
    // customer's balance to end at 12 × 5 = 60.
    c.exec(QStringLiteral("update outdetail set spmc = :n, ss = 1, sl_s = 12, sl = 12, dj_n = 5, rebate = 100, "
                          "taxrate = 0 where intno = :k"),
           {{QStringLiteral("n"), S("杯子")}, {QStringLiteral("k"), line}});
    // The boxes are read, recalculated, and then read again, so posting sees the totals that
    // `recalculate` stored.
    EditorState st;
    st.currentLineKey = line;
    st.boxes = storedBoxes(c, DocKind::Sales, no);
    recalculate(c, DocKind::Sales, no, st);
    st.boxes = storedBoxes(c, DocKind::Sales, no);
    // Every confirmation is answered yes and every notice is dropped, so posting runs without
    // stopping for a prompt.
    OperatorPrompts yes;
    yes.confirm = [](const QString &) { return true; };
    yes.inform = [](const QString &) {};
    const DocActionResult posted = postDocument(c, DocKind::Sales, no, st, s, yes);
    ASSERT_TRUE(posted.done()) << posted.message.toStdString();
    // Lists each customer whose balance differs from before. A customer missing from `before`
    // compares against 0.
    QStringList moved;
    QSqlQuery q = c.exec(QStringLiteral("select intno, id, balance from customer"));
    while (q.next())
        if (q.value(2).toDouble() != before.value(q.value(0).toString()))
            moved << q.value(1).toString() + QStringLiteral(" ") + q.value(2).toString();
    // Exactly one customer may move: the party, with balance 60.
    EXPECT_EQ(moved.join(QLatin1Char('|')).toStdString(), (party + QStringLiteral(" 60")).toStdString());
}
