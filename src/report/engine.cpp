/*
 * Holds one static Report and keeps its RMDBDataSet1 to RMDBDataSet5 in step with
 * currentReportDatasets(): each RMReport1() call rebinds or unbinds only the names whose source
 * differs. pointReportDataset writes to reportDatasets(), and loadReportFile loads into the same
 * engine.
 */
#include "report/engine.h"

#include "report/reportfiles.h"

#include <QFileInfo>
#include <utility>

namespace mx::report {

namespace {

// Two DatasetSource wrappers over one dataset count as the same, so the engine keeps its existing
// source object for that name.
bool sameSource(const DataSource *a, const DataSource *b)
{
    if (a == b)
        return true;
    const auto *da = dynamic_cast<const DatasetSource *>(a);
    const auto *db = dynamic_cast<const DatasetSource *>(b);
    return da && db && da->dataset() == db->dataset();
}

} // namespace

QString reportDatasetName(int n) { return QStringLiteral("RMDBDataSet%1").arg(n); }

Report &RMReport1()
{
    static Report engine;
    // the report datasets are kept in one place (reportDatasets()); the engine reads them as
    // they are pointed now
    const DataBindings now = currentReportDatasets();
    for (int n = 1; n <= 5; ++n) {
        const QString name = reportDatasetName(n);
        if (!sameSource(now.source(name), std::as_const(engine).data().source(name))) {
            if (now.contains(name))
                engine.data().bind(name, now.sharedSource(name));
            else
                engine.data().unbind(name);
        }
    }
    return engine;
}

void pointReportDataset(int n, Dataset *dataset) { reportDatasets().bind(reportDatasetName(n), dataset); }

bool loadReportFile(const QString &path, QString *error)
{
    QString p = path;
    // "a/b" becomes "a/b.rmf"; "a/b.txt" is kept as it is.
    if (!p.isEmpty() && QFileInfo(p).suffix().isEmpty())
        p += QStringLiteral(".rmf");
    return RMReport1().loadFromFile(p, error);
}

} // namespace mx::report
