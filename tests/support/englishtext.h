#pragma once
// Whether a text an operator reads in a message box or the error window carries English from Qt,
// SQLite, PostgreSQL or the C++ library instead of the program's own Chinese. The program's own
// Latin (currency codes, file names, numbers, sample codes, key names) is not English prose and is
// let through: a text is flagged by an engine's word, or by English words strung together.
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace mx::test {

// The words of the engines' and the library's messages ("UNIQUE constraint failed", "Driver not
// loaded", "relation ... does not exist", "'' is not a valid date"), matched whatever their case.
inline const QSet<QString> &engineWords() {
    static const QSet<QString> w = {
        QStringLiteral("error"), QStringLiteral("errors"), QStringLiteral("syntax"), QStringLiteral("constraint"),
        QStringLiteral("violates"), QStringLiteral("violation"), QStringLiteral("failed"), QStringLiteral("failure"),
        QStringLiteral("unable"), QStringLiteral("invalid"), QStringLiteral("valid"), QStringLiteral("driver"),
        QStringLiteral("transaction"), QStringLiteral("relation"), QStringLiteral("exist"), QStringLiteral("exists"),
        QStringLiteral("denied"), QStringLiteral("mismatch"), QStringLiteral("overflow"), QStringLiteral("exception"),
        QStringLiteral("deadlock"), QStringLiteral("unknown"), QStringLiteral("parameter"), QStringLiteral("timeout"),
        QStringLiteral("aborted"), QStringLiteral("duplicate"), QStringLiteral("permission"), QStringLiteral("unexpectedly"),
        QStringLiteral("qsqlite"), QStringLiteral("qpsql"), QStringLiteral("libpq"), QStringLiteral("fatal"),
        QStringLiteral("bad_alloc"), QStringLiteral("out_of_range"), QStringLiteral("basic_string"), QStringLiteral("stoi"),
        QStringLiteral("stod"), QStringLiteral("datatype"), QStringLiteral("readonly"), QStringLiteral("malformed"),
        QStringLiteral("corrupt"),
    };
    return w;
}

// English words that join others into a sentence; counted only in lower case, as the engines
// write them inside a message, so that a name in capitals ("CONFIRMED BY") is not prose.
inline const QSet<QString> &joiningWords() {
    static const QSet<QString> w = {
        QStringLiteral("is"),   QStringLiteral("not"),  QStringLiteral("a"),    QStringLiteral("an"),
        QStringLiteral("the"),  QStringLiteral("of"),   QStringLiteral("to"),   QStringLiteral("for"),
        QStringLiteral("in"),   QStringLiteral("at"),   QStringLiteral("on"),   QStringLiteral("or"),
        QStringLiteral("and"),  QStringLiteral("be"),   QStringLiteral("by"),   QStringLiteral("no"),
        QStringLiteral("such"), QStringLiteral("near"), QStringLiteral("with"), QStringLiteral("from"),
        QStringLiteral("this"), QStringLiteral("that"), QStringLiteral("was"),  QStringLiteral("has"),
        QStringLiteral("does"), QStringLiteral("did"),  QStringLiteral("will"), QStringLiteral("into"),
        QStringLiteral("than"), QStringLiteral("until"), QStringLiteral("while"), QStringLiteral("too"),
    };
    return w;
}

// The ASCII words of a text once the program's own Latin is taken out: file names and paths,
// addresses, numbers and codes with digits.
inline QStringList latinWords(QString t) {
    static const QRegularExpression paths(QStringLiteral("\\S*[/\\\\]\\S*"));
    static const QRegularExpression files(
        QStringLiteral("[\\w\\-]+\\.(rmf|xls|xlsx|csv|bmp|jpg|jpeg|png|gif|db|bak|txt|pdf|exe|ini|zip|sql|dat|mdb)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mails(QStringLiteral("\\S+@\\S+"));
    static const QRegularExpression urls(QStringLiteral("\\b(https?|ftp|mailto|file):\\S*"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_']*"));
    t.remove(urls);
    t.remove(mails);
    t.remove(paths);
    t.remove(files);
    QStringList out;
    for (auto it = word.globalMatch(t); it.hasNext();) {
        QString w = it.next().captured(0);
        while (w.endsWith(QLatin1Char('\'')))
            w.chop(1);
        // a code with digits in it (M21, A-001, 2024ABC) is the program's or the operator's own
        if (w.isEmpty() || w.contains(QRegularExpression(QStringLiteral("[0-9]"))))
            continue;
        out << w;
    }
    return out;
}

// The English in t that an engine or a library put there, as a short list of the words that gave
// it away; empty when t is the program's own text.
inline QString engineEnglish(const QString &t) {
    const QStringList words = latinWords(t);
    QStringList found;
    for (const QString &w : words)
        if (engineWords().contains(w.toLower()) || w.startsWith(QLatin1String("SQLITE_")) ||
            w.startsWith(QLatin1String("QSql")) || w.startsWith(QLatin1String("QSQL")))
            found << w;
    // prose: a joining word in lower case beside another English word in lower case
    int lower = 0, joining = 0;
    QStringList prose;
    for (const QString &w : words) {
        if (w != w.toLower())
            continue;
        ++lower;
        prose << w;
        if (joiningWords().contains(w))
            ++joining;
    }
    if (joining > 0 && lower >= 2)
        for (const QString &w : prose)
            if (!found.contains(w))
                found << w;
    found.removeDuplicates();
    return found.mid(0, 6).join(QLatin1Char(' '));
}

} // namespace mx::test
