#pragma once
// Opening values: the opening stock of the samples and the opening balances of the cash/bank
// accounts, customers and suppliers, keyed in over the shared datasets.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace mx {

class Dataset;

// The SQL lines and parameters a search puts into a dataset; run false leaves the list as it is.
struct OpeningQuery {
    bool run = false;
    QStringList lines;
    QVariantMap params;
};

// Samples with a manufacturer; criterion "货号", "品名" (like anywhere) or "初值非0"; by article number.
OpeningQuery productOpeningQuery(const QString &criterion, const QString &text);
// customer or provider: "编号", "名称", "电话", "传真", "手机", "联系人" (like anywhere), by code.
OpeningQuery partyOpeningQuery(const QString &table, const QString &criterion, const QString &text);

// The cash/bank search: a prefix search. "编号" pads the text to ten digits with zeros and gives
// it back in shownText; an empty criterion searches the grid's current column ("id" or "name")
// with "like" anywhere.
struct BankOpeningSearch {
    OpeningQuery query;
    QString shownText;
};
BankOpeningSearch bankOpeningQuery(const QString &criterion, const QString &text, const QString &currentField);

// The parties the customer and supplier prints list: balance or opening balance not zero.
OpeningQuery partyPrintQuery(const QString &table);

// Closes the dataset, sets its SQL and parameters and opens it.
void applyOpeningQuery(Dataset &ds, const OpeningQuery &q);

// A box's text as a number; a text that is no number (a lone "-") throws ConvertError.
double openingNumber(const QString &text);

// Cartons typed: the quantity, a whole number.
double openingQuantity(double cartons, double perCarton);
// Quantity typed: the cartons rounded; none when the carton holds 0 (the cartons stay).
std::optional<double> openingCartons(double quantity, double perCarton);

// Whether the current row has no key (intno null or empty).
bool isKeylessRow(const Dataset &ds);
// Deletes the current keyless row alone, found by its values; a row alike in every value to another
// cannot be told apart and throws DatabaseError with nothing deleted. A keyed row is left alone.
void deleteKeylessRow(Dataset &ds);

// An opening value as typed: digits, one leading "-" and one "." (also the partial texts on the
// way to a number, such as "-" or "12.").
bool isOpeningValueText(const QString &text);

// What a dialog read of its row: the key and the columns it may write, as shown.
struct OpeningRead {
    QVariant key;
    QVariantMap values;           // column -> value as read
    QMap<QString, QString> shown; // column -> the text its box showed the value with
};
// The current row's key and the columns given, as the dataset holds them.
OpeningRead readOpeningRow(const Dataset &ds, const QStringList &columns);

// Writes the typed boxes (column -> text) into the row read, and nothing else: a column not read
// is refused, and a box still showing the text it was shown with keeps the value stored (12.5 shown
// as "13" stays 12.5). Numbers are converted from the text first (a text that is no number throws with
// nothing written). The write reaches the row only while it still holds what was read in those
// columns; otherwise Refusal(kRowChangedByOthers) and nothing is written. Either way the dataset's
// row is read again from the table.
void saveOpeningRow(Dataset &ds, const OpeningRead &read, const QList<QPair<QString, QString>> &texts,
                    const QStringList &numericColumns);

} // namespace mx
