/*
 * Reads the options row of the configuration dataset and spreads it over the run: the date
 * separator and format go into the shared date state, the five number formats onto the data
 * module's fields, and two values into the session. applyDisplayFormats maps each format to the
 * fields of its kind across the datasets that carry them, each mapping going through put.
 */
#include "displayformats.h"

#include "data/dm.h"
#include "dateformat.h"
#include "session.h"

#include <initializer_list>

namespace mx {

namespace {
// Crosses the two lists: each field name is set on each dataset, so two datasets and three fields
// make six calls.
void put(std::initializer_list<Dataset *> sets, std::initializer_list<const char *> fields, const QString &fmt) {
    for (Dataset *d : sets)
        for (const char *f : fields)
            d->setDisplayFormat(QString::fromLatin1(f), fmt);
}
} // namespace

void applyDisplayFormats(Tfrdm &dm, const OptionFormats &f) {
    // money
    put({dm.AQoutlist}, {"balance", "amount", "pay", "deduck", "rest"}, f.amount);
    put({dm.AQoutdetail}, {"amount", "deduck", "pay", "rest"}, f.amount);
    put({dm.AQoutwlist, dm.AQoutwdetail, dm.AQplanlist, dm.AQbjlist, dm.AQbjdetail, dm.Aqplandetail}, {"amount"},
        f.amount);
    put({dm.AQproduct}, {"sptj"}, f.amount); // the sample volume of the catalogue shows as an amount
    put({dm.Aqcustomer, dm.AQprovider, dm.AQbank},
        {"rest", "balance", "amount", "amount_y", "pay", "pay_y", "deduck", "deduck_y"}, f.amount);
    // quantities
    put({dm.AQoutlist}, {"hjjs", "hjss", "hjsl"}, f.qty);
    put({dm.AQoutdetail}, {"sl", "ss", "sl_s", "js", "sl_j"}, f.qty);
    put({dm.AQoutwlist, dm.AQplanlist, dm.AQbjlist}, {"hjsl", "hjss"}, f.qty);
    put({dm.AQoutwdetail, dm.AQbjdetail, dm.Aqplandetail}, {"sl", "ss", "sl_s"}, f.qty);
    put({dm.Aqkcsp}, {"sl_s", "ss"}, f.qty);
    put({dm.Aqcproduct}, {"sl_s"}, f.qty);
    put({dm.AQproduct}, {"sl", "sl_s", "sl_out_m", "sl_out_y", "sl_in_m", "sl_in_y", "rest"}, f.qty);
    // prices
    put({dm.AQoutdetail}, {"dj_w", "dj_n", "dj_r", "dj_t"}, f.price);
    put({dm.AQoutwdetail, dm.AQbjdetail, dm.Aqplandetail, dm.Aqkcsp, dm.Aqcproduct}, {"dj", "dj_j"}, f.price);
    // weights
    put({dm.AQoutwlist, dm.AQplanlist, dm.AQbjlist}, {"hjmz", "hjzz"}, f.weight);
    put({dm.AQoutwdetail, dm.AQbjdetail, dm.Aqplandetail, dm.Aqkcsp, dm.Aqcproduct, dm.AQproduct}, {"spmz", "spzz"},
        f.weight);
    // volumes
    put({dm.AQoutwlist, dm.AQplanlist, dm.AQbjlist}, {"hjtj"}, f.volume);
    // The same field name sptj takes the volume format here, while in AQproduct above it takes the
    // amount format.
    put({dm.AQoutwdetail, dm.AQbjdetail, dm.Aqplandetail, dm.Aqkcsp, dm.Aqcproduct}, {"sptj"}, f.volume);
}

QString applyConfigOptions(Tfrdm &dm) {
    Dataset *cfg = dm.Atconfig;
    // Closed before its design statement is restored and opened again, and closed after reading,
    // so the dataset ends closed whatever state it came in.
    cfg->close();
    cfg->restoreDesignSql();
    cfg->open();
    QString picture;
    // With no config row every setting keeps its earlier value and the picture name comes back
    // empty.
    if (!cfg->isEmpty()) {
        setDateSeparator(cfg->field(QStringLiteral("dateseparator")).asString() == QLatin1String("-")
                             ? QLatin1Char('-')
                             : QLatin1Char('.'));
        setShortDateFormat(cfg->field(QStringLiteral("dateformat")).asString());
        // The braces fill OptionFormats in member order, so the five fields map to amount, qty,
        // price, weight and volume; a blank dateformat above falls back to the ISO format inside
        // setShortDateFormat.
        applyDisplayFormats(dm, {cfg->field(QStringLiteral("amountformat")).asString(),
                                 cfg->field(QStringLiteral("qtyformat")).asString(),
                                 cfg->field(QStringLiteral("priceformat")).asString(),
                                 cfg->field(QStringLiteral("weightformat")).asString(),
                                 cfg->field(QStringLiteral("qtypformat")).asString()});
        session().BarcodeFromCode = cfg->field(QStringLiteral("bcszbj")).asString();
        session().ImeName = cfg->field(QStringLiteral("imename")).asString().trimmed();
        picture = cfg->field(QStringLiteral("picfilename")).asString().trimmed();
    }
    cfg->close();
    return picture;
}

} // namespace mx
