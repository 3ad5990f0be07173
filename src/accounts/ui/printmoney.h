#pragma once
#include "accounts/rgetdetail.h"

#include <functional>

class QPrinter;
class QWidget;

namespace mx {

class Dataset;

// How the money editors show and print their voucher; tests replace them.
struct MoneyPrintHooks {
    // the modal preview under "Marvix打印预览"
    static std::function<void(report::Report &report, QWidget *parent)> preview;
    // the receipt's print dialog after the preview: pages 1 to pageCount offered; true on OK
    static std::function<bool(QWidget *parent, QPrinter &printer, int pageCount)> askPrinter;
};

// 打印 of a money editor after its recalculation: the voucher previewed; the receipt then offers
// its pages in a print dialog and prints the chosen range.
void previewMoneyVoucher(QWidget *editor, Tfrdm &dm, DocKind kind, Dataset *header, Dataset *lines);

// Prints pages from..to (1-based, clipped to the report) of a prepared report onto the printer.
void printPages(report::Report &report, QPrinter &printer, int from, int to);

} // namespace mx
