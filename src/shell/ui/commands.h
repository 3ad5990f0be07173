#pragma once
#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace mx {

// One table of what each menu item, toolbar button and navigator picture starts, by menu key
// ("M11" ...). Each folder registers its windows here; the main window only runs keys.
class CommandTable {
public:
    using Action = std::function<void(QWidget *mainWindow)>;
    static CommandTable &instance();
    void set(const QString &menuKey, Action action) { m_actions.insert(menuKey, std::move(action)); }
    bool has(const QString &menuKey) const { return m_actions.contains(menuKey); }
    // Runs the action; returns false when no window is registered for the key yet.
    bool run(const QString &menuKey, QWidget *mainWindow) const {
        auto it = m_actions.constFind(menuKey);
        if (it == m_actions.cend())
            return false;
        (*it)(mainWindow);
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
