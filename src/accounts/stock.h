#pragma once
// The stock window's list of samples: search, selection marks and the counted stock.
#include <QString>
#include <optional>

namespace mx {

class Connection;
class Dataset;

// The stock window's modes, held by the window while it is open.
enum StockMode : int { StockCounting = 4, StockGainLoss = 5, StockValue = 6 };

// Search of the samples with a manufacturer, ordered by article number: criterion "货号" matches
// sphh, "品名" spmc, anywhere inside; an empty text lists them all. Any other criterion text
// changes nothing and returns false.
bool searchStockList(Dataset &list, const QString &criterion, const QString &text);
// The samples with a manufacturer in stored order (after a print of modes 4 and 5).
void resetStockList(Dataset &list);
// Sets or clears the mark of every sample, then reopens the list with its current statement.
void setAllStockMarks(Connection &c, Dataset &list, bool mark);
// Every marked sample, with or without a manufacturer, by article number.
void showMarkedStock(Dataset &list);
// Inverts the current sample's mark and stores it; false on an empty list.
bool toggleStockMark(Dataset &list);

// The counting dialog's numbers. A box's text: empty counts as 0, anything else must be a number
// (ConvertError otherwise).
double stockBoxNumber(const QString &text);
// A number the dialog works out: a whole number, rounded.
QString stockWholeNumber(double v);
// A stored number as the dialog shows it: as stored, not rounded (12.5 stays 12.5, 4 shows 4).
QString stockStoredNumber(double v);
// The text that saves a stored number exactly as it is stored.
QString stockExactNumber(double v);
// Counted pieces from counted cartons: cartons x pieces per carton.
QString stockPiecesFromCartons(const QString &cartons, const QString &perCarton);
// Counted cartons from counted pieces, rounded; nothing when pieces per carton shows "0".
std::optional<QString> stockCartonsFromPieces(const QString &pieces, const QString &perCarton);
// Stores the counted cartons and pieces in the current sample. Both texts are converted before
// the row is touched, so a bad text leaves it as it was. A count another PC stored since the list
// read the row is refused (kRowChangedByOthers) and stays.
void saveStockCount(Dataset &list, const QString &factss, const QString &factsl);

} // namespace mx
