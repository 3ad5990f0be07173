#pragma once
// Layouts the window tests print through: the smallest layout that lists one field of a dataset.
#include "report/report.h"

#include <QRectF>
#include <QString>

namespace mx::test {

// A4, one data band over `dataset` with one text object showing `field` on each row.
inline report::Layout oneFieldLayout(const QString &dataset, const QString &field) {
    report::Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    report::Band b;
    b.name = QStringLiteral("MasterData1");
    b.kind = report::BandKind::MasterData;
    b.dataset = dataset;
    b.height = 8;
    report::ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.kind = report::ObjectKind::Text;
    o.rect = QRectF(0, 0, 80, 8);
    o.text = QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
    b.objects << o;
    l.bands << b;
    return l;
}

} // namespace mx::test
