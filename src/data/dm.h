#pragma once
#include "connection.h"
#include "dataset.h"

#include <QList>
#include <QObject>

namespace mx {

// The data module: the one connection and every dataset two or more windows share.
class Tfrdm : public QObject {
    Q_OBJECT
public:
    explicit Tfrdm(QObject *parent = nullptr);
    ~Tfrdm() override;

    // Connects (creating or bringing the schema up to date) with the given settings.
    void connectDatabase(const DbSettings &settings);
    // Close ATcompany, disconnect, connect again, open ATcompany.
    void refreshConnection();
    // Closes every dataset and the connection for good (exit backup).
    void disconnectAll();

    // The dateconfig row, appended at the first edit when the table is empty.
    void editDateconfig();

    // Design display formats of the numeric fields, before the options replace some of them.
    void applyDesignFormats();

    QList<Dataset *> datasets() const { return m_all; }
    Dataset *dataset(const QString &name) const;

    Connection ADOCon;

    Dataset *AQcom, *AQcom1;
    Dataset *AQbjlist, *AQbjdetail, *AQplanlist, *Aqplandetail, *AQoutwlist, *AQoutwdetail;
    Dataset *AQoutlist, *AQoutdetail;
    Dataset *AQtotallist, *ATtotallist1, *ATcusttotal1;
    Dataset *AQproduct, *Aqkcsp;
    Dataset *Aqcustomer, *Aqcproduct;
    Dataset *AQprovider, *AQemployee, *AQbank, *Aqfreight;
    Dataset *Aqcustomertv, *AQkcsptv;
    Dataset *AQhbzl, *AQpcyh, *AQpackage, *AQptype, *AQsubtype, *AQunits, *AQcountry, *AQmark, *AQexport;
    Dataset *Atconfig, *ATcompany, *ATdateconfig;
    Dataset *ATopcrl, *AQoprhto, *AQoprhtm, *AQconfigo, *AQconfigm, *ATconfigm, *AQconfigc;
    Dataset *Aqreportlst, *aqrelationjs, *aqrelationda;
    Dataset *ATapperror, *atnextno, *AQcusttotal, *AQKCSPXLS;

private:
    Dataset *make(const char *name, const QString &sql);
    QList<Dataset *> m_all;
};

// The one data module of the run (null before it is created).
Tfrdm *frdm();

} // namespace mx
