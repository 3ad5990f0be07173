#pragma once
// The office's rights policy: the one table that says which right adds, changes, deletes and posts
// the rows of each table, which menu item stands for a list without table rights of its own, which
// columns each key's amounts right hides, and who sees which customer. The data layer's guard
// (installRightsPolicy) holds it for every write; windows read it to disable what it refuses;
// tests read it, never a copy.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/writeguard.h"

namespace mx {

class Connection;

// One line of the table: what an operator must hold for a row of these tables added, a stored row
// changed, a row deleted, and a document header posted or reversed. A need is a table right
// "key.flag" (customer.w) or a menu item ("M24"), which must be open with its top menu. A table of
// lines names its header: a line added or deleted with its header in one unit of work is the
// header's add or delete; any other line written is a change of its document.
struct TablePolicy {
    QStringList tables;
    QString header; // for a table of lines
    QStringList add, change, remove, post;
    QString why;
};

const QList<TablePolicy> &rightsPolicy();
// The line for a table, or null for a table the policy does not name (whose writes are refused).
// A need "473" is the administrator's alone; empty needs are every operator's.
const TablePolicy *tablePolicy(const QString &table);
// Columns whose change is no change of the row ("table.column"): the shared marks every operator
// sets, and the month's opening balance the monthly reports compute for whoever looks.
const QSet<QString> &freeColumns();
// The menu item of each list that has no table right of its own, as a picker or from the menu.
QString listMenuKey(const QString &table);

// What a key's amounts right `z` hides in the windows of the key: the columns of its lines or its
// list (grids, prints, exports alike) and the fields of its header or dialog, by column name.
// `forms` are the windows it holds in, by object name.
struct AmountsRule {
    QString key;
    QStringList forms;
    QStringList lines, fields;
    QString why;
};
const QList<AmountsRule> &amountsPolicy();
// The rule of the key in the window, or null where the key's `z` hides nothing there.
const AmountsRule *amountsRule(const QString &rightsKey, const QString &form);
// The rule in force for the operator in the window: the key's rule there when the operator lacks
// its `z`, null when the operator holds it or the key hides nothing there.
const AmountsRule *amountsHiddenFor(Connection &c, const QString &operatorNo, const QString &rightsKey,
                                    const QString &form);
// The line columns of a key with one window (the export editors), for its prints and exports.
const QStringList &amountsHiddenFields(const QString &rightsKey);
// The header columns that the editor key's `z` hides wherever its documents are listed (the
// document lists and the customer's history pages); empty for a key without such a rule.
const QStringList &amountsHiddenListFields(const QString &editorRightsKey);

// What a key's view right `r` hides in the windows that still open without it (an editor, or a list
// opened by an editor as its picker): the columns of their grids and the fields of their headers,
// by column name, as the amounts rules name theirs.
struct ViewRule {
    QString key;
    QStringList forms;
    QStringList lines, fields;
    QString why;
};
const QList<ViewRule> &viewPolicy();
// The view rules in force for the operator in the window: those whose key's `r` he lacks.
QList<const ViewRule *> viewHiddenFor(Connection &c, const QString &operatorNo, const QString &form);
// Every line column the window hides from the operator: its amounts rules' where he lacks their
// key's `z`, its view rules' where he lacks their key's `r`. A list opened by the window as its
// picker hides these as well, so that it shows no more than the window that opened it.
QStringList hiddenLineColumns(Connection &c, const QString &operatorNo, const QString &form);
// What a list of samples or kept samples opened by the window `openerForm` as its picker hides: the
// opener's hidden line columns, and the sample columns a domestic line takes its prices from under
// names of its own (its dj_n is the sample's dj, its dj_w the sample's dj_j).
QStringList pickerHiddenColumns(Connection &c, const QString &operatorNo, const QString &openerForm);

// Whether the operator holds one need ("customer.w", "M24").
bool holdsNeed(Connection &c, const QString &operatorNo, const QString &need);

// The rights that allow a whole piece of work (RightScope): posting and reversal by the document
// editor's post right, work that only the administrator runs, and the housekeeping that any
// operator's backup or compaction does.
namespace work {
QString posting(const QString &editorRightsKey); // "billdetail.h"
inline const QString Administrator = kAdministratorWork;
// The operator's own row of the operators (his password and name): his alone.
QString ownOperatorRow(const QString &operatorNo);
inline const QString Housekeeping = kProgramWork;
} // namespace work

// Installs the policy's guard in the data layer for the logged-in operator of the session.
void installRightsPolicy();

} // namespace mx
