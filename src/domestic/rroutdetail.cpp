/*
 * Builds the layouts of the domestic print forms in code and makes them ready for preview.
 * buildLayout picks the plain or the taxed column set and lays out a page header, a ruled column
 * header, a detail row for each AQoutdetail row and a summary of the header's totals. The form
 * classes hold the resulting report and let callers relabel, move and rebind its objects by name.
 * prepareDomesticForm binds the three sources, counts the pages and applies the kind's captions.
 * printDomesticDocument narrows the editor's line dataset to leave out the carry-over line,
 * prepares and previews the form, then points the dataset back at all lines on the way out, also
 * when an error escapes.
 */
#include "domestic/rroutdetail.h"

#include "data/dm.h"
#include "report/datasource.h"
#include "report/expr.h"
#include "shell/session.h"

#include <exception>

namespace mx {

using namespace report;

namespace docform {

// The rect is in layout millimetres: moveTo converts screen units into the same space with
// kScreenUnitMm.
ReportObject label(const QString &name, double x, double y, double w, double h, const QString &text, HAlign align,
                   double size, bool bold)
{
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Text;
    o.rect = QRectF(x, y, w, h);
    o.text = text;
    o.hAlign = align;
    o.font.pointSize = size;
    o.font.bold = bold;
    return o;
}

// Null when there is no source, fieldIndex finds no such field (-1), or the source has no current
// row (-1).
QVariant currentValue(const DataSource *src, const char *field)
{
    if (!src)
        return {};
    const int f = src->fieldIndex(QLatin1String(field));
    const int r = src->currentRow();
    return f >= 0 && r >= 0 ? src->value(r, f) : QVariant();
}

// An unknown object name is ignored without error.
void setObjectText(Report &r, const QString &object, const QString &text)
{
    if (ReportObject *o = r.layout().object(object))
        o->text = text;
}

QString objectText(const Report &r, const QString &object)
{
    const ReportObject *o = r.layout().object(object);
    return o ? o->text : QString();
}

} // namespace docform

namespace {

using docform::label;

// One screen unit at 96 per inch: 25.4 / 96 ≈ 0.2646 mm.
constexpr double kScreenUnitMm = 25.4 / 96.0;
constexpr double kRowHeight = 6;

ReportObject hline(const QString &name, double x, double y, double w)
{
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Line;
    o.rect = QRectF(x, y, w, 0);
    o.lineWidth = 0.3;
    return o;
}

// The bracketed reference a text object carries for a field of the header source or the line
// source, e.g. headerField("intno") gives [AQoutlist."intno"].
QString headerField(const char *field) { return QStringLiteral("[AQoutlist.\"%1\"]").arg(QLatin1String(field)); }
QString lineField(const QString &field) { return QStringLiteral("[AQoutdetail.\"%1\"]").arg(field); }

// A width of 0 means the column takes whatever width is left after the columns before it.
struct Column {
    const char *labelName;
    const char *caption;
    const char *textName;
    const char *field;
    double width;
    bool number;
};

// With a 259.4 content width, the last column (累计结余) gets 259.4 − 240.7 = 18.7 in the plain set
// and 259.4 − 242.3 = 17.1 in the taxed set.
Layout buildLayout(bool withTax)
{
    Layout l;
    l.page.setPaper(QStringLiteral("Letter"));
    l.page.landscape = true;
    l.page.margins = QMarginsF(10, 10, 10, 10);
    const double W = l.page.contentWidth(); // 259.4

    // columns; the price label's screen positions (630 plain, 572 with tax) fall on the price column
    const QVector<Column> plain = {
        {"QRLabel1", "厂商号", "QRDBText1", "pvid", 18, false},
        {"QRLabel2", "货号", "QRDBText2", "sphh", 26, false},
        {"QRLabel3", "货品名称", "QRDBText3", "spmc", 66.7, false},
        {"QRLabel4", "箱数", "QRDBText4", "ss", 16, true},
        {"QRLabel5", "数量/箱", "QRDBText5", "sl_s", 18, true},
        {"QRLabel6", "数量", "QRDBText6", "sl", 22, true},
        {"QRLabel18", "单价", "QRDBText27", "dj_t", 20, true},
        {"QRLabel7", "金额", "QRDBText7", "amount", 20, true},
        {"QRLabel8", "增减款项", "QRDBText8", "deduck", 17, true},
        {"QRLabel35", "收款金额", "QRDBText9", "pay", 17, true},
        {"QRLabel36", "累计结余", "QRDBText10", "rest", 0, true},
    };
    const QVector<Column> taxed = {
        {"QRLabel1", "厂商号", "QRDBText1", "pvid", 18, false},
        {"QRLabel2", "货号", "QRDBText2", "sphh", 24, false},
        {"QRLabel3", "货品名称", "QRDBText3", "spmc", 58, false},
        {"QRLabel4", "箱数", "QRDBText4", "ss", 15, true},
        {"QRLabel5", "数量/箱", "QRDBText5", "sl_s", 16, true},
        {"QRLabel6", "数量", "QRDBText6", "sl", 20.3, true},
        {"QRLabel29", "单价", "QRDBText28", "dj_r", 19, true},
        {"QRLabel18", "税后价", "QRDBText27", "dj_t", 19, true},
        {"QRLabel7", "金额", "QRDBText7", "amount", 19, true},
        {"QRLabel8", "增减款项", "QRDBText8", "deduck", 17, true},
        {"QRLabel35", "收款金额", "QRDBText9", "pay", 17, true},
        {"QRLabel36", "累计结余", "QRDBText10", "rest", 0, true},
    };
    const QVector<Column> &cols = withTax ? taxed : plain;

    Band header = makeBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 36);
    // The title text is only a placeholder: prepareDomesticForm replaces it with the company name
    // and the kind's word.
    header.objects << label(QStringLiteral("QRLabel15"), 0, 0, W, 11, QStringLiteral("销售单"), HAlign::Center, 18, true);
    // two centred lines that print nothing
    header.objects << label(QStringLiteral("QRLabel13"), 0, 11, W, 5, QString(), HAlign::Center);
    header.objects << label(QStringLiteral("QRLabel14"), 0, 16, W, 5, QString(), HAlign::Center);
    header.objects << label(QStringLiteral("QRLabel11"), 176, 22, 12, 6, QStringLiteral("单号:"));
    header.objects << label(QStringLiteral("QRDBText11"), 188, 22, 34, 6, headerField("intno"));
    header.objects << label(QStringLiteral("QRLabel9"), 236, 22, 6, 6, QStringLiteral("第"), HAlign::Right);
    // The page-number reference is rendered per page by the report, between "第" and "页".
    header.objects << label(QStringLiteral("QRSysData1"), 242, 22, 11, 6, QStringLiteral("[PAGE#]"), HAlign::Center);
    header.objects << label(QStringLiteral("QRLabel10"), 253, 22, 6.4, 6, QStringLiteral("页"));
    header.objects << label(QStringLiteral("QRLabel26"), 0, 29, 20, 6, QStringLiteral("客户名称:"));
    header.objects << label(QStringLiteral("QRDBText12"), 20, 29, 62, 6, headerField("customername"));
    header.objects << label(QStringLiteral("QRLabel12"), 83, 29, 18, 6, QStringLiteral("联系电话:"));
    header.objects << label(QStringLiteral("QRDBText13"), 101, 29, 36, 6, headerField("tel"));
    header.objects << label(QStringLiteral("QRLabel16"), 138, 29, 18, 6, QStringLiteral("结帐编号:"));
    header.objects << label(QStringLiteral("QRDBText14"), 156, 29, 22, 6, headerField("customerid"));
    header.objects << label(QStringLiteral("QRLabel17"), 179, 29, 11, 6, QStringLiteral("日期:"));
    header.objects << label(QStringLiteral("QRDBText15"), 190, 29, 30, 6, headerField("billdate"));
    // A placeholder that prepareDomesticForm fills with the page count once the report has been
    // prepared.
    header.objects << label(QStringLiteral("QRLabel22"), 221, 29, W - 221, 6, QStringLiteral("共  页"), HAlign::Right);

    Band colHeader = makeBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    // Rules at the top and bottom of the 7-high column header frame the captions placed at 0.5.
    colHeader.objects << hline(QStringLiteral("QRShape1"), 0, 0, W);
    colHeader.objects << hline(QStringLiteral("QRShape2"), 0, 7, W);

    // The detail band is bound to AQoutdetail, so it repeats once per line row at kRowHeight.
    Band detail = makeBand(QStringLiteral("DetailBand1"), BandKind::MasterData, kRowHeight, QStringLiteral("AQoutdetail"));

    double x = 0;
    // Captions and data cells share the same x and width, so each caption sits exactly over its
    // column; x accumulates the widths from the left edge.
    for (int i = 0; i < cols.size(); ++i) {
        const Column &c = cols[i];
        const double w = c.width > 0 ? c.width : W - x;
        colHeader.objects << label(QString::fromLatin1(c.labelName), x, 0.5, w, 6, QString::fromUtf8(c.caption),
                                   HAlign::Center);
        ReportObject t = label(QString::fromLatin1(c.textName), x, 0, w, kRowHeight, lineField(QString::fromLatin1(c.field)),
                               c.number ? HAlign::Right : HAlign::Left);
        // Every cell draws its right and bottom border and only the first draws its left, so
        // neighbouring cells share one vertical rule and the row forms a grid.
        t.frame.right = true;
        t.frame.bottom = true;
        t.frame.left = i == 0;
        detail.objects << t;
        x += w;
    }

    Band summary = makeBand(QStringLiteral("SummaryBand1"), BandKind::Summary, 40);
    struct Pair {
        const char *labelName;
        const char *caption;
        const char *field;
    };
    const Pair totals[] = {{"QRLabel19", "上期余额:", "balance"}, {"QRLabel21", "合计箱数:", "hjss"},
                           {"QRLabel23", "合计数量:", "hjsl"},    {"QRLabel24", "本次金额:", "amount"},
                           {"QRLabel27", "增减款项:", "deduck"},  {"QRLabel20", "本次收款:", "pay"},
                           {"QRLabel28", "结余:", "rest"}};
    // Seven equal slots across the width: about 37.06 each, a 17-wide caption followed by a value
    // box of about 20.06.
    const double pairW = W / 7;
    int n = 0;
    for (const Pair &p : totals) {
        summary.objects << label(QString::fromLatin1(p.labelName), n * pairW, 1, 17, 6, QString::fromUtf8(p.caption));
        // The value texts are numbered QRDBText40 to QRDBText46 in the order of the totals.
        summary.objects << label(QStringLiteral("QRDBText%1").arg(40 + n), n * pairW + 17, 1, pairW - 17, 6,
                                 headerField(p.field));
        ++n;
    }
    summary.objects << label(QStringLiteral("QRLabel30"), 0, 8, 20, 6, QStringLiteral("附加说明:"));
    // The remark wraps inside a 16-high box from y 8 to 24, top-aligned, so long notes stop just
    // above the freight line at 25.
    ReportObject remark = label(QStringLiteral("QRDBText50"), 20, 8, W - 20, 16, headerField("remark"));
    remark.wordWrap = true;
    remark.vAlign = VAlign::Top;
    summary.objects << remark;
    summary.objects << label(QStringLiteral("QRLabel31"), 0, 25, 16, 6, QStringLiteral("货运站:"));
    summary.objects << label(QStringLiteral("QRDBText51"), 16, 25, 84, 6, headerField("freightname"));
    summary.objects << label(QStringLiteral("QRLabel32"), 101, 25, 11, 6, QStringLiteral("电话:"));
    summary.objects << label(QStringLiteral("QRDBText52"), 112, 25, 50, 6, headerField("freighttel"));
    summary.objects << label(QStringLiteral("QRLabel33"), 0, 32, 30, 6, QStringLiteral("收货人签名："));
    summary.objects << label(QStringLiteral("QRLabel34"), 100, 32, 16, 6, QStringLiteral("制表人:"));
    // Left empty here and filled with the operator's name by prepareDomesticForm.
    summary.objects << label(QStringLiteral("QRLabel25"), 116, 32, 40, 6, QString());
    summary.objects << label(QStringLiteral("QRLabel37"), 180, 32, 30, 6, QStringLiteral("发货人："));

    l.bands << header << colHeader << detail << summary;
    return l;
}

} // namespace

Tfrroutdetail::Tfrroutdetail() : Tfrroutdetail(false) {}

Tfrroutdetail::Tfrroutdetail(bool withTax) : m_withTax(withTax)
{
    // The layout is built once per form; later relabelling changes only this form's copy.
    Qreport.setLayout(buildLayout(withTax));
}

Tfrroutdetail::~Tfrroutdetail() = default;

void Tfrroutdetail::setCaption(const QString &object, const QString &text)
{
    docform::setObjectText(Qreport, object, text);
}

QString Tfrroutdetail::caption(const QString &object) const
{
    return docform::objectText(Qreport, object);
}

void Tfrroutdetail::moveTo(const QString &object, int screenLeft)
{
    // Only the left edge moves and the width is kept; e.g. 630 × 0.2646 ≈ 166.69 mm, the left edge
    // of the plain set's price column.
    if (ReportObject *o = Qreport.layout().object(object))
        o->rect.moveLeft(screenLeft * kScreenUnitMm);
}

void Tfrroutdetail::bindField(const QString &object, const QString &field)
{
    // Replaces the object's text with a line-field reference, so it is meant for detail-band
    // texts.
    setCaption(object, lineField(field));
}

Tfrroutdetail2::Tfrroutdetail2() : Tfrroutdetail(true) {}

QString domesticLineTable(DomesticKind kind)
{
    switch (kind) {
    case DomesticKind::Sales:
        return QStringLiteral("outdetail");
    case DomesticKind::SalesReturn:
        return QStringLiteral("outbackdetail");
    case DomesticKind::DomesticOrder:
        return QStringLiteral("dhdetail");
    case DomesticKind::Purchase:
        return QStringLiteral("indetail");
    case DomesticKind::PurchaseReturn:
        return QStringLiteral("inbackdetail");
    }
    // Reached only for a value outside the five enumerators; the caller then gets an empty table
    // name.
    return {};
}

bool isCustomerSide(DomesticKind kind)
{
    return kind == DomesticKind::Sales || kind == DomesticKind::SalesReturn || kind == DomesticKind::DomesticOrder;
}

std::unique_ptr<Tfrroutdetail> createDomesticForm(DomesticKind kind, double taxrate)
{
    // A supplier-side document always gets the plain form, whatever its tax rate.
    if (isCustomerSide(kind) && taxrate != 0)
        return std::make_unique<Tfrroutdetail2>();
    return std::make_unique<Tfrroutdetail>();
}

int prepareDomesticForm(Tfrroutdetail &form, DomesticKind kind, std::shared_ptr<DataSource> header,
                        std::shared_ptr<DataSource> lines, std::shared_ptr<DataSource> company,
                        const QString &operatorName)
{
    Report &r = form.Qreport;
    r.data().bind(QStringLiteral("AQoutlist"), header);
    r.data().bind(QStringLiteral("AQoutdetail"), lines);
    r.data().bind(QStringLiteral("ATcompany"), company);

    // In the plain form QRDBText27 is the price cell, bound to dj_t by default; the supplier side
    // shows dj_r there instead.
    if (!isCustomerSide(kind))
        form.bindField(QStringLiteral("QRDBText27"), QStringLiteral("dj_r"));

    // Pages are counted from the sources as bound above, before the captions below are changed.
    const int pages = r.prepare();
    form.setCaption(QStringLiteral("QRLabel22"), QStringLiteral("共  %1 页").arg(pages));

    QString word;
    switch (kind) {
    case DomesticKind::Sales:
        word = QStringLiteral("销售单");
        break;
    case DomesticKind::SalesReturn:
        word = form.withTax() ? QStringLiteral("销售退货单") : QStringLiteral("销售退货");
        break;
    case DomesticKind::DomesticOrder:
        word = QStringLiteral("订货单");
        break;
    case DomesticKind::Purchase:
        word = QStringLiteral("进货单");
        break;
    case DomesticKind::PurchaseReturn:
        word = QStringLiteral("进货退货单");
        break;
    }
    const QVariant rebate = docform::currentValue(header.get(), "rebate");
    // When rebate is not 100, the price caption becomes 折后价 and is realigned: 572 × 0.2646 ≈
    // 151.34, the left of the taxed set's 单价 column, and 630 gives 166.69 for the plain set.
    if (toNumber(rebate) != 100) {
        const QString priceLabel = form.withTax() ? QStringLiteral("QRLabel29") : QStringLiteral("QRLabel18");
        form.setCaption(priceLabel, QStringLiteral("折后价"));
        form.moveTo(priceLabel, form.withTax() ? 572 : 630);
    }
    // The supplier side relabels the payment captions and the party name caption; Purchase's 付款金额
    // has no colon, PurchaseReturn's has one.
    if (!isCustomerSide(kind)) {
        form.setCaption(QStringLiteral("QRLabel20"), QStringLiteral("付款合计:"));
        form.setCaption(QStringLiteral("QRLabel35"), kind == DomesticKind::Purchase ? QStringLiteral("付款金额")
                                                                                     : QStringLiteral("付款金额:"));
        form.setCaption(QStringLiteral("QRLabel26"), QStringLiteral("厂家名称:"));
    }
    form.setCaption(QStringLiteral("QRLabel25"), operatorName);
    // The title is the company's name, trimmed, followed by the kind's word, e.g. a company row's
    // name plus 进货单.
    form.setCaption(QStringLiteral("QRLabel15"), defaultText(docform::currentValue(company.get(), "name")).trimmed() + word);
    r.setTitle(QStringLiteral("Marvix打印预览"));
    return pages;
}

void printDomesticDocument(DomesticKind kind, const QString &docNo, Dataset *header, Dataset *lines,
                           const std::function<void(Tfrroutdetail &)> &preview)
{
    Tfrdm *dm = frdm();
    const QString table = domesticLineTable(kind); // one of five fixed names
    // Each call closes the dataset and rebuilds its SQL and parameter from scratch, so the two
    // queries never mix; both order the lines by intno.
    auto pointLines = [&](bool withCarryOver) {
        lines->close();
        lines->clearSql();
        lines->clearParams();
        if (withCarryOver) {
            lines->addSql(QStringLiteral("select * from %1 where mainintno=:p1").arg(table));
        } else {
            // The printed lines leave out the carry-over line, whose spmc is 上期结转.
            lines->addSql(QStringLiteral("select * from %1 where mainintno=:p1 and spmc<>'上期结转'").arg(table));
        }
        lines->addSql(QStringLiteral("order by intno"));
        lines->setParam(QStringLiteral("p1"), docNo);
        lines->open();
    };
    // the editor's grid gets all lines back whatever happens in the preview
    struct Restore {
        std::function<void()> f;
        ~Restore() noexcept(false)
        {
            // Outside unwinding an error from the re-query propagates; during unwinding it is
            // swallowed so the error already in flight is not replaced.
            if (std::uncaught_exceptions() == 0) {
                f();
                return;
            }
            try {
                f();
            } catch (...) { // the first error is the one to report
            }
        }
    } restore{[&] { pointLines(true); }};

    pointLines(false);
    if (!dm->ATcompany->isActive())
        dm->ATcompany->open();
    // The tax rate comes from the header's current row only when that dataset is open; otherwise a
    // null value goes to toNumber.
    const double taxrate = toNumber(header->isActive() ? header->value(QStringLiteral("taxrate")) : QVariant());
    std::unique_ptr<Tfrroutdetail> form = createDomesticForm(kind, taxrate);
    prepareDomesticForm(*form, kind, std::make_shared<DatasetSource>(header), std::make_shared<DatasetSource>(lines),
                        std::make_shared<DatasetSource>(dm->ATcompany), session().rmxm);
    // Without a preview callback the form is prepared and then discarded when it goes out of
    // scope.
    if (preview)
        preview(*form);
}

} // namespace mx
