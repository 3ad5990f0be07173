#pragma once
// Printing in the window tests: the smallest layout that lists one field of a dataset, and the
// text of a prepared report.
#include "report/report.h"

#include <QDir>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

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

// Every text of the report's pages joined by '|'; its first page saved as `shot` in the temporary
// folder to look at.
inline QString pageText(report::Report &r, const QString &shot) {
    r.prepare();
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const report::PageItem &i : r.pageItems(p))
            out << i.text;
    r.renderPage(0, 60).save(QDir::temp().filePath(shot));
    return out.join(QLatin1Char('|'));
}

} // namespace mx::test
