#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

namespace mx {

class Connection;

// Document kinds, stored in billtype and keyed in reportlst.
namespace BillType {
inline const QString Sales = QStringLiteral("01");
inline const QString Purchase = QStringLiteral("02");
inline const QString DomesticOrder = QStringLiteral("03");
inline const QString SalesReturn = QStringLiteral("05");
inline const QString PurchaseReturn = QStringLiteral("06");
inline const QString ExportOrder = QStringLiteral("10");
inline const QString Receipt = QStringLiteral("13");
inline const QString Payment = QStringLiteral("14");
inline const QString Transfer = QStringLiteral("28");
inline const QString ExportDocs = QStringLiteral("51");
inline const QString Quotation = QStringLiteral("53");
} // namespace BillType

inline const QString kAdministratorNo = QStringLiteral("473");

// The state that passes between windows. Flags are "T"/"F" as the windows exchange them; every
// text starts empty and every number 0, as at the creation of the main window.
// No clear password is kept: re-entries are checked against the stored hash.
struct Session {
    QString OperatorNo;
    QString rmxm;
    QString BarcodeFromCode;
    QString ImeName;
    QString DatabasePath;
    QString FirstActivate;

    bool isAdministrator() const { return OperatorNo == kAdministratorNo; }
    void reset() { *this = Session(); }
};

// The one session of the run.
Session &session();

// Checks a typed password (trimmed) against the stored one of the logged-in operator.
bool verifyOperatorPassword(Connection &c, const QString &operatorNo, const QString &typed);

// Open windows by class name: a window registers when it opens and leaves when it closes.
// "Is the quotation list open" compares class names without regard to case.
class WindowRegistry {
public:
    static WindowRegistry &instance();
    void add(QObject *window, const QString &className);
    void remove(QObject *window);
    bool isOpen(const QString &className) const;
    QObject *find(const QString &className) const;
    // The first open window of the given classes, in the order given ("the list, else the customer window").
    QObject *findFirst(const QStringList &classNames) const;
    QStringList openClassNames() const;
    // Registers the window now and keeps it registered while it is shown: it leaves on close (hide) and
    // on destruction, and comes back when shown again.
    void track(QObject *window, const QString &className);

private:
    struct Entry {
        QPointer<QObject> window;
        QString className;
    };
    void prune() const;
    mutable std::vector<Entry> m_entries;
};

} // namespace mx
