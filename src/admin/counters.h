#pragma once
#include <QDate>
#include <QString>

namespace mx {

class Connection;

// The restart value of a document counter for the month of a date: the two-digit year, the
// two-digit month and "000001" (YYMM000001). Taken from the date itself, so no date display
// format can shift the digits.
QString counterStartFor(const QDate &day);

// Every nextno row starts the month again (system initialisation). Returns the rows changed.
int resetAllCounters(Connection &c, const QDate &today);

// Every row but the export orders' (month end, year end): export-order numbers carry the day,
// so their counter runs on across months. Returns the rows changed.
int resetCountersKeepingExportOrders(Connection &c, const QDate &today);

} // namespace mx
