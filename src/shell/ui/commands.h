#pragma once
#include <QHash>
#include <QString>
#include <functional>

#include "shell/protocols.h"

class QWidget;

namespace mx {

// One table of what each menu item, toolbar button and navigator picture starts, by menu key
// ("M11" ...). Each folder registers its windows here; the main window only runs keys.
class CommandTable {
public:
    // An action is given the window that opens (the main window for the menu) and what that
    // window hands over; the menu hands over nothing.
    using Action = std::function<void(QWidget *opener, const OpenRequest &request)>;
    using PlainAction = std::function<void(QWidget *opener)>;
    static CommandTable &instance();
    void set(const QString &menuKey, Action action) { m_actions.insert(menuKey, std::move(action)); }
    void set(const QString &menuKey, PlainAction action) {
        m_actions.insert(menuKey, [a = std::move(action)](QWidget *opener, const OpenRequest &) { a(opener); });
    }
    bool has(const QString &menuKey) const { return m_actions.contains(menuKey); }
    // Runs the action; returns false when no window is registered for the key yet.
    bool run(const QString &menuKey, QWidget *opener, const OpenRequest &request = {}) const {
        auto it = m_actions.constFind(menuKey);
        if (it == m_actions.cend())
            return false;
        (*it)(opener, request);
        return true;
    }

private:
    QHash<QString, Action> m_actions;
};

inline CommandTable &CommandTable::instance() {
    static CommandTable t;
    return t;
}

} // namespace mx
