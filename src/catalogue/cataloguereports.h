#pragma once
// The catalogue's prints: the two quotations and the two picture reports over the marked
// samples (user-designable layouts), and the fixed month/year stock report.
#include "report/report.h"

#include <QString>
#include <functional>
#include <memory>

namespace mx {

class Connection;
class Dataset;

namespace ReportMsg {
inline const QString NothingMarked = QStringLiteral("没有选取打印样品,请先选取要打印的样品!");
inline const QString RestoreAsk = QStringLiteral("是否恢复默认报表?");
inline const QString Restored = QStringLiteral("默认报表恢复完毕！ ");
inline const QString RestoreFailed = QStringLiteral("请检查本系统的默认报表是否存在！ ");
inline const QString Title = QStringLiteral("提示！");
} // namespace ReportMsg

enum class CatalogueLayout { CustomerQuote, InternalQuote, Pictures, PictureSet };
// "kcsp2.rmf", "kcsp.rmf", "kcsppic.rmf", "kcsppics.rmf"
QString catalogueLayoutFile(CatalogueLayout layout);

// The list as the customer quotation reads it: sptj is the volume of the cartons in stock
// (ss × sptj); the stored carton volume is not touched.
std::shared_ptr<report::DataSource> stockVolumeSource(Dataset *list);

// Loads the layout from the report folder and binds RMDBDataSet1 to the list (through the stock
// volume for the customer quotation), RMDBDataSet3 to company and RMDBDataSet4 to config. False
// with *error when the layout cannot be read.
bool loadCatalogueLayout(report::Report &r, CatalogueLayout layout, Dataset *list, Dataset *company,
                         Dataset *config, QString *error = nullptr);

// Before a picture report: fetches from the host folder each listed sample's picture that is
// missing locally. failed() is called once per sample whose copy failed.
void fetchListedPictures(Connection &c, Dataset &list, const std::function<void()> &failed);

// The fixed stock report of the month (or the year): the samples with movements in the period,
// by article number, under the own company's name.
class Tfrrproduct1 {
public:
    Tfrrproduct1(Connection &c, bool yearly);
    report::Report Qreport;
    int rowCount() const { return m_rows; }

private:
    int m_rows = 0;
};

} // namespace mx
