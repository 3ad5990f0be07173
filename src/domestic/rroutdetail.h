#pragma once
// The two fixed print forms of the domestic documents: Tfrroutdetail (one price column) and
// Tfrroutdetail2 (the discounted price beside the price with tax). Each holds its report
// (Qreport) with a layout built here; the printing command relabels and rebinds it by object
// name and previews it under "Marvix打印预览".
//
// The form reads three sources by name: AQoutlist (the document's header, its current row),
// AQoutdetail (the lines printed, one per row) and ATcompany (the letterhead).
#include "report/report.h"

#include <functional>
#include <memory>

namespace mx {

class Dataset;

class Tfrroutdetail {
public:
    Tfrroutdetail();
    virtual ~Tfrroutdetail();
    Tfrroutdetail(const Tfrroutdetail &) = delete;
    Tfrroutdetail &operator=(const Tfrroutdetail &) = delete;

    report::Report Qreport;

    bool withTax() const { return m_withTax; }
    // Label text, position (left edge in the layout's screen units, 96 to the inch, from the
    // band's left) and the field a data text shows.
    void setCaption(const QString &object, const QString &text);
    QString caption(const QString &object) const;
    void moveTo(const QString &object, int screenLeft);
    void bindField(const QString &object, const QString &field);

protected:
    explicit Tfrroutdetail(bool withTax);

private:
    bool m_withTax;
};

class Tfrroutdetail2 : public Tfrroutdetail {
public:
    Tfrroutdetail2();
};

// The five domestic document kinds that print through these forms.
enum class DomesticKind { Sales, SalesReturn, DomesticOrder, Purchase, PurchaseReturn };

// The line table of a kind ("outdetail" …).
QString domesticLineTable(DomesticKind kind);
bool isCustomerSide(DomesticKind kind);

// The form a document prints with: Tfrroutdetail2 for a customer-side document whose tax rate is
// not 0, else Tfrroutdetail.
std::unique_ptr<Tfrroutdetail> createDomesticForm(DomesticKind kind, double taxrate);

// Makes a form ready to show: binds the sources, rebinds the supplier side's price to dj_r,
// counts the pages (shown as "共  n 页"), sets the labels of the kind,
// the operator's name and the title (company name + the kind's word). Returns the page count.
int prepareDomesticForm(Tfrroutdetail &form, DomesticKind kind, std::shared_ptr<report::DataSource> header,
                        std::shared_ptr<report::DataSource> lines, std::shared_ptr<report::DataSource> company,
                        const QString &operatorName);

// The print command of a domestic editor after its recalculation: points the editor's line
// dataset at the document's lines without the carry-over line, prepares the form over the
// editor's header row and the company, shows it through `preview` (modal), and points the line
// dataset back at all lines of the document.
void printDomesticDocument(DomesticKind kind, const QString &docNo, Dataset *header, Dataset *lines,
                           const std::function<void(Tfrroutdetail &form)> &preview);

// Pieces of the document forms built in code, shared with the money voucher.
namespace docform {
// A text object, left-aligned 9 point unless told.
report::ReportObject label(const QString &name, double x, double y, double w, double h, const QString &text,
                           report::HAlign align = report::HAlign::Left, double size = 9, bool bold = false);
// A field of the current row of a bound source; null without a source, a row or the field.
QVariant currentValue(const report::DataSource *src, const char *field);
// The text of a layout's object by name (nothing, or empty, for an unknown name).
void setObjectText(report::Report &r, const QString &object, const QString &text);
QString objectText(const report::Report &r, const QString &object);
} // namespace docform

} // namespace mx
