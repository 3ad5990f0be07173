#include "report/engine.h"

#include "data/dm.h"

#include <QFileInfo>
#include <QPointer>

namespace mx::report {

namespace {

struct Engine {
    Report report;
    QPointer<Tfrdm> module; // the data module whose design datasets were bound
};

Engine &engine()
{
    static Engine e;
    Tfrdm *dm = frdm();
    if (dm && dm != e.module) {
        Dataset *design[5] = {dm->AQoutwdetail, dm->AQoutwlist, dm->ATcompany, dm->Atconfig, dm->AQprovider};
        for (int i = 0; i < 5; ++i)
            e.report.data().bind(reportDatasetName(i + 1), design[i]);
        e.module = dm;
    }
    return e;
}

} // namespace

QString reportDatasetName(int n) { return QStringLiteral("RMDBDataSet%1").arg(n); }

Report &RMReport1() { return engine().report; }

void pointReportDataset(int n, Dataset *dataset) { engine().report.data().bind(reportDatasetName(n), dataset); }

bool loadReportFile(const QString &path, QString *error)
{
    QString p = path;
    if (!p.isEmpty() && QFileInfo(p).suffix().isEmpty())
        p += QStringLiteral(".rmf");
    return RMReport1().loadFromFile(p, error);
}

} // namespace mx::report
