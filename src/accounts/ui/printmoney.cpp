/*
 * Previews a money voucher and, for receipts only, then prints a chosen page range. The preview
 * and the print dialog are static std::function hooks, so they can be replaced. printMoneyVoucher
 * builds the form and hands it to the lambda below.
 */
#include "printmoney.h"

#include "report/ui/preview.h"

#include <QAbstractPrintDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace mx {

std::function<void(report::Report &, QWidget *)> MoneyPrintHooks::preview =
    [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };

std::function<bool(QWidget *, QPrinter &, int)> MoneyPrintHooks::askPrinter =
    [](QWidget *parent, QPrinter &printer, int pageCount) {
        QPrintDialog dlg(&printer, parent);
        dlg.setMinMax(1, pageCount);
        dlg.setFromTo(1, pageCount);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, true);
        return dlg.exec() == QDialog::Accepted;
    };

void printPages(report::Report &report, QPrinter &printer, int from, int to) {
    // The range is clipped to 1..pageCount, so 0 to 9 on a 3-page report prints pages 1 to 3.
    // Nothing prints if the range is empty or the painter cannot begin on the printer.
    from = qMax(1, from);
    to = qMin(report.pageCount(), to);
    if (from > to)
        return;
    QPainter p;
    if (!p.begin(&printer))
        return;
    // Resolution is in dots per inch, so a 600 dpi printer gives 600 / 25.4 ≈ 23.6 dots per
    // millimetre for paintPage.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        report.paintPage(i - 1, p, dotsPerMm);
    }
    p.end();
}

void previewMoneyVoucher(QWidget *editor, Tfrdm &dm, DocKind kind, Dataset *header, Dataset *lines) {
    printMoneyVoucher(dm, kind, header, lines, [editor, kind](Tfrrgetdetail &form) {
        MoneyPrintHooks::preview(form.Qreport, editor);
        if (kind != DocKind::Receipt)
            return; // the payment and the transfer print from the preview
        const int pages = form.Qreport.pageCount();
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(form.Qreport.title());
        printer.setFullPage(true);
        printer.setFromTo(1, pages);
        if (!MoneyPrintHooks::askPrinter(editor, printer, pages))
            return;
        int from = 1, to = pages;
        // A page range is used only when the dialog chose one with a start page; otherwise every
        // page prints.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = printer.fromPage();
            to = printer.toPage();
        }
        printPages(form.Qreport, printer, from, to);
    });
}

} // namespace mx
