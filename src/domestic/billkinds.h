#pragma once
#include <QString>
#include <QStringList>

namespace mx {

class Connection;

// The eight kinds of domestic and money documents: one header table and one line table each,
// all with the same header and line columns.
enum class DocKind {
    Sales,
    Purchase,
    DomesticOrder,
    SalesReturn,
    PurchaseReturn,
    Receipt,
    Payment,
    Transfer
};

// Whose balance the party columns of a document hold.
enum class PartySide { Customer, Supplier, Account };

struct DocKindInfo {
    DocKind kind;
    QString headerTable;
    QString lineTable;
    QString billType;       // the code stored in billtype
    QString lineBillName;   // billname of the lines
    QString headerBillName; // billname of a posted header (differs only for the domestic order)
    PartySide party;
    QString editorClass;
    QString editorCaption;
    QString listClass;
    QString listCaption;
    QString summaryPrefix; // what the recalculation puts before the line names (goods kinds only)
    bool goods;            // one of the five domestic trade kinds
};

const DocKindInfo &docKind(DocKind kind);
const QList<DocKind> &allDocKinds();
// The five goods kinds in the order of the menu's document commands.
const QList<DocKind> &goodsDocKinds();
// The kind whose billtype is the given code; false when there is none.
bool docKindFromBillType(const QString &billType, DocKind &out);

inline bool isCustomerSide(DocKind k) {
    return docKind(k).party == PartySide::Customer;
}
inline bool isSupplierSide(DocKind k) {
    return docKind(k).party == PartySide::Supplier;
}

// The name of the first line of every document, which carries the party's balance before it.
inline const QString kCarryOverName = QStringLiteral("上期结转");
// The editors' refusal when that line is to be deleted or replaced.
inline const QString kCarryOverLocked = QStringLiteral("明细表中的第一行为上期结转行,不能删除或修改");

// Column sets of the header and line tables (and of the work tables that share them), in the
// order of the shared datasets' fields.
const QStringList &billHeaderColumns();
const QStringList &billLineColumns();

// Work tables of the summaries and statements: header columns in totallist and totallist1, line
// columns in custtotal and custtotal1.
const QStringList &headerWorkTables();
const QStringList &lineWorkTables();

// A line key is a counter over the whole line table, ten digits, 0000000001 for an empty table;
// a key once drawn is never drawn again, also when its line was deleted (drawKeys). Call it
// inside the transaction that inserts the line.
QString nextLineKey(Connection &c, const QString &lineTable);

} // namespace mx
