// The books over an office of everyday figures: prices with cents and fractions of a cent,
// discounts, taxes, deductions and payments typed with more decimals than the books keep, and
// transfers at rates of four decimals. A generator makes a few thousand documents of every kind
// through the program's own rules, posts them and reverses some; every ledger, statement and
// journal then closes on the stored balances exactly.
#include "accounts/moneydocument.h"
#include "accounts/moneyposting.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/format.h"
#include "domestic/docrows.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"
#include "kit/masterrecord.h"
#include "shell/session.h"
#include "support/books.h"
#include "support/office.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace mx::test {
namespace {

// A small deterministic generator, so that both engines and every machine see one office.
class Dice {
public:
    explicit Dice(quint64 seed) : m_x(seed) {}
    quint64 next() {
        m_x = m_x * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_x >> 33;
    }
    int below(int n) { return int(next() % quint64(n)); }
    template <typename T> const T &pick(const QList<T> &items) { return items.at(below(int(items.size()))); }
    // A figure with the given decimals, up to `top`.
    double figure(double top, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return double(next() % quint64(top * scale)) / scale;
    }

private:
    quint64 m_x;
};

class BooksOfAnOffice : public ::testing::Test {
protected:
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    Session s;
    OperatorPrompts yes;
    QStringList customers, suppliers, accounts, samples;

    void SetUp() override {
        session().OperatorNo = kAdministratorNo;
        s.OperatorNo = kAdministratorNo;
        yes.confirm = [](const QString &) { return true; };
        yes.password = [](const QString &) { return QStringLiteral("473"); };
        for (const char *name : {"甲公司", "乙公司", "丙公司"})
            customers << addCustomer(dm, QString::fromUtf8(name)).code;
        for (const char *name : {"丁厂", "戊厂"}) {
            const Made m = addManufacturer(dm, QString::fromUtf8(name));
            suppliers << m.code;
            SampleForm f;
            f.sphh = QStringLiteral("H%1").arg(samples.size() + 1);
            f.spmc = QStringLiteral("样品%1").arg(samples.size() + 1);
            f.sl_s = QStringLiteral("12");
            samples << addSample(dm, m, f);
        }
        // the cash account a new office has, and two more as the account list's 新增 and 保存 add them
        accounts << QStringLiteral("101");
        if (!dm.AQbank->isActive())
            dm.AQbank->open();
        for (const char *id : {"102", "201"}) {
            writeMasterRow(c, *dm.AQbank, bankKind(), true,
                           {{"id", QLatin1String(id)},
                            {"name", QStringLiteral("帐户%1").arg(QLatin1String(id))},
                            {"hbzl", QStringLiteral("人民币")}});
            accounts << QLatin1String(id);
        }
    }
    void TearDown() override { session().reset(); }

    EditorState editor(DocKind kind, const QString &no, const QString &party, const QString &bank,
                       const QDate &day) {
        EditorState e;
        e.currentLineKey = c.scalar(QStringLiteral("select max(intno) from %1 where mainintno = :p")
                                        .arg(docKind(kind).lineTable),
                                    {{"p", no}})
                               .toString();
        e.boxes.partyCode = party;
        e.boxes.bankId = bank;
        e.boxes.billDate = day;
        e.boxes.currency = QStringLiteral("人民币");
        return e;
    }

    // A goods document of one to three lines as the grid stores what is typed: a price with cents
    // or a fraction of a cent, a discount, a tax, a deduction and a payment with more decimals.
    QString goods(Dice &d, DocKind kind, const QString &party, const QString &bank, const QDate &day) {
        const DocKindInfo &k = docKind(kind);
        const bool customer = k.party == PartySide::Customer;
        QString no;
        // what the editor stores as it is typed, in one commit: the posting is the test
        c.runTransaction([&] {
            no = createNewDocument(c, kind, s, day).number;
            lookupParty(c, kind, no, party);
            const int lines = 1 + d.below(3);
            for (int i = 0; i < lines; ++i) {
                const QString key = addEmptyLine(c, kind, no);
                const bool sample = d.below(4) == 0;
                const double price = d.figure(100, d.below(2) == 0 ? 2 : 5);
                c.exec(
                    QStringLiteral(
                        "update %1 set spintno = :sp, spmc = :mc, ss = 0, sl_s = 0, sl = :sl, dj_n = :dn, "
                        "dj_w = :dw, rebate = :rb, taxrate = :tx, deduck = :dd, pay = :py where intno = :k")
                        .arg(k.lineTable),
                    {{"sp", sample ? d.pick(samples) : QString()},
                     {"mc", QStringLiteral("货品%1").arg(i)},
                     {"sl", double(1 + d.below(20))},
                     {"dn", customer ? price : 0.0},
                     {"dw", customer ? 0.0 : price},
                     {"rb", d.pick(QList<double>{100, 95, 67, 88.5})},
                     {"tx", customer ? d.pick(QList<double>{0, 13, 17}) : 0.0},
                     {"dd", d.below(3) == 0 ? d.figure(10, 5) : 0.0},
                     {"py", d.below(2) == 0 ? d.figure(50, d.below(2) == 0 ? 2 : 6) : 0.0},
                     {"k", key}});
            }
        });
        EXPECT_TRUE(postDocument(c, kind, no, editor(kind, no, party, bank, day), s, yes).done())
            << qPrintable(no);
        return no;
    }

    // A receipt, payment or transfer of one or two lines: amounts with more decimals than four,
    // transfers at a rate of four decimals.
    QString money(Dice &d, DocKind kind, const QString &party, const QDate &day) {
        const QString table = docKind(kind).lineTable;
        QString no;
        c.runTransaction([&] {
            no = createMoneyDocument(c, kind, s, day);
            lookupMoneyParty(c, kind, no, party);
            QString key =
                c.scalar(QStringLiteral("select max(intno) from %1 where mainintno = :p").arg(table),
                         {{"p", no}})
                    .toString();
            const int lines = 1 + d.below(2);
            for (int i = 0; i < lines; ++i) {
                if (i > 0)
                    key = addMoneyLine(c, kind, no);
                EXPECT_EQ(setLineAccount(c, kind, no, key, d.pick(accounts)), QString());
                c.exec(QStringLiteral("update %1 set amount = :a, deduck = :d, rebate = :r where intno = :k")
                           .arg(table),
                       {{"a", d.figure(500, d.below(2) == 0 ? 2 : 5)},
                        {"d", d.below(4) == 0 ? d.figure(5, 5) : 0.0},
                        {"r", d.pick(QList<double>{7.1234, 0.1407, 1, 6.8899})},
                        {"k", key}});
            }
        });
        MoneyBoxes b;
        b.partyCode = party;
        b.billDate = day;
        b.currency = QStringLiteral("人民币");
        EXPECT_TRUE(postMoneyDocument(c, kind, no, b, true, s, yes).done()) << qPrintable(no);
        return no;
    }
};

} // namespace

// Thousands of postings and reversals of every kind; the books close exactly at every checkpoint.
TEST_F(BooksOfAnOffice, EverydayFiguresCloseExactly) {
    initialiseSystem(c, QDate(2026, 1, 1));
    Books books(c);
    Dice d(20260301);
    struct Posted {
        DocKind kind;
        QString no, party, bank;
    };
    QList<Posted> posted;
    const QList<DocKind> kinds = {DocKind::Sales,    DocKind::Sales,          DocKind::SalesReturn,
                                  DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Receipt,
                                  DocKind::Payment,  DocKind::Transfer};
    const int documents = 1500;
    int reversals = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= documents; ++i) {
        const DocKind kind = d.pick(kinds);
        const QDate day = QDate(2026, 2, 1).addDays(d.below(59));
        const QString party = docKind(kind).party == PartySide::Customer   ? d.pick(customers)
                              : docKind(kind).party == PartySide::Supplier ? d.pick(suppliers)
                                                                           : d.pick(accounts);
        if (isMoneyKind(kind)) {
            posted << Posted{kind, money(d, kind, party, day), party, {}};
        } else {
            const QString bank = d.pick(accounts);
            posted << Posted{kind, goods(d, kind, party, bank, day), party, bank};
        }
        // now and then one posted earlier is taken back
        if (d.below(5) == 0) {
            const Posted p = posted.takeAt(d.below(int(posted.size())));
            const DocActionResult r = isMoneyKind(p.kind)
                                          ? reverseMoneyDocument(c, p.kind, p.no, p.party, s, yes)
                                          : reverseDocument(c, p.kind, p.no, {p.party, p.bank}, s, yes);
            EXPECT_TRUE(r.done()) << qPrintable(p.no) << " " << qPrintable(r.message);
            ++reversals;
        }
        if (i % 500 == 0) {
            const QString faults = books.report();
            ASSERT_TRUE(faults.isEmpty()) << "after " << i << " documents:\n" << faults.toStdString();
        }
    }
    EXPECT_GT(reversals, documents / 8);
    std::printf("%d documents, %d reversals in %lld ms\n", documents, reversals, qint64(timer.elapsed()));
}

// The check itself: a ledger off by a ten-thousandth is a fault, and so are two rows of one code.
TEST_F(BooksOfAnOffice, TheCheckFindsATenThousandthAndASharedCode) {
    Dice d(7);
    goods(d, DocKind::Sales, customers[0], QStringLiteral("101"), QDate(2026, 2, 2));
    Books books(c);
    EXPECT_EQ(books.report().toStdString(), "");
    c.exec(QStringLiteral("update customer set balance = balance + 0.0001 where id = :p"),
           {{"p", customers[0]}});
    EXPECT_NE(books.report().indexOf(QStringLiteral("(%1) ledger closes").arg(customers[0])), -1)
        << books.report().toStdString();
    c.exec(QStringLiteral("update customer set balance = balance - 0.0001 where id = :p"),
           {{"p", customers[0]}});
    c.exec(QStringLiteral("update customer set id = :a where id = :b"),
           {{"a", customers[0]}, {"b", customers[1]}});
    EXPECT_NE(books.report().indexOf(QStringLiteral("customer code %1 is held by 2 rows").arg(customers[0])),
              -1)
        << books.report().toStdString();
}

} // namespace mx::test
