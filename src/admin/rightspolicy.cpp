/*
 * Holds the program's write policy and the guard that enforces it. rightsPolicy maps each table to
 * the needs for adding, changing, removing and posting its rows. A need is a rights key with a
 * flag ("customer.w"), a menu key ("M24"), an own-row need, or the administrator's, and holdsNeed
 * decides one need for an operator. amountsPolicy and viewPolicy list the columns a form hides
 * when the operator lacks a key's amounts or view flag. PolicyGuard, installed by
 * installRightsPolicy, checks each write of the data layer against rightsPolicy, remembering
 * within one transaction what was added or deleted and which needs were held.
 */
#include "rightspolicy.h"

#include "rights.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/writeguard.h"
#include "shell/session.h"

#include <QHash>
#include <QMutex>

namespace mx {

namespace {
// the need of an operator's own row: held by that operator alone
const QString kOwnRow = QStringLiteral("self:");

// Splits a space-separated list; an empty text gives no needs, which the guard treats as needing
// nothing.
QStringList needs(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Builds one policy line; header names the table whose change needs a line table follows. The
// order of the braced result must match TablePolicy's members.
TablePolicy line(const char *tables, const char *add, const char *change, const char *remove, const char *post,
                 const char *why, const char *header = "") {
    return {needs(tables), QString::fromUtf8(header), needs(add), needs(change), needs(remove), needs(post),
            QString::fromUtf8(why)};
}
} // namespace

// Built once on first call; tablePolicy keeps pointers into this list, so the list must not be
// rebuilt or changed.
const QList<TablePolicy> &rightsPolicy() {
    static const QList<TablePolicy> table = {
        // customers and what hangs on them: the customer window's rights
        line("customer customertv relationjs relationda", "customer.a M24", "customer.w M24", "customer.d M24", "",
             "the customer window, its editor, group tree, contact log and attachments follow the customer rights, "
             "and 客户资料 (M24) however the list is opened"),
        line("cproduct", "customer.a", "customer.w", "customer.d", "",
             "the customer samples are the customer window's samples page and 客户历史报价: one rule for the same "
             "rows, the customer rights"),
        // manufacturers and samples
        line("provider", "provider.a M22", "provider.w M22", "provider.d M22", "",
             "the manufacturer window and editor, and 厂家资料 (M22) however the list is opened"),
        line("product producttv", "product.a", "product.w", "product.d", "",
             "the catalogue, its group tree and the sample editors (the catalogue's window follows 样品资料 (M23), "
             "the manufacturer's samples 厂家资料 (M22))"),
        line("mark", "M17", "M17", "M17", "", "唛头设置 (M17): no table right, however the mark list is opened"),
        // lists without a table right of their own: the menu item of the list; the accounts also take
        // the customer rights, which their window reads
        line("bank", "customer.a M21", "customer.w M21", "customer.d M21", "",
             "the cash/bank account window reads the customer rights; as a picker it follows 现金银行 (M21)"),
        line("employee", "M25", "M25", "M25", "", "员工资料 (M25): no table right"),
        line("freight", "M26", "M26", "M26", "", "货运站资料 (M26): no table right"),
        // export documents: the list adds, the editor changes, deletes and posts
        line("bjlist", "bjlist.a", "bjdetail.w", "bjdetail.d", "bjdetail.h", "the quotation list and editor"),
        line("bjdetail", "", "bjdetail.w", "", "", "the quotation's lines", "bjlist"),
        line("planlist", "planlist.a", "plandetail.w", "plandetail.d", "plandetail.h",
             "the export order list and editor"),
        line("plandetail", "", "plandetail.w", "", "", "the export order's lines", "planlist"),
        line("outwlist", "outwlist.a", "outwdetail.w", "outwdetail.d", "outwdetail.h",
             "the shipping document list and editor"),
        line("outwdetail", "", "outwdetail.w", "", "", "the shipping document's lines", "outwlist"),
        // domestic and money documents: the eight lists add (billlist), the eight editors change and
        // post (billdetail); nothing deletes a document but its own editor, under the modify right
        line("inlist inbacklist dhlist outlist outbacklist getlist putlist tranlist", "billlist.a", "billdetail.w",
             "billdetail.w", "billdetail.h", "the domestic and money lists and editors"),
        line("indetail", "", "billdetail.w", "", "", "a document's lines", "inlist"),
        line("inbackdetail", "", "billdetail.w", "", "", "a document's lines", "inbacklist"),
        line("dhdetail", "", "billdetail.w", "", "", "a document's lines", "dhlist"),
        line("outdetail", "", "billdetail.w", "", "", "a document's lines", "outlist"),
        line("outbackdetail", "", "billdetail.w", "", "", "a document's lines", "outbacklist"),
        line("getdetail", "", "billdetail.w", "", "", "a document's lines", "getlist"),
        line("putdetail", "", "billdetail.w", "", "", "a document's lines", "putlist"),
        line("trandetail", "", "billdetail.w", "", "", "a document's lines", "tranlist"),

        // the administrator's own work: operators, their rights, the layout list; no window of
        // another operator writes these (his own password runs in the scope of his own row)
        line("opcrl oprhto oprhtm configo configm configc reportlst billtype", "473", "473", "473", "",
             "操作员管理, 权限设置 and 选择报表格式 are the administrator's; the document kinds are fixed"),
        // the office's settings: 系统选项设置 (M14) opens the window that keeps them; the rows exist
        // from the first start and no window adds or removes one
        line("config company", "473", "M14", "473", "",
             "the options window's pages; the marks a print leaves for its layout are free columns"),
        line("hbzl pcyh package country units ptype subtype", "M14", "M14", "M14", "",
             "the lookup pages of 系统选项 (M14)"),
        // every operator's: the error log, the document counters, the report period and the work
        // tables each report fills again
        line("apperror", "", "473", "", "", "any operator's error is logged, and 清空错误记录 is open to all"),
        line("nextno", "", "", "473", "", "a new document of any operator draws its number"),
        line("dateconfig export totallist totallist1 custtotal custtotal1", "", "", "", "",
             "the shared report period, the Excel export's column choice and the report work tables"),
    };
    return table;
}

// Maps each table named on a line to that line and lowercases the asked name; a table named on two
// lines maps to the later one, since QHash::insert replaces. A table no line names gives nullptr.
const TablePolicy *tablePolicy(const QString &table) {
    static const QHash<QString, const TablePolicy *> byTable = [] {
        QHash<QString, const TablePolicy *> out;
        for (const TablePolicy &p : rightsPolicy())
            for (const QString &t : p.tables)
                out.insert(t, &p);
        return out;
    }();
    return byTable.value(table.toLower(), nullptr);
}

// Columns whose change needs no right; the guard passes a change only when every changed column is
// listed here as table.column, matched exactly.
const QSet<QString> &freeColumns() {
    static const QSet<QString> cols = {
        QStringLiteral("product.sptime"),  QStringLiteral("product.szbj"),  QStringLiteral("cproduct.szbj"),
        QStringLiteral("cproduct.sptime"), QStringLiteral("customer.rest0"), QStringLiteral("provider.rest0"),
        QStringLiteral("bank.rest0"),
        // what a print leaves in the options row for its layout, the quick-start and splash
        // switches and the main window's background: any operator's
        QStringLiteral("config.rmark"), QStringLiteral("config.lmark"), QStringLiteral("config.nmark"),
        QStringLiteral("config.rpicpath"), QStringLiteral("config.npicpath"), QStringLiteral("config.endigitje"),
        QStringLiteral("config.endigitsl"), QStringLiteral("config.startbj"), QStringLiteral("config.flashbj"),
        QStringLiteral("config.picfilename"),
    };
    return cols;
}

// Returns the first change need that is neither a flag nor the administrator's, which is the menu
// item of the table's list; e.g. "bank" gives "M21", while "bjlist" gives an empty string because
// its only change need is "bjdetail.w".
QString listMenuKey(const QString &table) {
    const TablePolicy *p = tablePolicy(table);
    if (!p)
        return {};
    for (const QString &n : p->change)
        if (!n.contains(QLatin1Char('.')) && n != work::Administrator)
            return n;
    return {};
}

// The administrator holds every need, and nobody else holds the administrator's. An own-row need
// is held only by the operator it names, compared trimmed; it is tested before the menu case
// because "self:12" has no dot. Any other need without a dot is a menu key, and the rest are
// key.flag with a one-character flag; e.g. "billdetail.h" tests the Post flag of billdetail, while
// "x.ab" is never held.
bool holdsNeed(Connection &c, const QString &operatorNo, const QString &need) {
    if (isAdministrator(operatorNo))
        return true;
    if (need == work::Administrator)
        return false;
    if (need.startsWith(kOwnRow))
        return !operatorNo.trimmed().isEmpty() && need.mid(kOwnRow.size()) == operatorNo.trimmed();
    if (!need.contains(QLatin1Char('.')))
        return menuAllowed(c, operatorNo, need);
    const QString key = need.section(QLatin1Char('.'), 0, 0);
    const QString flag = need.section(QLatin1Char('.'), 1);
    if (flag.size() != 1)
        return false;
    return allowed(c, operatorNo, key, static_cast<Right>(flag.at(0).toLatin1()));
}

// e.g. posting("bjdetail") gives "bjdetail.h", and ownOperatorRow("12 ") gives the own-row need of
// "12".
QString work::posting(const QString &editorRightsKey) { return editorRightsKey + QStringLiteral(".h"); }
QString work::ownOperatorRow(const QString &operatorNo) { return kOwnRow + operatorNo.trimmed(); }

namespace {
QStringList words(const char *s) { return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
} // namespace

// Each rule names a rights key, the forms it applies to, and the line columns and header fields
// hidden there without that key's amounts flag; one key can have several rules for different
// forms, as billdetail does.
const QList<AmountsRule> &amountsPolicy() {
    static const QList<AmountsRule> table = [] {
        struct Row {
            const char *key, *forms, *lines, *fields, *why;
        };
        // clang-format off
        static const Row rows[] = {
            {"bjdetail", "frbjdetail", "dj_j dj", "", "the quotation's factory and selling prices"},
            {"plandetail", "frplandetail", "spzz dj amount", "amount",
             "the export order's net weight, price and amount, and its 金额合计"},
            {"outwdetail", "froutwdetail", "sptj dj amount", "amount",
             "the shipping document's volume, price and amount, and its 金额合计"},
            {"billdetail", "froutdetail froutbackdetail frdhdetail", "dj_n rebate dj_r taxrate dj_t",
             "amount balance rest pay deduck", "the customer side's prices and the document's totals"},
            {"billdetail", "frindetail", "dj_w rebate amount deduck pay rest",
             "amount balance rest pay deduck", "the purchase's price and money columns and its totals"},
            {"billdetail", "frinbackdetail", "rebate amount deduck pay rest remark",
             "amount balance rest hjss deduck", "the purchase return's money columns; its price and 付款合计 stay"},
            {"billdetail", "frgetdetail frputdetail", "amount deduck rest", "amount balance rest deduck",
             "the receipt's and the payment's amount, adjustment and balance"},
            {"billdetail", "frtrandetail", "spec amount rebate hbzl pay rest", "pay balance rest deduck",
             "the transfer's currencies, amounts, rate and balance"},
            {"product", "frkcspdetail frproductedit frcproductedit Frprobj", "", "dj_j dj remark",
             "a sample's factory and selling prices and its remark"},
            {"product", "Frkcsp", "dj dj_j remark", "",
             "the catalogue grid's 售价, 厂价 and 备注, as the sample editor masks them"},
            {"product", "Frprovider", "dj_j dj", "",
             "the manufacturer window's samples: 厂价 and 单价, as the sample editor it opens masks them"},
            {"product", "Frcustomer FRCPRODUCT", "dj_j", "",
             "the customer's samples (the customer window's page and 客户历史报价): 厂价 / 出厂价"},
            {"product", "Frproductp", "dj_j amount", "",
             "the stock reports' purchase price and stock value (the catalogue's 厂价, which 厂家资料's view right "
             "hides as well)"},
            {"provider", "frprovideredit", "", "balance", "the manufacturer's balance"},
            {"customer", "frcustomeredit", "", "balance", "the customer's balance"},
            // the accounts follow the customer rights
            {"customer", "Frbank frbankedit", "rest amount amount_y deduck deduck_y pay pay_y balance", "balance",
             "the account's money columns and its balance"},
        };
        // clang-format on
        QList<AmountsRule> out;
        for (const Row &r : rows)
            out.append({QString::fromUtf8(r.key), words(r.forms), words(r.lines), words(r.fields),
                        QString::fromUtf8(r.why)});
        return out;
    }();
    return table;
}

// Returns the first rule of the key that lists the form, matched exactly and with case, so
// "Frkcsp" and "frkcspdetail" are different forms.
const AmountsRule *amountsRule(const QString &rightsKey, const QString &form) {
    for (const AmountsRule &r : amountsPolicy())
        if (r.key == rightsKey && r.forms.contains(form))
            return &r;
    return nullptr;
}

// Gives the rule only when the operator lacks the key's amounts flag; otherwise, or when no rule
// exists, nullptr.
const AmountsRule *amountsHiddenFor(Connection &c, const QString &operatorNo, const QString &rightsKey,
                                    const QString &form) {
    const AmountsRule *r = amountsRule(rightsKey, form);
    return r && !allowed(c, operatorNo, rightsKey, Right::Amounts) ? r : nullptr;
}

// Returns the line columns of the key's first rule in table order, whatever the form; e.g.
// "billdetail" gives "dj_n rebate dj_r taxrate dj_t", not the columns of frindetail.
const QStringList &amountsHiddenFields(const QString &rightsKey) {
    static const QStringList none;
    for (const AmountsRule &r : amountsPolicy())
        if (r.key == rightsKey)
            return r.lines;
    return none;
}

const QStringList &amountsHiddenListFields(const QString &editorRightsKey) {
    // the header's total is the sum of the prices the editor hides
    static const QMap<QString, QStringList> table = {
        {QStringLiteral("bjdetail"), {QStringLiteral("amount")}},
        {QStringLiteral("plandetail"), {QStringLiteral("amount")}},
        {QStringLiteral("outwdetail"), {QStringLiteral("amount")}},
    };
    // Any key other than the three export editors hides no header column.
    static const QStringList none;
    const auto it = table.constFind(editorRightsKey);
    return it == table.constEnd() ? none : *it;
}

// Columns a form hides when the operator lacks the view flag of another key, e.g. the export
// editors hide dj_j without provider's view right.
const QList<ViewRule> &viewPolicy() {
    static const QList<ViewRule> table = [] {
        struct Row {
            const char *key, *forms, *lines, *fields, *why;
        };
        // clang-format off
        static const Row rows[] = {
            {"provider", "frbjdetail frplandetail froutwdetail", "dj_j", "",
             "the export editors' 厂价: the manufacturers' price, which every window hides without 厂家资料's "
             "view right"},
            {"customer", "frplandetail", "dj amount", "amount",
             "the export order's price, amount and 金额合计: what the customer is charged"},
            {"provider", "Frprovider", "dj_j", "",
             "the manufacturer window's samples, opened as a supplier picker without 厂家资料's view right: 厂价"},
            {"customer", "Frprovider", "dj", "",
             "the manufacturer window's samples: 单价, the selling price the catalogue hides as 售价 and the "
             "sample editor as 销售价 without the customers' view right"},
        };
        // clang-format on
        QList<ViewRule> out;
        for (const Row &r : rows)
            out.append({QString::fromUtf8(r.key), words(r.forms), words(r.lines), words(r.fields),
                        QString::fromUtf8(r.why)});
        return out;
    }();
    return table;
}

// Collects every rule naming the form whose key's view flag the operator lacks; one form can match
// several, as Frprovider does for provider and customer.
QList<const ViewRule *> viewHiddenFor(Connection &c, const QString &operatorNo, const QString &form) {
    QList<const ViewRule *> out;
    for (const ViewRule &r : viewPolicy())
        if (r.forms.contains(form) && !allowed(c, operatorNo, r.key, Right::View))
            out << &r;
    return out;
}

// For one form, joins the line columns of each amounts rule whose key lacks the amounts flag with
// those of the hidden view rules, removing duplicates. Unlike amountsHiddenFor, it looks at every
// rule naming the form, not the rules of one key.
QStringList hiddenLineColumns(Connection &c, const QString &operatorNo, const QString &form) {
    QStringList out;
    for (const AmountsRule &r : amountsPolicy())
        if (r.forms.contains(form) && !allowed(c, operatorNo, r.key, Right::Amounts))
            out << r.lines;
    for (const ViewRule *r : viewHiddenFor(c, operatorNo, form))
        out << r->lines;
    out.removeDuplicates();
    return out;
}

// For a picker opened from openerForm, adds the sample column that matches each hidden document
// price: a hidden dj_n hides dj, and a hidden dj_w hides dj_j. E.g. frindetail without
// billdetail's amounts flag hides dj_w, so the picker also hides dj_j.
QStringList pickerHiddenColumns(Connection &c, const QString &operatorNo, const QString &openerForm) {
    static const QHash<QString, QString> sampleColumnOf = {{QStringLiteral("dj_n"), QStringLiteral("dj")},
                                                           {QStringLiteral("dj_w"), QStringLiteral("dj_j")}};
    QStringList out = hiddenLineColumns(c, operatorNo, openerForm);
    // Iterates a copy so that appending to out does not disturb the loop.
    for (const QString &f : QStringList(out))
        if (sampleColumnOf.contains(f))
            out << sampleColumnOf.value(f);
    out.removeDuplicates();
    return out;
}

namespace {

// The guard of the data layer. Rights are read as stored at each unit of work (another PC's
// administrator may change them meanwhile), once per transaction.
class PolicyGuard : public WriteGuard {
public:
    // Decides one write. A table the policy does not name is refused unless it is schemainfo, and
    // a change touching only free columns passes. A line table follows its header: it passes when
    // the header was added (or, for a delete, deleted) in the same unit, and otherwise needs the
    // header's change needs. A change to a table added in this unit passes, and every other write
    // needs the table's add, change or remove needs. Every need must be held, or a Refusal is
    // thrown.
    void check(Connection &c, const WriteAttempt &w) override {
        // nobody logged in yet: the program's own start work
        const QString op = session().OperatorNo;
        if (isAdministrator(op) || op.trimmed().isEmpty())
            return;
        // Locks before any per-unit state is touched, since worker connections call the same
        // guard.
        const QMutexLocker lock(&m_mutex);
        const TablePolicy *p = tablePolicy(w.table);
        // a table the policy does not name is nobody's but the administrator's; the schema's
        // own version row is written at start and by a restore only
        if (!p && w.table == QLatin1String("schemainfo"))
            return;
        if (!p)
            throw Refusal(NoRightToUse);
        // Resets the remembered state when the transaction or connection has changed, before any
        // of it is read below.
        startUnit(c);
        // A change without a column list is never treated as free.
        if (w.kind == WriteKind::Change && !w.columns.isEmpty()) {
            bool free = true;
            for (const QString &col : w.columns)
                free = free && freeColumns().contains(w.table + QLatin1Char('.') + col);
            if (free)
                return;
        }
        const QStringList *need = nullptr;
        if (!p->header.isEmpty()) {
            // a line comes and goes with its header in one unit of work, and a document made in it
            // (a copy, a conversion) is filled in by the same unit
            if (w.kind != WriteKind::Delete ? m_added.contains(p->header) : m_deleted.contains(p->header))
                return;
            // Every write of a line, add and delete included, needs the header's change needs;
            // e.g. a bjdetail line needs bjdetail.w through bjlist. Each header named in
            // rightsPolicy is itself a line's table, so the lookup finds it.
            need = &tablePolicy(p->header)->change;
        } else if (w.kind == WriteKind::Change && m_added.contains(w.table)) {
            // the unit that made a row fills it in (a new manufacturer's details, a copy's figures)
            return;
        } else {
            // Any kind other than Add and Change takes the remove needs; the post needs are not
            // consulted here.
            need = w.kind == WriteKind::Add ? &p->add : w.kind == WriteKind::Change ? &p->change : &p->remove;
        }
        // An empty need list, as for dateconfig, lets the write through.
        for (const QString &n : *need)
            if (!holds(c, op, n))
                throw Refusal(NoRightToUse);
        // Recorded only after the needs pass, so a refused add does not open its lines or later
        // changes.
        if (w.kind == WriteKind::Add)
            m_added.insert(w.table);
        else if (w.kind == WriteKind::Delete)
            m_deleted.insert(w.table);
    }

    // Checks entry into a named piece of work: housekeeping is open to everyone, the
    // administrator's work is refused to any other operator, and any other right must be held.
    void enter(Connection &c, const QString &right) override {
        const QString op = session().OperatorNo;
        if (isAdministrator(op) || op.trimmed().isEmpty() || right == work::Housekeeping)
            return;
        const QMutexLocker lock(&m_mutex);
        startUnit(c);
        if (right == work::Administrator || !holds(c, op, right))
            throw Refusal(NoRightToUse);
    }

private:
    // A serial of 0 always resets, so outside a transaction nothing is remembered between writes;
    // otherwise the state lasts while the same connection stays on the same transaction serial.
    void startUnit(Connection &c) {
        const quint64 unit = c.transactionSerial();
        if (unit == 0 || unit != m_unit || &c != m_conn) {
            m_unit = unit;
            m_conn = &c;
            m_added.clear();
            m_deleted.clear();
            m_held.clear();
        }
    }

    // Caches each need's answer for the current unit, and only when the unit has a nonzero serial;
    // e.g. ten lines of one document ask billdetail.w once.
    bool holds(Connection &c, const QString &op, const QString &need) {
        const auto it = m_held.constFind(need);
        if (it != m_held.constEnd())
            return *it;
        const bool yes = holdsNeed(c, op, need);
        if (m_unit != 0)
            m_held.insert(need, yes);
        return yes;
    }

    QMutex m_mutex; // a connection of a worker thread asks too
    quint64 m_unit = 0;
    const Connection *m_conn = nullptr;
    // Tables added and deleted in the current unit; they let a header's lines, and later changes
    // to a new row, through.
    QSet<QString> m_added, m_deleted;
    // Answers holdsNeed gave in the current unit, by need.
    QHash<QString, bool> m_held;
};

} // namespace

// The guard is a function-local static, so repeated calls install the same object.
void installRightsPolicy() {
    static PolicyGuard guard;
    installWriteGuard(&guard);
}

} // namespace mx
