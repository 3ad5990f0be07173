// Two PCs posting at the same moment documents for one customer that hold one sample the customer
// has not kept yet (quotations, orders, a sale): the customer's kept samples (客户留底样品) hold the
// sample once, whatever the timing. On SQLite the postings take turns anyway; the server runs them
// side by side.
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/recalc.h"
#include "export/exportdocs.h"
#include "export/ui/exportrows.h"
#include "shell/session.h"
#include "support/office.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <barrier>
#include <functional>
#include <thread>

using namespace mx;

namespace {

// Turns UTF-8 literals into QString, since many literals here hold Chinese text such as the
// currency and item names.
QString S(const char *s) { return QString::fromUtf8(s); }

// Fresh samples per case; each try races one pair of postings, so every case gets 15 chances for
// both postings to add the same kept sample.
constexpr int kTries = 15;

// Prompts that confirm everything, drop every notice and answer every password request with one
// fixed string, so postings run on worker threads without an operator.
OperatorPrompts yes() {
    OperatorPrompts p;
    p.confirm = [](const QString &) { return true; };
    p.inform = [](const QString &) {};
    p.password = [](const QString &) { return QStringLiteral("473"); };
    return p;
}

// A session whose only set field is the administrator's operator number; both kinds of posting run
// under it.
Session administrator() {
    Session s;
    s.OperatorNo = kAdministratorNo;
    return s;
}

// The header's boxes as an editor shows them from the stored row.
ExportBoxes storedExportBoxes(Connection &c, ExportKind kind, const QString &no) {
    // Reads the header row of the kind's header table by number; if no row matches, the default
    // boxes come back unchanged.
    QSqlQuery q = c.exec(S("select * from %1 where intno = :n").arg(exportKind(kind).headerTable), {{"n", no}});
    ExportBoxes b;
    if (!q.next())
        return b;
    b.customerId = q.value(S("customerid")).toString();
    b.customerName = q.value(S("customername")).toString();
    b.billDate = q.value(S("billdate")).toDate();
    b.hbzl = q.value(S("hbzl")).toString();
    b.hbhl = q.value(S("hbhl")).toDouble();
    // Only orders read outdate; for other kinds the box keeps its default.
    if (kind == ExportKind::Order)
        b.outDate = q.value(S("outdate")).toDate();
    return b;
}

// One PC's document for the customer holding the sample, made as its editor makes one; the
// posting's own work, to run on that PC's connection. Empty when posted, else why not.
using Posting = std::function<QString(Connection &c)>;

// Builds the whole document on the setup connection c and returns only the posting, so the two PCs
// race just the posting. Throws Refusal when the customer code is not found.
Posting exportDocument(Connection &c, ExportKind kind, const QString &customer, const QString &code) {
    const QString no = createExportDocument(c, kind, QDate::currentDate());
    if (!lookupExportCustomer(c, kind, no, customer).found)
        throw Refusal(S("no customer"));
    const QString line = addExportLine(c, kind, no);
    const QVariantMap f = sampleLineFields(c, kind, code);
    QStringList sets;
    QVariantMap p{{S("k"), line}};
    // Parameter names come from p.size(), which starts at 1 because "k" is already in p: fields
    // {a, b} give "a = :v1" and then, after v1 is inserted, "b = :v2". Each insert grows p, so
    // every name is unique.
    for (auto it = f.cbegin(); it != f.cend(); ++it) {
        sets << S("%1 = :v%2").arg(it.key()).arg(p.size());
        p.insert(S("v%1").arg(p.size()), c.toDb(it.value()));
    }
    c.exec(S("update %1 set %2 where intno = :k").arg(exportKind(kind).lineTable, sets.join(S(", "))), p);
    // Reads the stored boxes, then sets the currency, the rate and, for orders, a date 30 days
    // ahead, as if typed, before saving and recalculating.
    ExportBoxes b = storedExportBoxes(c, kind, no);
    b.hbzl = S("美元");
    b.hbhl = 6.5;
    if (kind == ExportKind::Order)
        b.outDate = QDate::currentDate().addDays(30);
    saveExportHeader(c, kind, no, b, {S("hbzl"), S("hbhl"), S("outdate")}); // the boxes typed
    recalcExportDoc(c, kind, no, b, true);
    // Captures only the kind and number. The boxes are read again on the posting PC's own
    // connection, so nothing from c is used across threads.
    return [kind, no](Connection &pc) {
        const ExportActionResult r =
            postExportDoc(pc, kind, no, storedExportBoxes(pc, kind, no), true, administrator(), yes());
        return r.done() ? QString() : r.message;
    };
}

// The sale counterpart of exportDocument. It takes the sample's key rather than its code, writes
// the bank and the line fields directly, then recalculates with the new line as the current one.
Posting sale(Connection &c, const QString &customer, const QString &sample) {
    Session s = administrator();
    const QString no = createNewDocument(c, DocKind::Sales, s, QDate::currentDate()).number;
    if (!lookupParty(c, DocKind::Sales, no, customer).found)
        throw Refusal(S("no customer"));
    c.exec(S("update outlist set bankid = '101' where intno = :n"), {{"n", no}});
    const QString line = addEmptyLine(c, DocKind::Sales, no);
    c.exec(S("update outdetail set spintno = :s, spmc = '杯子', ss = 1, sl_s = 12, sl = 12, dj_n = 5, rebate = 100, "
             "taxrate = 0 where intno = :k"),
           {{"s", sample}, {"k", line}});
    EditorState st;
    st.currentLineKey = line;
    st.boxes = storedBoxes(c, DocKind::Sales, no);
    recalculate(c, DocKind::Sales, no, st);
    // Rebuilds the editor state from the stored header on the posting connection; the line key is
    // carried from setup.
    return [no, line](Connection &pc) {
        EditorState e;
        e.currentLineKey = line;
        e.boxes = storedBoxes(pc, DocKind::Sales, no);
        const DocActionResult r = postDocument(pc, DocKind::Sales, no, e, administrator(), yes());
        return r.done() ? QString() : r.message;
    };
}

enum class Doc { Quotation, Order, Sale };

// Which document each of the two PCs posts in one case: first for PC 0, second for PC 1.
struct Case {
    const char *name;
    Doc first, second;
};

} // namespace

TEST(KeptSamples, TwoPostingsAtOnceForOneCustomerKeepANewSampleOnce) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(S("insert into hbzl (intno, name) values ('01', '美元')"));
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"hbzl", S("美元")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    const Case cases[] = {{"two quotations", Doc::Quotation, Doc::Quotation},
                          {"two orders", Doc::Order, Doc::Order},
                          {"a quotation and an order", Doc::Quotation, Doc::Order},
                          {"a sale and an order", Doc::Sale, Doc::Order}};
    // Runs across all cases, so every sample's codes and name stay unique across the whole test.
    int made = 0;
    for (const Case &k : cases) {
        std::vector<std::array<Posting, 2>> postings;
        QStringList samples;
        // each try a sample the customer has not kept yet
        for (int i = 0; i < kTries; ++i) {
            SampleForm f;
            f.gsbh = S("G%1").arg(++made);
            f.sphh = S("H%1").arg(made);
            f.spmc = S("茶杯%1").arg(made);
            f.sl_s = S("12");
            f.dj = S("5");
            f.dj_j = S("3");
            const QString key = test::addSample(dm, maker, f);
            c.exec(S("update product set sl = 1000, ss = 100 where intno = :k"), {{"k", key}});
            samples << key;
            // Both documents of a try hold the same new sample for the same customer, which is the
            // collision under test.
            std::array<Posting, 2> pair;
            for (int pc = 0; pc < 2; ++pc) {
                const Doc d = pc == 0 ? k.first : k.second;
                pair[pc] = d == Doc::Sale ? sale(c, customer.code, key)
                                          : exportDocument(c, d == Doc::Order ? ExportKind::Order : ExportKind::Quotation,
                                                           customer.code, f.gsbh);
            }
            postings.push_back(pair);
        }
        // the two PCs, released together for each try
        std::barrier together(2);
        QStringList failures[2];
        std::vector<std::thread> pcs;
        for (int pc = 0; pc < 2; ++pc)
            pcs.emplace_back([&, pc] {
                // Each thread opens its own connection. If opening fails, the thread still arrives
                // at the barrier on every try and only skips posting, so the other thread never
                // waits forever.
                Connection own(QStringLiteral("pc%1").arg(pc));
                try {
                    own.open(home.settings());
                } catch (const Exception &e) {
                    failures[pc] << e.message();
                }
                for (int i = 0; i < kTries; ++i) {
                    together.arrive_and_wait();
                    if (!failures[pc].isEmpty())
                        continue;
                    try {
                        // A posting returns an empty string when it is done and the refusal text
                        // when it is not; any non-empty result counts as a failure.
                        const QString refused = postings[i][pc](own);
                        if (!refused.isEmpty())
                            failures[pc] << refused;
                    } catch (const DatabaseError &e) {
                        // Database errors add their detail after the message.
                        failures[pc] << e.message() + S(" / ") + e.detail();
                    } catch (const Exception &e) {
                        failures[pc] << e.message();
                    }
                }
            });
        for (std::thread &t : pcs)
            t.join();
        // Every refusal and error from both PCs is joined with '|', so the expected result is an
        // empty string.
        EXPECT_EQ((failures[0] + failures[1]).join(QLatin1Char('|')).toStdString(), "") << k.name;
        int twice = 0;
        // Each sample must be kept at least once for the customer, by either posting. Any count
        // above one means both postings added it, and twice counts those samples.
        for (const QString &sample : samples) {
            const int kept = c.scalar(S("select count(*) from cproduct where cuintno = :c and spintno = :s"),
                                      {{"c", customer.key}, {"s", sample}})
                                 .toInt();
            EXPECT_GE(kept, 1) << k.name;
            twice += kept > 1 ? 1 : 0;
        }
        EXPECT_EQ(twice, 0) << k.name << ": kept twice in " << twice << " of " << kTries;
    }
}
