#pragma once
// The voucher of the money documents (Tfrrgetdetail): one fixed form for receipts, payments and
// transfers, relabelled per kind. It reads AQoutlist (the document's header, its current row),
// AQoutdetail (every line of the document in key order, the carry-over line first) and
// ATcompany (the title).
#include "domestic/billkinds.h"
#include "report/report.h"

#include <functional>
#include <memory>

namespace mx {

class Dataset;
class Tfrdm;

class Tfrrgetdetail {
public:
    Tfrrgetdetail();
    Tfrrgetdetail(const Tfrrgetdetail &) = delete;
    Tfrrgetdetail &operator=(const Tfrrgetdetail &) = delete;

    report::Report Qreport;

    void setCaption(const QString &object, const QString &text);
    QString caption(const QString &object) const;
    // the data text `object` shows `field` of the given source
    void bindField(const QString &object, const QString &source, const QString &field);
};

// Binds the sources, relabels the form for the kind, counts the pages (shown as
// "共  n 页"), puts the operator's name under 制表人 and the title (company name and
// the kind's word). Returns the page count.
int prepareMoneyVoucher(Tfrrgetdetail &form, DocKind kind, std::shared_ptr<report::DataSource> header,
                        std::shared_ptr<report::DataSource> lines,
                        std::shared_ptr<report::DataSource> company, const QString &operatorName);

// 打印 of a money editor after its recalculation: the voucher over the editor's header row and
// line dataset, handed to `show` (the preview).
void printMoneyVoucher(Tfrdm &dm, DocKind kind, Dataset *header, Dataset *lines,
                       const std::function<void(Tfrrgetdetail &form)> &show);

} // namespace mx
