/*
 * Covers the shell's session-level rules. These are operator passwords checked against salted
 * pbkdf2 hashes, and the WindowRegistry singleton's case-insensitive record of open windows. They
 * also include the pure protocol functions that decide how windows close, open documents and start
 * pickers, and which facts the Session type may hold. The date-picker rules for stepping and
 * parsing are covered last. The registry is shared by the whole process, so each registry test
 * removes or destroys every object it adds. Session membership is checked at compile time through
 * requires-expressions, so those results follow from the type's declaration alone.
 */
#include "data/errors.h"
#include "data/password.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace mx;

// ---------------------------------------------------------------- passwords

TEST(OperatorPassword, CheckedAgainstTheStoredHash) {
    // TestHome gives a fresh database in which the administrator row is already seeded.
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // the administrator's first password is kept only as a hash
    const QString stored = c.scalar(QStringLiteral("select pw from opcrl where bh = '473'")).toString();
    // (its hex digits may hold "473" by chance, so only the form is checked)
    EXPECT_NE(stored.trimmed(), QStringLiteral("473"));
    // The pbkdf2$ prefix marks the stored hash format.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$"))) << stored.toStdString();

    // Operator 101 gets a hash made by hashPassword, so verification must accept freshly made
    // hashes as well as the seeded one.
    c.exec(QStringLiteral("insert into opcrl (bh, xm, pw) values ('101', :n, :pw)"),
           {{QStringLiteral("n"), QStringLiteral("张三")},
            {QStringLiteral("pw"), hashPassword(QStringLiteral("abc9"))}});

    // Typed text is trimmed before checking, so " 473  " passes, but empty or all-blank input
    // never does. Case matters, so ABC9 fails where abc9 passes. An unknown operator number yields
    // false rather than an exception.
    const struct {
        const char *op;
        const char *typed;
        bool ok;
    } cases[] = {
        {"473", "473", true},   {"473", " 473  ", true}, // trimmed as the re-entries trim it
        {"473", "4731", false}, {"473", "", false},      {"473", "   ", false}, {"101", "abc9", true},
        {"101", "ABC9", false}, {"101", "473", false},   {"999", "473", false}, // no such operator
    };
    for (const auto &k : cases)
        EXPECT_EQ(verifyOperatorPassword(c, QString::fromLatin1(k.op), QString::fromLatin1(k.typed)), k.ok)
            << k.op << " '" << k.typed << "'";
}

TEST(OperatorPassword, SaltedSoEqualPasswordsDiffer) {
    // Two hashes of the same text differ, so each call salts at random. Verification therefore has
    // to take the salt from the stored hash rather than compare newly made hashes.
    EXPECT_NE(hashPassword(QStringLiteral("same")), hashPassword(QStringLiteral("same")));
}

// ---------------------------------------------------------------- window registry and protocols

TEST(WindowRegistry, AnswersOpenWithoutRegardToCaseAndForgetsClosedWindows) {
    // One process-wide registry, so entries left behind here would be seen by later tests.
    WindowRegistry &r = WindowRegistry::instance();
    auto list = std::make_unique<QObject>();
    r.add(list.get(), QStringLiteral("Tfrbjlist"));
    // Lookups ignore case: a window added as Tfrbjlist answers to TFrbjlist and tfrbjlist.
    EXPECT_TRUE(r.isOpen(QStringLiteral("TFrbjlist")));
    EXPECT_TRUE(r.isOpen(QStringLiteral("tfrbjlist")));
    EXPECT_FALSE(r.isOpen(QStringLiteral("Tfrplanlist")));
    r.remove(list.get());
    EXPECT_FALSE(r.isOpen(QStringLiteral("Tfrbjlist")));

    // a window that is destroyed without leaving is forgotten too
    r.add(list.get(), QStringLiteral("Tfrbjlist"));
    // Destroying the object without calling remove still drops its entry, so the registry must
    // notice the object's destruction itself.
    list.reset();
    EXPECT_FALSE(r.isOpen(QStringLiteral("Tfrbjlist")));
    EXPECT_FALSE(r.openClassNames().contains(QStringLiteral("Tfrbjlist")));
}

TEST(WindowRegistry, TrackFollowsShowAndClose) {
    WindowRegistry &r = WindowRegistry::instance();
    auto w = std::make_unique<QObject>();
    // track ties openness to the object's Show and Hide events. A Hide makes isOpen false while
    // the object still exists, a Show restores it, and destruction removes the entry. sendEvent
    // delivers the events directly, so a plain QObject is enough and no widget is needed.
    r.track(w.get(), QStringLiteral("Tfroutwlist"));
    EXPECT_TRUE(r.isOpen(QStringLiteral("tfroutwlist")));
    QEvent hide(QEvent::Hide);
    QCoreApplication::sendEvent(w.get(), &hide);
    EXPECT_FALSE(r.isOpen(QStringLiteral("tfroutwlist")));
    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(w.get(), &show);
    EXPECT_TRUE(r.isOpen(QStringLiteral("tfroutwlist")));
    w.reset();
    EXPECT_FALSE(r.isOpen(QStringLiteral("tfroutwlist")));
}

// Only the caller code decides the close step. Quotation and Sales leave their opener in charge,
// and Menu re-enables the main window.
TEST(Protocols, PickerCloseLeavesItsOpenerOrEnablesTheMainWindow) {
    // by the code the closing window was opened with, whatever other windows hold
    EXPECT_EQ(pickerClosing(CallerCodes::Quotation), CloseStep::OpenerStays);
    EXPECT_EQ(pickerClosing(CallerCodes::Sales), CloseStep::OpenerStays);
    EXPECT_EQ(pickerClosing(CallerCodes::Menu), CloseStep::EnableMainWindow);

    // the stocktaking window holds its mode as its code, yet came from the menu; so does a summary
    for (int code : {CallerCodes::Stocktaking, CallerCodes::SalesReturn, CallerCodes::PurchaseReturn,
                     CallerCodes::SalesSummary, CallerCodes::Menu})
        EXPECT_EQ(menuWindowClosing(code), CloseStep::EnableMainWindow) << code;
}

TEST(Protocols, ListOpensADocument) {
    // the list hands its editor the number, opened, and the kind; money documents alike
    for (const QString &kind : {BillType::Sales, BillType::Quotation, BillType::Receipt, BillType::Payment,
                                BillType::Transfer}) {
        // The request echoes the number, marks the document as existing, and carries the kind
        // through unchanged.
        const OpenRequest r = openListedDocument(kind, QStringLiteral("0903C00001"));
        EXPECT_EQ(r.docNo, QStringLiteral("0903C00001")) << kind.toStdString();
        EXPECT_FALSE(r.newDocument) << kind.toStdString();
        EXPECT_EQ(r.billType, kind);
    }

    // an empty list refuses
    try {
        // An empty number throws a Refusal carrying the text to show. ADD_FAILURE records the case
        // where nothing is thrown.
        openListedDocument(BillType::Quotation, QString());
        ADD_FAILURE() << "an empty list opened a document";
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), QStringLiteral("查无单据不能进入明细表!"));
    }

    for (const QString &kind : {BillType::Quotation, BillType::ExportOrder, BillType::Receipt}) {
        // A new-document request has no number and newDocument set, whatever the kind.
        const OpenRequest n = openNewDocument(kind);
        EXPECT_TRUE(n.newDocument);
        EXPECT_TRUE(n.docNo.isEmpty());
        EXPECT_EQ(n.billType, kind);
    }
}

// The cases follow this order. A read-only editor always stops. Then a missing line or the
// carry-over line refuses, even when the carry-over line has a key. Then an empty or blank key
// stops without a message. Only an editable editor on a keyed ordinary line opens the picker.
TEST(Protocols, EditorPickersStartOnlyFromAUsableLine) {
    EXPECT_EQ(fieldPickerStart(true), PickerStart::Open);
    EXPECT_EQ(fieldPickerStart(false), PickerStart::Stop);
    const struct {
        bool editable, hasLine, carryOver;
        const char *key;
        PickerStart start;
    } cases[] = {
        {true, true, false, "0000000012", PickerStart::Open},
        {false, true, false, "0000000012", PickerStart::Stop}, // read-only editor: nothing at all
        {false, false, false, "", PickerStart::Stop},
        {true, false, false, "", PickerStart::Refuse},         // no line
        {true, true, true, "0000000001", PickerStart::Refuse}, // the carry-over line
        {true, true, false, "", PickerStart::Stop},            // a line without key stops silently
        {true, true, false, "  ", PickerStart::Stop},
    };
    for (const auto &c : cases)
        EXPECT_EQ(linePickerStart(c.editable, c.hasLine, c.carryOver, QString::fromLatin1(c.key)), c.start)
            << c.editable << c.hasLine << c.carryOver << " '" << c.key << "'";
}

// editorOpener prefers the named list window when it is open, falls back to the customer window,
// and returns nullptr when neither is registered. The customer window is found despite being
// registered as TFrcustomer, because lookups ignore case.
TEST(Protocols, EditorReEnablesItsListElseTheCustomerWindow) {
    WindowRegistry &r = WindowRegistry::instance();
    QObject list, customer;
    EXPECT_EQ(editorOpener(QStringLiteral("Tfrbjlist")), nullptr);
    r.add(&customer, QStringLiteral("TFrcustomer"));
    EXPECT_EQ(editorOpener(QStringLiteral("Tfrbjlist")), &customer);
    r.add(&list, QStringLiteral("Tfrbjlist"));
    EXPECT_EQ(editorOpener(QStringLiteral("Tfrbjlist")), &list);
    r.remove(&list);
    r.remove(&customer);
}

TEST(Session, StartsEmpty) {
    // A default Session has every text empty and no administrator. isAdministrator is derived from
    // OperatorNo alone, as setting it to kAdministratorNo shows.
    Session s;
    for (const QString *text :
         {&s.OperatorNo, &s.rmxm, &s.BarcodeFromCode,
          &s.ImeName, &s.DatabasePath, &s.FirstActivate})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_FALSE(s.isAdministrator());
    s.OperatorNo = kAdministratorNo;
    EXPECT_TRUE(s.isAdministrator());
}

// What the session holds, read from the type itself: a probe compiles to false for a name the
// session no longer has.
#define MX_SESSION_PROBE(name) \
    template <class S> \
    constexpr bool holds_##name = requires(const S &s) { s.name; };
// Each probe is a variable template on S, so a member missing from Session makes the
// requires-expression false rather than stopping the build.
MX_SESSION_PROBE(OperatorNo)
MX_SESSION_PROBE(rmxm)
MX_SESSION_PROBE(CurrentBillType)
MX_SESSION_PROBE(CurrentDocNo)
MX_SESSION_PROBE(NewDocMode)
MX_SESSION_PROBE(BarcodeFromCode)
MX_SESSION_PROBE(ImeName)
MX_SESSION_PROBE(DatabasePath)
MX_SESSION_PROBE(FirstActivate)
MX_SESSION_PROBE(LookupAddMode)
MX_SESSION_PROBE(CurrentProviderKey)
MX_SESSION_PROBE(GroupJustAdded)
MX_SESSION_PROBE(PrintPageCount)
MX_SESSION_PROBE(CallerCode)
MX_SESSION_PROBE(NewRecordMode)
MX_SESSION_PROBE(CurrentRowKey)
#undef MX_SESSION_PROBE

TEST(Session, HoldsOnlySessionWideFacts) {
    // the operator, his name, the options read at the login, the database
    const struct {
        const char *name;
        bool held;
    } sessionWide[] = {{"OperatorNo", holds_OperatorNo<Session>},       {"rmxm", holds_rmxm<Session>},
                       {"BarcodeFromCode", holds_BarcodeFromCode<Session>}, {"ImeName", holds_ImeName<Session>},
                       {"DatabasePath", holds_DatabasePath<Session>},     {"FirstActivate", holds_FirstActivate<Session>}};
    // Every session-wide fact must still be a member of Session.
    for (const auto &f : sessionWide)
        EXPECT_TRUE(f.held) << f.name;
    // a window's mode, its current row, its manufacturer, its page count, its opener's code and the
    // document an editor opens (number, kind, new or not) belong to the window that has them
    const struct {
        const char *name;
        bool held;
    } windowOwned[] = {{"CurrentBillType", holds_CurrentBillType<Session>},
                       {"CurrentDocNo", holds_CurrentDocNo<Session>},
                       {"NewDocMode", holds_NewDocMode<Session>},
                       {"LookupAddMode", holds_LookupAddMode<Session>},
                       {"CurrentProviderKey", holds_CurrentProviderKey<Session>},
                       {"GroupJustAdded", holds_GroupJustAdded<Session>},
                       {"PrintPageCount", holds_PrintPageCount<Session>},
                       {"CallerCode", holds_CallerCode<Session>},
                       {"NewRecordMode", holds_NewRecordMode<Session>},
                       {"CurrentRowKey", holds_CurrentRowKey<Session>}};
    // Every window-owned fact must be absent from Session.
    for (const auto &f : windowOwned)
        EXPECT_FALSE(f.held) << f.name;
}

// ---------------------------------------------------------------- date picker rules

TEST(PickerDate, StepsCutTheDayToTheMonthsEnd) {
    // Years and months are added, and the day is cut to the target month's last day. Jan 31 plus
    // one month gives Feb 28, or Feb 29 in a leap year. Feb 29 minus one year gives Feb 28.
    // Negative steps and steps across December move the year, so Dec 15 plus one month lands on
    // Jan 15 of the next year.
    const struct {
        QDate from;
        int years, months;
        QDate to;
    } cases[] = {
        {QDate(2009, 1, 31), 0, 1, QDate(2009, 2, 28)},  {QDate(2008, 1, 31), 0, 1, QDate(2008, 2, 29)},
        {QDate(2009, 3, 31), 0, -1, QDate(2009, 2, 28)}, {QDate(2009, 5, 31), 0, 1, QDate(2009, 6, 30)},
        {QDate(2009, 12, 15), 0, 1, QDate(2010, 1, 15)}, {QDate(2009, 1, 15), 0, -1, QDate(2008, 12, 15)},
        {QDate(2008, 2, 29), 1, 0, QDate(2009, 2, 28)},  {QDate(2009, 2, 28), -1, 0, QDate(2008, 2, 28)},
        {QDate(2008, 2, 29), -1, 0, QDate(2007, 2, 28)}, {QDate(2009, 3, 5), 1, 0, QDate(2010, 3, 5)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stepPickerDate(c.from, c.years, c.months), c.to) << c.from.toString().toStdString();
    // The title joins year, month and day with commas and no zero padding.
    EXPECT_EQ(pickerTitle(QDate(2009, 3, 5)), QStringLiteral("2009,3,5"));
    EXPECT_EQ(pickerTitle(QDate(2010, 12, 25)), QStringLiteral("2010,12,25"));
}

TEST(PickerDate, FieldTextGivesTheStartDate) {
    const QDate today(2011, 6, 7);
    // Empty text, or a blank input mask with either '-' or '.' separators, gives today. A full
    // date parses with or without zero padding. An impossible month or day, or a partly filled
    // mask, throws ConvertError.
    EXPECT_EQ(dateFieldStart(QString(), today), today);
    EXPECT_EQ(dateFieldStart(QStringLiteral("    -  -  "), today), today);
    EXPECT_EQ(dateFieldStart(QStringLiteral("    .  .  "), today), today);
    EXPECT_EQ(dateFieldStart(QStringLiteral("2009-03-05"), today), QDate(2009, 3, 5));
    EXPECT_EQ(dateFieldStart(QStringLiteral("2009-3-5"), today), QDate(2009, 3, 5));
    EXPECT_THROW(dateFieldStart(QStringLiteral("2009-13-45"), today), ConvertError);
    EXPECT_THROW(dateFieldStart(QStringLiteral("2009-  -  "), today), ConvertError);
    // the picker's date goes back in the run's short date format
    EXPECT_EQ(dateToText(QDate(2009, 3, 5)), QStringLiteral("2009-03-05"));
}
