/*
 * Builds the line a catalogue picker writes into the document that opened it, deletes a single
 * sample, flips the factory-price hiding flag and works out what an operator may do in the
 * catalogue. The caller code a document opens the catalogue with decides whether a line is written
 * at all and which sample columns it takes. pickedLineFields checks pickerWritesLine first for
 * that decision. Each database write here runs inside one of the connection's transactions.
 */
#include "catalogueactions.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "shell/protocols.h"
#include "shell/session.h"

#include <QStringList>

namespace mx {

namespace {

// line column <- sample column (empty: the same name)
struct Map {
    const char *line;
    const char *sample;
};

// Copies the columns in the order given from the dataset's current row, then always appends ss as
// 1.0.
LineFields fill(const Dataset &s, std::initializer_list<Map> maps) {
    LineFields out;
    for (const Map &m : maps) {
        const QString from = QString::fromLatin1(m.sample ? m.sample : m.line);
        out.append({QString::fromLatin1(m.line), s.value(from)});
    }
    out.append({QStringLiteral("ss"), 1.0});
    return out;
}

} // namespace

bool pickerWritesLine(int code) {
    using namespace CallerCodes;
    // Only these eight caller codes get a line; any other code writes nothing.
    switch (code) {
    case Sales:
    case Purchase:
    case DomesticOrder:
    case SalesReturn:
    case PurchaseReturn:
    case ExportDocs:
    case Quotation:
    case ExportOrder:
        return true;
    default:
        return false;
    }
}

// A code that writes no line gets an empty list. The domestic kinds take a short list, with prices
// going to dj_w from dj_j and to dj_n from dj. Quotations add l1, w1 and h1. Export documents and
// orders share the last list, which, unlike the batch imports, includes spds.
LineFields pickedLineFields(int code, const Dataset &s) {
    using namespace CallerCodes;
    if (!pickerWritesLine(code))
        return {};
    if (code == Sales || code == Purchase || code == DomesticOrder || code == SalesReturn ||
        code == PurchaseReturn)
        return fill(s, {{"spintno", "intno"},
                        {"pvintno", nullptr},
                        {"pvid", "id"},
                        {"gsbh", nullptr},
                        {"sphh", nullptr},
                        {"spmc", nullptr},
                        {"sl_s", nullptr},
                        {"dj_w", "dj_j"},
                        {"dj_n", "dj"}});
    if (code == Quotation)
        return fill(s, {{"spintno", "intno"}, {"pvintno", nullptr}, {"pvid", "id"},     {"gsbh", nullptr},
                        {"sphh", nullptr},    {"spmc", nullptr},    {"spmc1", nullptr}, {"spbzxh", nullptr},
                        {"spbzxh1", nullptr}, {"units", nullptr},   {"l", nullptr},     {"w", nullptr},
                        {"h", nullptr},       {"l1", nullptr},      {"w1", nullptr},    {"h1", nullptr},
                        {"sl_s", nullptr},    {"spds", nullptr},    {"spnh", nullptr},  {"spmz", nullptr},
                        {"spzz", nullptr},    {"sptj", nullptr},    {"dj_j", nullptr},  {"dj", nullptr},
                        {"splbh", nullptr}});
    // export document and export order
    return fill(s, {{"spintno", "intno"}, {"pvintno", nullptr}, {"pvid", "id"},     {"gsbh", nullptr},
                    {"sphh", nullptr},    {"spmc", nullptr},    {"spmc1", nullptr}, {"spbzxh", nullptr},
                    {"spbzxh1", nullptr}, {"units", nullptr},   {"l", nullptr},     {"w", nullptr},
                    {"h", nullptr},       {"sl_s", nullptr},    {"spds", nullptr},  {"spnh", nullptr},
                    {"spmz", nullptr},    {"spzz", nullptr},    {"sptj", nullptr},  {"dj_j", nullptr},
                    {"dj", nullptr},      {"splbh", nullptr}});
}

void deleteCatalogueSample(Connection &c, const QString &sampleKey) {
    const QVariantMap p{{QStringLiteral("p0"), sampleKey}};
    // Customer samples that point at the sample are deleted before the sample, both in one
    // transaction.
    c.runTransaction([&] {
        c.exec(QStringLiteral("delete from cproduct  where spintno=:p0"), p);
        c.exec(QStringLiteral("delete from product \nWHERE intno=:p0"), p);
    });
}

bool toggleFactoryPriceHidden(Connection &c) {
    bool hidden = false;
    // bz is read and written in one transaction, and the new value is returned. When bz was false,
    // or read as nothing, hidden becomes true.
    c.runTransaction([&] {
        hidden = !c.scalar(QStringLiteral("select bz from dateconfig")).toBool();
        c.exec(QStringLiteral("update dateconfig set bz=:p1"), {{QStringLiteral("p1"), hidden}});
    });
    return hidden;
}

// An administrator gets the record as default-constructed. For anyone else, exportAllowed is
// false, add, modify and remove also need menu M23, and print needs both the amounts and the
// customer view rights. For example, an operator with amounts but no customer view cannot print.
CatalogueRights catalogueRights(Connection &c, const QString &op) {
    CatalogueRights r;
    if (isAdministrator(op))
        return r;
    const QString product = QStringLiteral("product");
    r.exportAllowed = false;
    // a catalogue a document opens as a picker writes only where 样品资料 would let the operator in
    const bool menu = menuAllowed(c, op, QStringLiteral("M23"));
    r.add = menu && allowed(c, op, product, Right::Add);
    r.modify = menu && allowed(c, op, product, Right::Modify);
    r.remove = menu && allowed(c, op, product, Right::Delete);
    r.providerView = allowed(c, op, QStringLiteral("provider"), Right::View);
    r.customerView = allowed(c, op, QStringLiteral("customer"), Right::View);
    r.amounts = allowed(c, op, product, Right::Amounts);
    r.print = r.amounts && r.customerView;
    r.customerAdd = allowed(c, op, QStringLiteral("customer"), Right::Add);
    return r;
}

} // namespace mx
