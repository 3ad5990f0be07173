/*
 * Selects, loads and binds the catalogue's designable layouts, and builds the fixed stock report
 * in code. loadCatalogueLayout reads a layout file named by catalogueLayoutFile and binds the
 * list, company and config datasets under the names the layouts use. For the customer quotation
 * the list is wrapped in StockVolumeSource, which computes ss × sptj each time a row is read.
 * fetchListedPictures is meant to run before a picture report, so the files the layout shows are
 * present locally. Tfrrproduct1 queries products that moved in the month or year, lays out a
 * header, a column header and a detail band, and binds the rows under AQproduct.
 */
#include "cataloguereports.h"

#include "catalogue/cataloguelist.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "report/datasource.h"
#include "report/layout.h"
#include "report/reportfiles.h"
#include "report/statementlist.h"

namespace mx {

QString catalogueLayoutFile(CatalogueLayout layout) {
    // The switch has no default: PictureSet breaks out to the final return, and so does any value
    // not named here.
    switch (layout) {
    case CatalogueLayout::CustomerQuote:
        return QStringLiteral("kcsp2.rmf");
    case CatalogueLayout::InternalQuote:
        return QStringLiteral("kcsp.rmf");
    case CatalogueLayout::Pictures:
        return QStringLiteral("kcsppic.rmf");
    case CatalogueLayout::PictureSet:
        break;
    }
    return QStringLiteral("kcsppics.rmf");
}

namespace {

class StockVolumeSource : public report::DatasetSource {
public:
    explicit StockVolumeSource(Dataset *ds) : DatasetSource(ds) {}
    // Only the sptj column is changed; every other field passes through as the base source gives
    // it.
    QVariant value(int row, int field) const override {
        const QVariant v = DatasetSource::value(row, field);
        if (field != fieldIndex(QStringLiteral("sptj")))
            return v;
        const QVariant ss = DatasetSource::value(row, fieldIndex(QStringLiteral("ss")));
        // For ss 3 and a stored sptj of 0.12 the value read is 0.36; a null ss or sptj converts to
        // 0, so the product is 0.
        return ss.toDouble() * v.toDouble();
    }
    QString displayText(int row, int field) const override {
        // The text is built from the computed value; the base class would format the stored carton
        // volume instead.
        if (field == fieldIndex(QStringLiteral("sptj")))
            return report::defaultText(value(row, field));
        return DatasetSource::displayText(row, field);
    }
};

} // namespace

std::shared_ptr<report::DataSource> stockVolumeSource(Dataset *list) {
    return std::make_shared<StockVolumeSource>(list);
}

bool loadCatalogueLayout(report::Report &r, CatalogueLayout layout, Dataset *list, Dataset *company,
                         Dataset *config, QString *error) {
    if (!r.loadFromFile(reportFilePath(catalogueLayoutFile(layout)), error))
        return false;
    // Bindings left from an earlier layout loaded into the same report are dropped before the new
    // ones are made.
    r.data().clear();
    if (layout == CatalogueLayout::CustomerQuote)
        r.data().bind(QStringLiteral("RMDBDataSet1"), stockVolumeSource(list));
    else
        r.data().bind(QStringLiteral("RMDBDataSet1"), list);
    r.data().bind(QStringLiteral("RMDBDataSet3"), company);
    r.data().bind(QStringLiteral("RMDBDataSet4"), config);
    return true;
}

void fetchListedPictures(Connection &c, Dataset &list, const std::function<void()> &failed) {
    const QString local = localPictureFolder();
    const QString host = hostPictureFolder(c);
    // All rows are fetched first so that recordCount covers the whole list and the loop reaches
    // every sample.
    list.fetchAll();
    const int splbh = list.fieldIndex(QStringLiteral("splbh")),
              gsbh = list.fieldIndex(QStringLiteral("gsbh"));
    for (int r = 0; r < list.recordCount(); ++r)
        if (fetchHostPicture(local, host, list.value(r, splbh).toString(), list.value(r, gsbh).toString(),
                             true) == HostPicture::CopyFailed &&
            failed)
            failed();
}

Tfrrproduct1::Tfrrproduct1(Connection &c, bool yearly) {
    using namespace report;
    // The period picks the movement columns: the yearly report reads sl_in_y and sl_out_y, the
    // monthly one sl_in_m and sl_out_m.
    const QString in = yearly ? QStringLiteral("sl_in_y") : QStringLiteral("sl_in_m");
    const QString out = yearly ? QStringLiteral("sl_out_y") : QStringLiteral("sl_out_m");
    auto rows = querySource(
        c, QStringLiteral("SELECT * from product \nWHERE %1<>0 or %2<>0 order by sphh").arg(in, out));
    m_rows = rows->rowCount();
    const QString company = c.scalar(QStringLiteral("select name from company")).toString().trimmed();

    Layout l;
    l.title = QStringLiteral("产品库存报表");
    l.page.setPaper(QStringLiteral("A4"));
    l.page.margins = QMarginsF(12, 12, 10, 12);
    // W is the printable width; the remark column has width 0 below and takes whatever is left of
    // it.
    const double W = l.page.contentWidth();
    Band header = formBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 22);
    ReportObject title =
        formText(QStringLiteral("QRLabel1"), 0, 0, W, 10,
                 company + (yearly ? QStringLiteral("产品库存年报表") : QStringLiteral("产品库存月报表")),
                 HAlign::Center, 16, true);
    title.font.underline = true;
    header.objects << title;
    addPrintDateAndPage(header, 14, W);

    Band colHeader = formBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    Band detail = formBand(QStringLiteral("DetailBand1"), BandKind::MasterData, 7, QStringLiteral("AQproduct"));
    const struct {
        const char *caption;
        QString field;
        double width;
        bool number;
    } cols[] = {
        {"货  号", QStringLiteral("sphh"), 28, false},
        {"品    名", QStringLiteral("spmc"), 48, false},
        {"包装方式", QStringLiteral("spbzxh"), 24, false},
        {"库存量", QStringLiteral("sl"), 20, true},
        {"进货数量", in, 20, true},
        {"出货数量", out, 20, true},
        {"备注", QString(), 0, false},
    };
    double x = 0;
    int n = 1;
    for (const auto &col : cols) {
        // The fixed widths add up to 160 (28+48+24+20+20+20), so the remark column is W - 160
        // wide.
        const double w = col.width > 0 ? col.width : W - x;
        // Captions are named from QRLabel2 onward because QRLabel1 is already the title.
        colHeader.objects << boxed(formText(QStringLiteral("QRLabel%1").arg(n + 1), x, 0, w, 7,
                                            QString::fromUtf8(col.caption), HAlign::Center, 9, true));
        ReportObject o = boxed(
            formText(QStringLiteral("QRDBText%1").arg(n), x, 0, w, 7,
                     col.field.isEmpty() ? QString() : QStringLiteral("[AQproduct.\"%1\"]").arg(col.field),
                     col.number ? HAlign::Right : HAlign::Left));
        if (col.number)
            o.format = QStringLiteral("0.##");
        detail.objects << o;
        x += w;
        ++n;
    }
    l.bands << header << colHeader << detail;
    Qreport.setLayout(l);
    // The name must match the data name given to the detail band, or the band has no rows to
    // print.
    Qreport.data().bind(QStringLiteral("AQproduct"), rows);
    Qreport.setTitle(QStringLiteral("Marvix打印预览"));
}

} // namespace mx
