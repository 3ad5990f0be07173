/*
 * Builds a fixed book of customers, one manufacturer, bank accounts, samples and documents in the
 * data module's database, using the program's own document creation, posting and reversal
 * functions, so report tests read rows produced the same way the windows produce them. PostedBook
 * holds the data module, its connection, a session run as the administrator and prompts that
 * answer every question without stopping. parties() must run before goods() or money(), because
 * the documents name the customers, the manufacturer, the banks and the samples it inserts;
 * standard() calls it first and then records each document. Each goods() or money() call creates a
 * document, writes its lines by SQL, then recalculates only, posts, or posts and reverses, and
 * throws if the program refuses.
 */
#pragma once
// A small book of documents posted, reversed or left unposted through the program's own posting
// code, in and around March 2026, for the reports to be read against.
#include "accounts/moneydocument.h"
#include "accounts/moneyposting.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/recalc.h"
#include "domestic/reversal.h"
#include "shell/session.h"
#include "support/office.h"

#include <QDate>
#include <stdexcept>
#include <tuple>

namespace mx::test {

// The code the manufacturer editor proposes for the book's one manufacturer, the office's first.
inline constexpr char kPostedMaker[] = "000001";

// One line of a goods document, filled by brace lists in field order: sample key, name, then ss,
// sl_s, sl, price, deduck, pay, with trailing numbers left at zero. For example {"0000000001",
// "茶杯", 2, 10, 20, 5, 0, 30} gives ss 2, sl_s 10, sl 20, price 5, deduck 0 and pay 30.
struct PostedLine {
    QString spintno, spmc;
    double ss = 0, sl_s = 0, sl = 0, price = 0, deduck = 0, pay = 0;
};

// Posted posts the document; Reversed posts and then reverses it; Unposted leaves a goods document
// only recalculated and a money document untouched.
enum class Fate { Posted, Reversed, Unposted };

class PostedBook {
public:
    // m_c refers to the data module's own connection, so everything the book writes is visible to
    // tests that read through the same module.
    explicit PostedBook(Tfrdm &dm) : m_dm(dm), m_c(dm.ADOCon) {
        m_s.OperatorNo = kAdministratorNo;
        // The posting and reversal calls receive these prompts: every confirmation is accepted,
        // the password prompt gets a fixed answer, and information, warnings and errors are
        // dropped so no dialog blocks the run.
        m_prompts.confirm = [](const QString &) { return true; };
        m_prompts.password = [](const QString &) { return QStringLiteral("473"); };
        m_prompts.inform = m_prompts.warn = m_prompts.error = [](const QString &) {};
    }

    Session &session() { return m_s; }

    // Parties with an opening balance that is also their balance before any posting, and three
    // samples of the one manufacturer with stock on hand.
    void parties() {
        // C01 keeps its currency, RMB, and C02 is given dollars; the dollar summary case reads
        // C02's sale through that currency.
        addCustomer(m_dm, QStringLiteral("甲公司"),
                    {{"id", QStringLiteral("C01")},
                     {"hbzl", QStringLiteral("人民币")},
                     {"tel", QStringLiteral("021-1234")}});
        addCustomer(m_dm, QStringLiteral("乙公司"),
                    {{"id", QStringLiteral("C02")}, {"hbzl", QStringLiteral("美元")}});
        const Made maker =
            addManufacturer(m_dm, QStringLiteral("丙厂"), {{"tel", QStringLiteral("0571-88")}});
        // Documents and tests name the manufacturer by kPostedMaker, so a different code from the
        // editor must stop the fixture rather than leave documents with no party.
        if (maker.code != QLatin1String(kPostedMaker))
            throw std::logic_error("the first manufacturer's code");
        // the opening balances as the opening windows store them
        exec("update customer set rest = 100, balance = 100 where id = 'C01'");
        // the memo the statement window keeps
        exec("update customer set remark1 = '月底对帐' where id = 'C01'");
        // This update has no where clause, so every provider row, including the manufacturer just
        // added, gets an opening balance of 50.
        exec("update provider set rest = 50, balance = 50");
        // Bank 101 becomes the cash account with 1000 on hand, the default bank of goods(); 102
        // starts at zero and receives the transfer in standard().
        exec("update bank set name = '现金', hbzl = '人民币', rest = 1000, balance = 1000 where id = '101'");
        exec("insert into bank (intno, id, name, hbzl, rest, balance) values "
             "('0000000002', '102', '工行', '人民币', 0, 0)");
        // Currency rows for the two currency texts the customers and documents use.
        exec("insert into hbzl (intno, name) values ('01', '人民币')");
        exec("insert into hbzl (intno, name) values ('02', '美元')");
        int n = 0;
        // Each tuple is code (gsbh), item number (sphh), name, carton quantity (sl_s), stock,
        // price (dj) and cost (dj_j), in that order.
        for (const auto &[code, item, name, carton, stock, price, cost] :
             {std::tuple{"G1", "H1", "茶杯", "10", 1000, "5", "3"},
              std::tuple{"G2", "H2", "茶壶", "1", 100, "20", "12"},
              std::tuple{"G3", "H3", "托盘", "1", 100, "8", "4"}}) {
            // The sample is made through the sample editor's form, so prices and carton quantities
            // are stored as text.
            SampleForm f;
            f.gsbh = QString::fromUtf8(code);
            f.sphh = QString::fromUtf8(item);
            f.spmc = QString::fromUtf8(name);
            f.sl_s = QString::fromUtf8(carton);
            f.dj = QString::fromUtf8(price);
            f.dj_j = QString::fromUtf8(cost);
            // the lines below name the samples by the keys a new office gives them
            const QString key = addSample(m_dm, maker, f);
            // The n-th sample must get n padded to ten digits, so 茶杯 is "0000000001"; standard()
            // names samples by those literal keys.
            if (key != QString::number(++n).rightJustified(10, QLatin1Char('0')))
                throw std::logic_error("the samples' keys");
            // stock on hand
            m_c.exec(QStringLiteral("update product set ss = 100, sl = :s where intno = :k"),
                     {{"s", stock}, {"k", key}});
        }
    }

    // A goods document with its lines, then posted (and reversed) as asked. Returns its number.
    QString goods(DocKind kind, const QString &party, const QDate &date, const QList<PostedLine> &lines,
                  Fate fate = Fate::Posted, const QString &bank = QStringLiteral("101")) {
        // The document number comes from the program's own numbering for the session's operator
        // and date, and lookupParty fills in the party before any line exists.
        const QString no = createNewDocument(m_c, kind, m_s, date).number;
        lookupParty(m_c, kind, no, party);
        const DocKindInfo &k = docKind(kind);
        // Customer-side kinds take the line price in dj_n and the others in dj_w, so a purchase of
        // 茶杯 at 3 stores dj_w 3 and dj_n 0.
        const bool customer = k.party == PartySide::Customer;
        QString last;
        for (const PostedLine &l : lines) {
            // last ends as the key of the final line inserted and becomes the editor's current
            // line; with an empty list it stays empty.
            last = nextLineKey(m_c, k.lineTable);
            // the sample's code as picking it writes it
            const QString sphh =
                m_c.scalar(QStringLiteral("select sphh from product where intno = :p"), {{"p", l.spintno}})
                    .toString();
            // Lines go straight into the kind's line table with rebate 100 and taxrate 0 on every
            // line, bypassing the line editor.
            m_c.exec(QStringLiteral(
                         "insert into %1 (intno, mainintno, spintno, sphh, spmc, ss, sl_s, sl, dj_n, "
                         "dj_w, rebate, taxrate, deduck, pay) values (:k, :m, :sp, :hh, :mc, :ss, :sls, "
                         ":sl, :dn, :dw, 100, 0, :dd, :py)")
                         .arg(k.lineTable),
                     {{"k", last},
                      {"m", no},
                      {"sp", l.spintno},
                      {"hh", sphh},
                      {"mc", l.spmc},
                      {"ss", l.ss},
                      {"sls", l.sl_s},
                      {"sl", l.sl},
                      {"dn", customer ? l.price : 0.0},
                      {"dw", customer ? 0.0 : l.price},
                      {"dd", l.deduck},
                      {"py", l.pay}});
        }
        // The editor state stands in for the open window's boxes: editable, with party, bank, date
        // and RMB currency, as posting reads them.
        EditorState e;
        e.editable = true;
        e.currentLineKey = last;
        e.boxes.partyCode = party;
        e.boxes.bankId = bank;
        e.boxes.billDate = date;
        e.boxes.currency = QStringLiteral("人民币");
        // An unposted document is recalculated so its totals look like a saved document, but it is
        // never posted.
        if (fate == Fate::Unposted) {
            mx::recalculate(m_c, kind, no, e);
            return no;
        }
        const DocActionResult r = postDocument(m_c, kind, no, e, m_s, m_prompts);
        // A refused posting throws with the program's message, so setup fails loudly instead of
        // quietly leaving a document out of the book.
        if (!r.done())
            throw std::runtime_error(("posting refused: " + r.message).toStdString());
        if (fate == Fate::Reversed) {
            // Reversal runs only after a successful posting and uses the same party and bank the
            // posting used.
            const DocActionResult v = reverseDocument(m_c, kind, no, {party, bank}, m_s, m_prompts);
            if (!v.done())
                throw std::runtime_error(("reversal refused: " + v.message).toStdString());
        }
        return no;
    }

    // A money document of one line (account, amount, deduction, rate), posted as asked.
    QString money(DocKind kind, const QString &party, const QDate &date, const QString &account,
                  double amount, double deduck = 0, double rate = 1, Fate fate = Fate::Posted) {
        // A money document gets a number from the program, and its party is looked up the way the
        // editor's code box fills the name box.
        const QString no = createMoneyDocument(m_c, kind, m_s, date);
        // the editor's name box, as the lookup fills it
        const QString partyName = lookupMoneyParty(m_c, kind, no, party).name;
        const QString table = docKind(kind).lineTable;
        // The descending order puts the highest line key of this document first; that line is the
        // one given the account and amounts.
        const QString key =
            m_c.scalar(
                   QStringLiteral("select intno from %1 where mainintno = :p order by intno desc").arg(table),
                   {{"p", no}})
                .toString();
        // A non-empty return is the program's refusal of the account for this line, raised as an
        // error.
        const QString refusal = setLineAccount(m_c, kind, no, key, account);
        if (!refusal.isEmpty())
            throw std::runtime_error(refusal.toStdString());
        // The rate argument is stored in the rebate column, and the amount and deduction are
        // written straight onto the line.
        m_c.exec(
            QStringLiteral("update %1 set amount = :a, deduck = :d, rebate = :r where intno = :k").arg(table),
            {{"a", amount}, {"d", deduck}, {"r", rate}, {"k", key}});
        // Unposted money documents return before posting, without any recalculation.
        if (fate == Fate::Unposted)
            return no;
        MoneyBoxes b;
        b.partyCode = party;
        b.partyName = partyName;
        b.billDate = date;
        b.currency = QStringLiteral("人民币");
        b.employee = QStringLiteral("王五");
        const MoneyActionResult r = postMoneyDocument(m_c, kind, no, b, true, m_s, m_prompts);
        if (!r.done())
            throw std::runtime_error(("money posting refused: " + r.action.message).toStdString());
        if (fate == Fate::Reversed) {
            const DocActionResult v = reverseMoneyDocument(m_c, kind, no, party, m_s, m_prompts);
            if (!v.done())
                throw std::runtime_error(("money reversal refused: " + v.message).toStdString());
        }
        return no;
    }

    // The book the tests read: see each line's comment.
    void standard() {
        // Everything below depends on the parties, banks and samples inserted first.
        parties();
        const QString c1 = QStringLiteral("C01");
        // before the period: folded into the opening rows
        goods(DocKind::Sales, c1, {2026, 2, 20}, {{"0000000001", "茶杯", 2, 10, 20, 5, 0, 30}});
        // in the period
        goods(DocKind::Sales, c1, {2026, 3, 5},
              {{"0000000001", "茶杯", 1, 10, 10, 5, 0, 0}, {"0000000002", "茶壶", 2, 1, 2, 20, 5, 20}});
        // on the to date: counts
        goods(DocKind::Sales, c1, {2026, 3, 31}, {{"0000000001", "茶杯", 0, 10, 4, 5}});
        // after the period
        goods(DocKind::Sales, c1, {2026, 4, 1}, {{"0000000001", "茶杯", 0, 10, 1, 5, 0, 5}});
        // reversed and unposted: never shown
        goods(DocKind::Sales, c1, {2026, 3, 10}, {{"0000000001", "茶杯", 9, 10, 90, 5, 9, 50}},
              Fate::Reversed);
        // The same lines as the reversed sale, left unposted, so a report that showed either would
        // overcount by 90 units.
        goods(DocKind::Sales, c1, {2026, 3, 10}, {{"0000000001", "茶杯", 9, 10, 90, 5, 9, 50}},
              Fate::Unposted);
        // C02's sale is the only dollar document in March: 3 trays at 8 make 24.
        goods(DocKind::Sales, QStringLiteral("C02"), {2026, 3, 12}, {{"0000000003", "托盘", 3, 1, 3, 8}});
        goods(DocKind::SalesReturn, c1, {2026, 3, 6}, {{"0000000001", "茶杯", 0, 10, 2, 5, 1, 4}});
        // The manufacturer is the party of both purchase documents, named by its code.
        goods(DocKind::Purchase, QString::fromLatin1(kPostedMaker), {2026, 3, 8},
              {{"0000000001", "茶杯", 1, 10, 10, 3, 0, 10}});
        goods(DocKind::PurchaseReturn, QString::fromLatin1(kPostedMaker), {2026, 3, 9},
              {{"0000000001", "茶杯", 0, 10, 2, 3, 0, 6}});
        money(DocKind::Receipt, c1, {2026, 3, 7}, QStringLiteral("101"), 60);
        money(DocKind::Receipt, c1, {2026, 3, 7}, QStringLiteral("101"), 70, 0, 1, Fate::Unposted);
        money(DocKind::Payment, QString::fromLatin1(kPostedMaker), {2026, 3, 9}, QStringLiteral("101"), 15);
        money(DocKind::Payment, QString::fromLatin1(kPostedMaker), {2026, 3, 9}, QStringLiteral("101"), 99, 0,
              1, Fate::Reversed);
        // a transfer from cash into the bank account 102
        money(DocKind::Transfer, QStringLiteral("102"), {2026, 3, 11}, QStringLiteral("101"), 100);
    }

private:
    // Turns a UTF-8 literal, including the Chinese names, into a QString before running it.
    void exec(const char *sql) { m_c.exec(QString::fromUtf8(sql)); }

    // m_dm is the data module whose connection m_c refers to; both must outlive the book.
    Tfrdm &m_dm;
    Connection &m_c;
    // The session whose operator number is set to the administrator in the constructor and passed
    // to every create, post and reverse call.
    Session m_s;
    OperatorPrompts m_prompts;
};

} // namespace mx::test
