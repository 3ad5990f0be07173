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

#include <QWidget>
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

// Another PC's editor at work on the document a test's editor has open, held as every editor's
// work is held (kit/ui/documentwatch.h): what it writes moves the version only where a row of the
// document changed. Empty when done, else why not.
inline QString workOnOtherPC(Connection &other, const QString &headerTable, const QString &docNo,
                             const std::function<void()> &work) {
    QWidget window;
    DocumentWatch::Editor e;
    e.window = &window;
    e.editorClass = QStringLiteral("OtherPC");
    e.docNo = [docNo] { return docNo; };
    e.stored = [] { return true; };
    e.closing = [] { return false; };
    e.commitCell = [] {};
    e.cancelEdits = [] {};
    e.close = [] {};
    e.connection = &other;
    e.headerTable = headerTable;
    DocumentWatch watch(e);
    watch.readNow();
    try {
        const HoldScope held(other, &watch);
        other.runTransaction(work);
    } catch (const std::exception &x) {
        return QStringLiteral("the other PC's work failed: ") + QString::fromUtf8(x.what());
    }
    return watch.gone ? QStringLiteral("the other PC's hold was refused") : QString();
}

// What the other PC does after voiding the document a test's editor holds: a new document of the
// kind takes the number given back, and its editor saves (`type`, each save moving its version on)
// until its version is no lower than the one the test's editor read. Empty when done, else why not.
inline const QString kNumberTakenAgain = QStringLiteral("作废再开");
inline QString typeUpToVersion(Connection &other, const QString &headerTable, const QString &docNo, qint64 readAt,
                               const std::function<void()> &type) {
    for (int i = 0; documentVersion(other, headerTable, docNo) < readAt; ++i) {
        if (i > 1000)
            return QStringLiteral("the other PC's saves did not move the version on");
        saveOnOtherPC(other, headerTable, docNo, type);
    }
    return {};
}

// Another PC's editor open on the document a test's editor opens too: it read the document's
// version as it opened, and each of its writes holds the document as read, as every editor's do
// (kit/ui/documentwatch.h). write() runs one unit of its typing; empty when it went through, else
// why not.
class OtherPCEditor {
public:
    OtherPCEditor(Connection &other, const QString &headerTable, const QString &docNo)
        : m_other(other), m_docNo(docNo), m_watch(editorOf(other, headerTable)) {
        m_watch.readNow();
    }
    QString write(const std::function<void()> &work) {
        if (m_watch.gone)
            return QStringLiteral("the other PC's editor was closed before");
        try {
            const HoldScope held(m_other, &m_watch);
            m_other.runTransaction(work);
        } catch (const std::exception &x) {
            if (!m_watch.gone)
                return QStringLiteral("the other PC's typing failed: ") + QString::fromUtf8(x.what());
        }
        return m_watch.gone ? QStringLiteral("the other PC's typing was refused") : QString();
    }

private:
    DocumentWatch::Editor editorOf(Connection &other, const QString &headerTable) {
        DocumentWatch::Editor e;
        e.window = &m_window;
        e.editorClass = QStringLiteral("OtherPC");
        e.docNo = [this] { return m_docNo; };
        e.stored = [] { return true; };
        e.closing = [] { return false; };
        e.commitCell = [] {};
        e.cancelEdits = [] {};
        e.close = [] {};
        e.connection = &other;
        e.headerTable = headerTable;
        return e;
    }
    Connection &m_other;
    QString m_docNo;
    QWidget m_window;
    DocumentWatch m_watch;
};

// What the other PC did without changing a row of the document: its editor opened it (the
// opening's recalculation), 刷新, the header saved as it stands (打印, 退回), 转抄 from it.
inline const QStringList kOnlyLooked = {QStringLiteral("打开"), QStringLiteral("刷新"),
                                        QStringLiteral("打印"), QStringLiteral("转抄")};

// The other PC's operator: the administrator, on documents opened from their lists.
inline Session otherPCSession() {
    Session s;
    s.OperatorNo = kAdministratorNo;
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

// What an editor says after the other PC's part (过帐, 冲数, 作废 or a save); nothing when it did
// nothing or only looked.
inline QString fateSaidAfter(const QString &otherPC) {
    if (otherPC.isEmpty() || kOnlyLooked.contains(otherPC))
        return {};
    if (otherPC == QStringLiteral("作废"))
        return kDocumentGone;
    if (otherPC == QStringLiteral("过帐"))
        return kDocumentPosted;
    if (otherPC == QStringLiteral("冲数"))
        return kDocumentReversed;
    // the document under the number is another one: it is no longer the one the editor read
    if (otherPC == kNumberTakenAgain)
        return kDocumentChanged;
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
