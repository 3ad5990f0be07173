#include "session.h"

#include "data/connection.h"
#include "data/password.h"

namespace mx {

Session &session() {
    static Session s;
    return s;
}

bool verifyOperatorPassword(Connection &c, const QString &operatorNo, const QString &typed) {
    const QVariant stored = c.scalar(QStringLiteral("select pw from opcrl where bh = :p1"),
                                     {{QStringLiteral("p1"), operatorNo}});
    if (!stored.isValid())
        return false;
    return checkPassword(typed, stored.toString());
}

WindowRegistry &WindowRegistry::instance() {
    static WindowRegistry r;
    return r;
}

void WindowRegistry::prune() const {
    std::erase_if(m_entries, [](const Entry &e) { return e.window.isNull(); });
}

void WindowRegistry::add(QObject *window, const QString &className) {
    prune();
    remove(window);
    m_entries.push_back({window, className});
}

void WindowRegistry::remove(QObject *window) {
    std::erase_if(m_entries, [window](const Entry &e) { return e.window == window || e.window.isNull(); });
}

QObject *WindowRegistry::find(const QString &className) const {
    prune();
    for (const Entry &e : m_entries)
        if (e.className.compare(className, Qt::CaseInsensitive) == 0)
            return e.window;
    return nullptr;
}

bool WindowRegistry::isOpen(const QString &className) const { return find(className) != nullptr; }

QStringList WindowRegistry::openClassNames() const {
    prune();
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.className;
    return out;
}

} // namespace mx
