/*
 * Finds which placeholders of an INSERT or UPDATE fill text columns of known width directly, keeps
 * those findings per statement text, and refuses a text longer than its column. widthChecksOf
 * reads the statement with regular expressions and two small scanners that respect parentheses and
 * quotes, then looks each column up in the schema. widthChecksFor puts a shared, locked cache in
 * front of it, and each WidthCheck carries what checkTextFits takes alongside the bound value.
 */
#include "textwidth.h"

#include "errors.h"
#include "schema.h"
#include "schemadef.h"

#include <QHash>
#include <QRegularExpression>

#include <mutex>

namespace mx {

namespace {

// The parts of a list split at its commas outside parentheses and quotes.
QStringList topLevelParts(const QString &list) {
    QStringList out;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    // Example: "a, coalesce(b, 'x,y'), c" gives "a", "coalesce(b, 'x,y')" and "c".
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar ch = list[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            out << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The last part is always added, so an empty list yields one empty part.
    out << list.mid(start).trimmed();
    return out;
}

// The text between the parenthesis at open and its partner.
QString insideParentheses(const QString &sql, qsizetype open) {
    // open must index a '('; the depth reaches zero at its partner.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')') && --depth == 0) {
            return sql.mid(open + 1, i - open - 1);
        }
    }
    // An unbalanced opening gives an empty text.
    return {};
}

QString placeholderName(const QString &value) {
    // Only a bare placeholder counts: ":p1" gives "p1", while "coalesce(:p1, '')" or "'x'" gives
    // nothing.
    static const QRegularExpression re(QStringLiteral("^:([A-Za-z_][A-Za-z0-9_]*)$"));
    const auto m = re.match(value.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

void add(std::vector<WidthCheck> &out, const QString &table, const QString &column, const QString &value) {
    const QString ph = placeholderName(value);
    if (ph.isEmpty())
        return;
    const ColumnDef *c = findColumn(table, column.trimmed());
    // Only text columns with a positive width are checked; unknown columns and other kinds are
    // skipped.
    if (!c || qstrcmp(c->kind, "t") != 0 || c->width <= 0)
        return;
    out.push_back({ph, table, QString::fromLatin1(c->name), c->width});
}

} // namespace

std::vector<WidthCheck> widthChecksOf(const QString &sql) {
    static const QRegularExpression insertRe(
        QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valuesRe(QStringLiteral("^\\s*values\\s*\\("),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression updateRe(
        QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+set\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whereRe(QStringLiteral("\\swhere\\s"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignRe(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*=(.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    std::vector<WidthCheck> out;
    if (const auto m = insertRe.match(sql); m.hasMatch()) {
        const QString table = m.captured(1);
        if (!findTable(table))
            return out;
        // The insert pattern ends on the '(' of the column list.
        const qsizetype open = m.capturedEnd(0) - 1;
        const QString columns = insideParentheses(sql, open);
        // Index just past the column list's ')': for "insert into t (a) values (:p)", open is 14,
        // the columns are "a", and after is 17.
        const qsizetype after = open + columns.size() + 2;
        const auto v = valuesRe.match(sql.mid(after));
        if (!v.hasMatch())
            return out; // insert ... select: the values are the select's
        const QStringList cols = topLevelParts(columns);
        // This is the index of the values list's '(' in the whole statement; only the first tuple
        // of a multi-row insert is read.
        const QStringList values = topLevelParts(insideParentheses(sql, after + v.capturedEnd(0) - 1));
        // Columns and values pair by position; any without a partner are ignored.
        for (qsizetype i = 0; i < cols.size() && i < values.size(); ++i)
            add(out, table, cols[i], values[i]);
        return out;
    }
    if (const auto m = updateRe.match(sql); m.hasMatch()) {
        const QString table = m.captured(1);
        if (!findTable(table))
            return out;
        QString sets = sql.mid(m.capturedEnd(0));
        if (const auto w = whereRe.match(sets); w.hasMatch())
            sets = sets.left(w.capturedStart(0));
        for (const QString &part : topLevelParts(sets)) {
            const auto a = assignRe.match(part);
            // A part such as "a = a + 1" still reaches add, where placeholderName turns it away.
            if (a.hasMatch())
                add(out, table, a.captured(1), a.captured(2));
        }
    }
    return out;
}

std::vector<WidthCheck> widthChecksFor(const QString &sql) {
    static std::mutex lock;
    static QHash<QString, std::vector<WidthCheck>> known;
    // One lock covers both lookup and insert, so every thread shares the cache.
    std::lock_guard<std::mutex> g(lock);
    auto it = known.constFind(sql);
    if (it == known.cend()) {
        // At 4096 texts the whole cache is dropped and refilled as statements come back.
        if (known.size() >= 4096)
            known.clear();
        it = known.insert(sql, widthChecksOf(sql));
    }
    // A copy is returned, so no caller holds a reference into the hash that a later clear would
    // free.
    return *it;
}

void checkTextFits(const QString &table, const QString &column, int width, const QVariant &v) {
    // Only string values are checked; null, other types and a zero width pass.
    if (width <= 0 || v.isNull() || v.typeId() != QMetaType::QString)
        return;
    const QString text = v.toString();
    // Length counts UTF-16 units, so a character outside the basic plane counts 2; the message
    // quotes at most 40 of them followed by an ellipsis.
    if (text.size() > width)
        throw Refusal(QStringLiteral("数据表 %1 的栏目“%2”最多能存 %3 个字符,“%4”有 %5 个字符,没有保存。")
                          .arg(table, column)
                          .arg(width)
                          .arg(text.size() > 40 ? text.left(40) + QStringLiteral("…") : text)
                          .arg(text.size()));
}

} // namespace mx
