/*
 * Builds the run's single data module: one named connection and the shared datasets, each made
 * through make() so that it joins the list that lookup by name, datasets() and disconnectAll walk.
 * The constructor publishes the module through frdm(), makes every dataset, sets which ones read
 * in pages and which check their document key on write back, and then applies the design display
 * formats. connectDatabase opens the connection and brings the schema up to date;
 * refreshConnection reopens it around ATcompany; disconnectAll closes every dataset before the
 * connection.
 */
#include "dm.h"

#include "schema.h"

namespace mx {

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so destroying an older module never clears a newer one.
static Tfrdm *g_frdm = nullptr;

Tfrdm *frdm() { return g_frdm; }

// The only place datasets are made: a dataset created elsewhere would be missing from m_all, so
// dataset(), datasets() and disconnectAll would never see it. Each runs on ADOCon and has this
// module as its QObject parent.
Dataset *Tfrdm::make(const char *name, const QString &sql) {
    auto *ds = new Dataset(&ADOCon, QString::fromLatin1(name), sql, this);
    m_all << ds;
    return ds;
}

// g_frdm is set before any dataset is made, so frdm() already returns this module while the
// datasets are being created.
Tfrdm::Tfrdm(QObject *parent) : QObject(parent), ADOCon(QStringLiteral("ADOCon")) {
    setObjectName(QStringLiteral("frdm"));
    g_frdm = this;
    AQcom = make("AQcom", {});
    AQcom1 = make("AQcom1", {});
    AQbjlist = make("AQbjlist", QStringLiteral("select * from bjlist"));
    AQbjdetail = make("AQbjdetail", QStringLiteral("select * from bjdetail"));
    AQplanlist = make("AQplanlist", QStringLiteral("select * from planlist"));
    Aqplandetail = make("Aqplandetail", QStringLiteral("select * from plandetail"));
    AQoutwlist = make("AQoutwlist", QStringLiteral("select * from outwlist"));
    AQoutwdetail = make("AQoutwdetail", QStringLiteral("select * from outwdetail"));
    // The names differ from the tables: AQoutlist reads inlist and AQoutdetail reads indetail.
    AQoutlist = make("AQoutlist", QStringLiteral("select * from inlist"));
    AQoutdetail = make("AQoutdetail", QStringLiteral("select * from indetail"));
    AQtotallist = make("AQtotallist", QStringLiteral("select * from totallist"));
    ATtotallist1 = make("ATtotallist1", QStringLiteral("select * from totallist1"));
    ATcusttotal1 = make("ATcusttotal1", QStringLiteral("select * from custtotal1"));
    AQproduct = make("AQproduct", QStringLiteral("select * from product  "));
    Aqkcsp = make("Aqkcsp",
                  QStringLiteral("select a.intno,a.pintno,a.orderid,szbj,gsbh,barcode,sphh,spmc,units,pvintno,b.id,b.name,"
                                 "tel,movetel,tel2,movetel2,fax,persondeal,addr,email,url,spbzxh,splb,dj_j,dj,l,w,h,sl_s,"
                                 "spnh,ss,sl,spmz,spzz,\n"
                                 "sptj,spds,spzs,spbs,spdate,xgdate,opname,sptime,a.remark,l1,w1,h1,spmc1,spbzxh1,"
                                 "splb1,splbh from product a,provider b where a.pvintno=b.intno"));
    // The query joins product with provider, so writes are directed to product alone, keyed by its
    // intno.
    Aqkcsp->setUpdateTable(QStringLiteral("product"), QStringLiteral("intno"));
    Aqcustomer = make("Aqcustomer", QStringLiteral("SELECT * from customer"));
    Aqcproduct = make("Aqcproduct", QStringLiteral("SELECT * from cproduct where cuintno=:intno"));
    // Ties Aqcproduct to Aqcustomer by intno, the name of the :intno parameter in Aqcproduct's
    // statement, so its rows follow the current customer.
    Aqcproduct->setMaster(Aqcustomer, QStringLiteral("intno"), QStringLiteral("intno"));
    AQprovider = make("AQprovider", QStringLiteral("SELECT * from provider"));
    AQemployee = make("AQemployee", QStringLiteral("SELECT * from employee"));
    AQbank = make("AQbank", QStringLiteral("SELECT * from bank"));
    Aqfreight = make("Aqfreight", QStringLiteral("SELECT * from freight"));
    Aqcustomertv = make("Aqcustomertv", QStringLiteral("SELECT * from customertv"));
    AQkcsptv = make("AQkcsptv", QStringLiteral("SELECT * from producttv"));
    AQhbzl = make("AQhbzl", QStringLiteral("SELECT * from hbzl"));
    AQpcyh = make("AQpcyh", QStringLiteral("SELECT * from pcyh"));
    AQpackage = make("AQpackage", QStringLiteral("SELECT * from package"));
    AQptype = make("AQptype", QStringLiteral("SELECT * from ptype"));
    AQsubtype = make("AQsubtype", QStringLiteral("SELECT * from subtype"));
    AQunits = make("AQunits", QStringLiteral("select * from units"));
    AQcountry = make("AQcountry", QStringLiteral("SELECT * from country"));
    AQmark = make("AQmark", QStringLiteral("SELECT * from mark"));
    AQexport = make("AQexport", QStringLiteral("SELECT * from export"));
    Atconfig = make("Atconfig", QStringLiteral("select * from config"));
    ATcompany = make("ATcompany", QStringLiteral("select * from company"));
    ATdateconfig = make("ATdateconfig", QStringLiteral("select * from dateconfig"));
    ATopcrl = make("ATopcrl", QStringLiteral("select * from opcrl"));
    AQoprhto = make("AQoprhto", QStringLiteral("SELECT * from oprhto"));
    AQoprhtm = make("AQoprhtm", QStringLiteral("SELECT * from oprhtm"));
    AQconfigo = make("AQconfigo", QStringLiteral("SELECT * from configo"));
    AQconfigm = make("AQconfigm", QStringLiteral("SELECT * from configm order by intno"));
    ATconfigm = make("ATconfigm", QStringLiteral("select * from configm"));
    AQconfigc = make("AQconfigc", QStringLiteral("SELECT * from configc"));
    Aqreportlst = make("Aqreportlst", QStringLiteral("select * from reportlst"));
    aqrelationjs = make("aqrelationjs", QStringLiteral("SELECT * from relationjs"));
    aqrelationda = make("aqrelationda", QStringLiteral("SELECT * from relationda"));
    ATapperror = make("ATapperror", QStringLiteral("select * from apperror"));
    atnextno = make("atnextno", QStringLiteral("select * from nextno"));
    AQcusttotal = make("AQcusttotal", QStringLiteral("select * from outdetail"));
    AQKCSPXLS = make("AQKCSPXLS", {});
    // the lists and grids over whole tables show their first screen at once and read on as they
    // scroll: an office's years of documents, samples and customers are not read at each look
    for (Dataset *d : {AQbjlist, AQplanlist, AQoutwlist, AQoutlist, Aqkcsp, Aqcustomer, AQprovider})
        d->setFetchOnDemand(true);
    // so do the report windows' rows (a year's journal, the sales summary's 150,000 lines): their
    // totals come from the fills, not from a walk over the rows; the editors' lines that share
    // the dataset are one document's, read whole in the first page
    AQoutdetail->setFetchOnDemand(true, 200);
    // a line written back must still belong to the document it was read with
    for (Dataset *d : {AQbjdetail, Aqplandetail, AQoutwdetail, AQoutdetail})
        d->setCheckFields({QStringLiteral("mainintno")});
    // Runs last because the formats dereference the dataset pointers assigned above.
    applyDesignFormats();
}

// disconnectAll closes each dataset before the connection, so no dataset is left open on a closed
// connection.
Tfrdm::~Tfrdm() {
    disconnectAll();
    if (g_frdm == this)
        g_frdm = nullptr;
}

// Case-insensitive linear search in creation order; the first match wins, and a name no dataset
// carries gives null. For example, "aqbjlist" finds AQbjlist.
Dataset *Tfrdm::dataset(const QString &name) const {
    for (Dataset *d : m_all)
        if (d->name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// The schema step runs on the same connection straight after it opens, so tables are created or
// brought up to date before any dataset reads them.
void Tfrdm::connectDatabase(const DbSettings &settings) {
    ADOCon.open(settings);
    ensureSchema(ADOCon);
}

// Only ATcompany is closed and reopened around the reconnect, so it is read again on the new
// session; the other datasets are left as they stand.
void Tfrdm::refreshConnection() {
    ATcompany->close();
    ADOCon.reconnect();
    ATcompany->open();
}

void Tfrdm::disconnectAll() {
    for (Dataset *d : m_all)
        d->close();
    ADOCon.close();
}

// Leaves the single dateconfig row in edit or append state; saving it is up to the caller. An
// empty table gets its first row here rather than an edit of nothing.
void Tfrdm::editDateconfig() {
    if (!ATdateconfig->isActive())
        ATdateconfig->open();
    if (ATdateconfig->isEmpty())
        ATdateconfig->append();
    else
        ATdateconfig->edit();
}

// Each lambda call gives one format to a list of field names. The detail and list loops cover the
// three quoted document kinds, while AQoutlist and AQoutdetail get their own "#" patterns.
void Tfrdm::applyDesignFormats() {
    const QString qty = QStringLiteral("0.#"), money = QStringLiteral("0.00"), vol = QStringLiteral("0.000"),
                  price = QStringLiteral("0.00#"), dom = QStringLiteral("#.##"), domPrice = QStringLiteral("#.#####"),
                  rate = QStringLiteral("0.##");
    auto set = [](Dataset *d, std::initializer_list<const char *> fields, const QString &fmt) {
        for (const char *f : fields)
            d->setDisplayFormat(QString::fromLatin1(f), fmt);
    };
    // The three document list headers share their total fields: quantities, weights and amount,
    // volume, and rate.
    for (Dataset *d : {AQbjlist, AQplanlist, AQoutwlist}) {
        set(d, {"hjsl", "hjss"}, qty);
        set(d, {"hjmz", "hjzz", "amount"}, money);
        set(d, {"hjtj"}, vol);
        set(d, {"hbhl"}, price);
    }
    // The matching line tables share their line fields; AQbjdetail and Aqplandetail then each
    // receive a few extra fields of their own.
    for (Dataset *d : {AQbjdetail, Aqplandetail, AQoutwdetail}) {
        set(d, {"sl", "ss", "sl_s", "spnh", "l", "w", "h"}, qty);
        set(d, {"spmz", "spzz", "amount"}, money);
        set(d, {"sptj"}, vol);
        set(d, {"dj", "dj_j"}, price);
    }
    set(AQbjdetail, {"l1", "w1", "h1"}, qty);
    set(Aqplandetail, {"css", "csl", "sl_out"}, qty);
    set(AQoutlist, {"balance", "amount", "pay", "deduck", "rest", "hjjs", "hjss", "hjsl"}, dom);
    set(AQoutlist, {"rebate", "taxrate"}, rate);
    set(AQoutlist, {"sprate"}, price);
    set(AQoutdetail, {"amount", "deduck", "pay", "rest", "sl", "ss", "sl_s", "js", "sl_j"}, dom);
    set(AQoutdetail, {"dj_w", "dj_n", "dj_r", "dj_t"}, domPrice);
    set(AQoutdetail, {"rebate", "taxrate"}, rate);
    // the catalogue grid's own list: its stock quantity keeps no format
    set(Aqkcsp, {"l", "w", "h", "l1", "w1", "h1", "sl_s", "spnh", "ss", "spzs"}, qty);
    // AQproduct and Aqcproduct share one quantity list that includes sl; Aqkcsp's own list above
    // leaves sl out.
    for (Dataset *d : {AQproduct, Aqcproduct})
        set(d, {"sl", "sl_s", "ss", "spnh", "spzs", "l", "w", "h", "l1", "w1", "h1"}, qty);
    set(AQproduct, {"sl_out_m", "sl_out_y", "sl_in_m", "sl_in_y", "rest", "restss", "factsl", "factss", "balance"},
        qty);
    // The three product views share the weight, volume and price formats, whichever quantity list
    // each received above.
    for (Dataset *d : {AQproduct, Aqkcsp, Aqcproduct}) {
        set(d, {"spmz", "spzz"}, money);
        set(d, {"sptj"}, vol);
        set(d, {"dj", "dj_j"}, price);
    }
    // Customers, providers and the bank share the balance and payment fields with the money
    // format.
    for (Dataset *d : {Aqcustomer, AQprovider, AQbank})
        set(d, {"rest", "balance", "amount", "amount_y", "pay", "pay_y", "deduck", "deduck_y", "rest0"}, money);
    for (Dataset *d : {Aqcustomer, Aqcproduct})
        set(d, {"sprate"}, price);
    set(AQhbzl, {"hbhl"}, price);
}

} // namespace mx
