/*
 * Turns an INSERT, UPDATE or DELETE text into the table it writes and, for an UPDATE, the columns
 * its SET list assigns, caching each text's result per thread. It also holds the one installed
 * guard. RightScope asks that guard for a right only when its connection is not already inside a
 * scope, and every scope marks the connection on entry and unmarks it on exit.
 * requireAdministratorWork opens such a scope and closes it at once, so only its check remains.
 */
#include "writeguard.h"

#include "connection.h"

#include <QHash>
#include <QRegularExpression>

namespace mx {

namespace {
WriteGuard *g_guard = nullptr;
}

std::optional<WriteAttempt> writeAttemptOf(const QString &sql) {
    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The lazy SET list stops before the first whitespace-framed where, and DotMatchesEverything
    // lets the statement span lines.
    static const QRegularExpression update(
        QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+set\\s+(.*?)(\\swhere\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression remove(QStringLiteral("^\\s*delete\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // a column assigned at the start of the list or after a comma outside any parentheses
    static const QRegularExpression assigned(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*="));
    // parsed once per text: postings and saves run the same few statements again and again
    thread_local QHash<QString, std::optional<WriteAttempt>> seen;
    if (const auto it = seen.constFind(sql); it != seen.constEnd())
        return *it;
    std::optional<WriteAttempt> out;
    if (auto m = insert.match(sql); m.hasMatch()) {
        out = WriteAttempt{WriteKind::Add, m.captured(1).toLower(), {}};
    } else if (auto d = remove.match(sql); d.hasMatch()) {
        out = WriteAttempt{WriteKind::Delete, d.captured(1).toLower(), {}};
    } else if (auto u = update.match(sql); u.hasMatch()) {
        WriteAttempt w{WriteKind::Change, u.captured(1).toLower(), {}};
        const QString list = u.captured(2);
        // Commas split the list only at parenthesis depth zero: "a = coalesce(b, 0), c = 1" splits
        // once, giving the columns a and c.
        int depth = 0, from = 0;
        auto take = [&](int to) {
            // A piece that does not open with a name and '=' adds no column.
            const auto a = assigned.match(list.mid(from, to - from));
            if (a.hasMatch())
                w.columns << a.captured(1).toLower();
        };
        for (int i = 0; i < list.size(); ++i) {
            const QChar ch = list.at(i);
            if (ch == QLatin1Char('('))
                ++depth;
            else if (ch == QLatin1Char(')'))
                --depth;
            else if (ch == QLatin1Char(',') && depth == 0) {
                take(i);
                from = i + 1;
            }
        }
        take(int(list.size()));
        out = w;
    }
    if (seen.size() > 4096)
        seen.clear();
    seen.insert(sql, out);
    return out;
}

void installWriteGuard(WriteGuard *guard) { g_guard = guard; }
WriteGuard *writeGuard() { return g_guard; }

// If enter throws, the connection is never marked and the destructor does not run, so the
// connection's scope state stays balanced.
RightScope::RightScope(Connection &c, const QString &right) : m_c(c) {
    if (g_guard && !c.inRightScope())
        g_guard->enter(c, right);
    c.enterRightScope();
}

RightScope::~RightScope() { m_c.leaveRightScope(); }

void requireAdministratorWork(Connection &c) { const RightScope admin(c, kAdministratorWork); }

} // namespace mx
