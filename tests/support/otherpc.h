#pragma once
// Another PC's editor saving the document a test's editor has open: the document held at the
// version that editor read, its write, and the version moved on, in one transaction, as every
// editor's write runs (data/dochold.h).
#include "admin/period.h"
#include "data/connection.h"
#include "data/dochold.h"
#include "kit/ui/documentwatch.h"
#include "shell/session.h"
#include "support/books.h"
#include "support/docwindows.h"
#include "support/recorders.h"
#include "support/snapshot.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

namespace mx::test {

inline void saveOnOtherPC(Connection &other, const QString &headerTable, const QString &docNo,
                          const std::function<void()> &write) {
    Transaction t(other);
    if (holdDocument(other, headerTable, docNo, documentVersion(other, headerTable, docNo)) != DocumentFate::AsRead)
        throw std::runtime_error("the other PC could not hold the document");
    write();
    moveDocumentOn(other, headerTable, docNo);
    t.commit();
}

// The other PC's operator: the administrator, on documents opened from their lists.
inline Session otherPCSession() {
    Session s;
    s.OperatorNo = kAdministratorNo;
    s.NewDocMode = QStringLiteral("F");
    return s;
}

// The other PC's answers: yes to every question, the administrator's password.
inline OperatorPrompts yesToAll() {
    OperatorPrompts p;
    p.confirm = [](const QString &) { return true; };
    p.inform = [](const QString &) {};
    p.password = [](const QString &) { return QStringLiteral("473"); };
    return p;
}

// What an editor says after the other PC's part (过帐, 冲数, or a save); nothing when it did nothing.
inline QString fateSaidAfter(const QString &otherPC) {
    if (otherPC == QStringLiteral("过帐"))
        return kDocumentPosted;
    if (otherPC == QStringLiteral("冲数"))
        return kDocumentReversed;
    if (otherPC.isEmpty())
        return {};
    return kDocumentChanged;
}

// The fate said exactly once and no other; none said when `said` is empty.
inline void checkFateSaid(const QStringList &messages, const QString &said) {
    for (const QString &m : {kDocumentGone, kDocumentPosted, kDocumentReversed, kDocumentChanged})
        if (m != said)
            QVERIFY2(!messages.contains(m), qPrintable(messages.join(QLatin1Char('|'))));
    if (!said.isEmpty())
        QCOMPARE(messages.count(said), 1);
}

// After an editor's action: no error, the editor closed, the fate said once (none with nobody else
// at work), nothing of the editor's written over what another PC did since `before`, the books
// closing, and the list going on.
template <typename Editor, typename List>
void checkAfterOtherPC(Connection &c, const QStringList &messages, const QString &otherPC,
                       const QMap<QString, QStringList> &before, Books &books, const QPointer<Editor> &editor,
                       List *list) {
    QCOMPARE(g_errors, QStringList());
    QVERIFY(!editor);
    const QString said = fateSaidAfter(otherPC);
    checkFateSaid(messages, said);
    if (!said.isEmpty()) {
        const QStringList changes = describeChanges(before, tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
    }
    // the statements' fills write their work tables: after the rows are compared
    QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
    QVERIFY(list->isEnabled());
    list->quit->trigger();
    closeLater();
}

} // namespace mx::test
