#pragma once
// The report engine of the run (RMReport1) and its report datasets RMDBDataSet1 … RMDBDataSet5.
// Callers point the datasets at their own just before printing or designing and never point
// them back; the last caller wins. Until then they follow the data module's AQoutwdetail,
// AQoutwlist, ATcompany, Atconfig and AQprovider.
#include "report/report.h"

namespace mx {
class Dataset;
}

namespace mx::report {

// "RMDBDataSet<n>"
QString reportDatasetName(int n);
// The shared engine; its data() holds the report datasets.
Report &RMReport1();
// Points RMDBDataSet<n> (1..5) at a dataset of the caller.
void pointReportDataset(int n, Dataset *dataset);
// Loads a layout into the shared engine by full path; adds ".rmf" when the name has no
// extension. A missing or malformed file returns false and keeps the layout it held.
bool loadReportFile(const QString &path, QString *error = nullptr);

} // namespace mx::report
