/*
 * Holds the run's single session, the password check against opcrl and a registry of open windows
 * by class name. Windows join the registry through track, whose event filter adds them on every
 * Show and removes them on a non-spontaneous Hide. Entries hold QPointers, so destroyed windows
 * are pruned before lookups and additions.
 */
#include "session.h"

#include "data/connection.h"
#include "data/password.h"

#include <QEvent>

namespace mx {

Session &session() {
    static Session s;
    return s;
}

bool verifyOperatorPassword(Connection &c, const QString &operatorNo, const QString &typed) {
    const QVariant stored =
        c.scalar(QStringLiteral("select pw from opcrl where bh = :p1"), {{QStringLiteral("p1"), operatorNo}});
    // An invalid lookup result fails the login without comparing passwords.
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
    // Removing first keeps one entry per window; a window shown again moves to the end with the
    // class name given now.
    remove(window);
    m_entries.push_back({window, className});
}

void WindowRegistry::remove(QObject *window) {
    // Entries of destroyed windows are dropped here as well.
    std::erase_if(m_entries, [window](const Entry &e) { return e.window == window || e.window.isNull(); });
}

// The first match in order of adding wins.
QObject *WindowRegistry::find(const QString &className) const {
    prune();
    for (const Entry &e : m_entries)
        if (e.className.compare(className, Qt::CaseInsensitive) == 0)
            return e.window;
    return nullptr;
}

QObject *WindowRegistry::findFirst(const QStringList &classNames) const {
    for (const QString &c : classNames)
        if (QObject *w = find(c))
            return w;
    return nullptr;
}

namespace {
// Follows one window's show and close. A minimised window gets a spontaneous hide and stays open.
class RegistryTracker : public QObject {
public:
    // Parented to the window, the tracker is deleted with it.
    RegistryTracker(const QString &className, QObject *window) : QObject(window), m_className(className) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show)
            WindowRegistry::instance().add(o, m_className);
        else if (e->type() == QEvent::Hide && !e->spontaneous())
            WindowRegistry::instance().remove(o);
        return false;
    }

private:
    QString m_className;
};
} // namespace

void WindowRegistry::track(QObject *window, const QString &className) {
    if (!window)
        return;
    // Added at once because a window that is already visible gets no further Show event.
    window->installEventFilter(new RegistryTracker(className, window));
    add(window, className);
}

bool WindowRegistry::isOpen(const QString &className) const {
    return find(className) != nullptr;
}

QStringList WindowRegistry::openClassNames() const {
    prune();
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.className;
    return out;
}

} // namespace mx
