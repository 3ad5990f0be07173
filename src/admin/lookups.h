#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace mx {

class Connection;
class Dataset;

// The six lookup tables kept by pages of the options window.
enum class LookupKind { Currency, Freight, Packing, Category, Country, Units };

struct LookupColumn {
    enum Kind { Text, Number, Date };
    QString column;
    Kind kind = Text;
};

struct LookupDef {
    LookupKind kind;
    QString table;
    QList<LookupColumn> columns; // what the page writes, besides intno
    QString plainSql() const { return QStringLiteral("SELECT * from %1 ").arg(table); }
    QString orderedSql() const { return QStringLiteral("SELECT * from %1 order by intno").arg(table); }
    QString byKeySql() const { return QStringLiteral("SELECT * from %1 where intno=:p1").arg(table); }
};

const LookupDef &lookupDef(LookupKind kind);

namespace LookupMsg {
inline const QString AddFirst = QStringLiteral("请先按添加!");
inline const QString RowGone = QStringLiteral("该记录已被其他用户删除或修改,请刷新后重试!");
}

// The last 10 characters of "0000000000" followed by the number.
QString padLookupKey(qint64 n);

// Texts of the boxes by column.
using LookupTexts = QMap<QString, QString>;

// The row a page shows, as it showed it: its key and the values of the columns the page writes.
struct LookupRead {
    QString key;
    QVariantMap values;
};
// The dataset's current row (an empty key when there is none).
LookupRead readLookupRow(const Dataset &ds, const LookupDef &def);

// Change mode: the row with the key is looked up by the dataset (reopened on it) and written.
// An empty dataset refuses with "请先按添加!", a row another PC deleted with RowGone (the dataset
// reopened on the whole table), and so does one another PC saved since the page showed it (`read`),
// the write comparing it in its own statement. Conversions run before anything is written.
void saveLookupChange(Dataset &ds, const LookupDef &def, const QString &key, const LookupTexts &texts,
                      const LookupRead *read = nullptr);
// Add mode: a new row with the next key; returns the key.
QString saveLookupAdd(Dataset &ds, const LookupDef &def, const LookupTexts &texts);
// Units page change mode: the dataset's current row takes the texts; nothing on an empty dataset.
// Given `read`, refused (RowGone) when the row is not the one read or another PC saved it since.
void saveLookupCurrentRow(Dataset &ds, const LookupDef &def, const LookupTexts &texts,
                          const LookupRead *read = nullptr);

} // namespace mx
