/*
 * Implements the builder that all the fixed forms share. build turns a Design into five bands
 * (letterhead, ruled column captions, one detail row per list record, a summary band and a
 * page-number footer), installs them in Qreport, and binds the list, company and totals datasets
 * under the names the cell expressions use. The helpers money, moneySum and whole write engine
 * expressions that name m_dataset, so they give the right source only once m_dataset holds the
 * design's name. text and setText reach objects by name in the installed layout. closingText is
 * static and reads the list directly.
 */
#include "reportformkit.h"

#include "data/dataset.h"
#include "data/format.h"
#include "report/datasource.h"
#include "report/layout.h"
#include "report/statementlist.h"

#include <memory>

namespace mx::report {

QString ReportForm::text(const QString &object) const {
    const ReportObject *o = Qreport.layout().object(object);
    // A name that no object carries reads as an empty string rather than failing.
    return o ? o->text : QString();
}

void ReportForm::setText(const QString &object, const QString &t) {
    // A missing object is ignored without a sign, for example when setPeriod is called on a form
    // whose Design turned periodLabel off.
    if (ReportObject *o = Qreport.layout().object(object))
        o->text = t;
}

void ReportForm::setPeriod(const QString &fromText, const QString &toText) {
    setText(QStringLiteral("QRLabelPeriod"),
            QStringLiteral("汇总日期从") + fromText + QStringLiteral("到") + toText);
}

QString ReportForm::closingText(Dataset *list, const QString &field) {
    // A null, closed or empty list, or a list without the field, reads "0.00", so the summary
    // always shows a figure.
    if (!list || !list->isActive() || list->isEmpty())
        return QStringLiteral("0.00");
    const int col = list->fieldIndex(field);
    if (col < 0)
        return QStringLiteral("0.00");
    // as every other figure of the forms: a settled balance reads 0.00, never -0.00
    return formatFloat(QStringLiteral("0.00"), list->value(list->recordCount() - 1, col).toDouble());
}

QString ReportForm::money(const QString &field) const {
    // Example: with m_dataset "AQoutlist" and field "rest", the result is
    // [FORMATFLOAT('0.00',AQoutlist."rest")].
    return QStringLiteral("[FORMATFLOAT('0.00',%1.\"%2\")]").arg(m_dataset, field);
}
QString ReportForm::moneySum(const QString &field) const {
    return QStringLiteral("[FORMATFLOAT('0.00',SUM(%1.\"%2\"))]").arg(m_dataset, field);
}
QString ReportForm::whole(const QString &field) const {
    return QStringLiteral("[FORMATFLOAT('0',%1.\"%2\")]").arg(m_dataset, field);
}
QString ReportForm::totalsMoney(const QString &field) const {
    // The totals helpers always name AQtotallist, which build binds only when Design::totals is
    // given.
    return QStringLiteral("[FORMATFLOAT('0.00',AQtotallist.\"%1\")]").arg(field);
}
QString ReportForm::totalsWhole(const QString &field) const {
    return QStringLiteral("[FORMATFLOAT('0',AQtotallist.\"%1\")]").arg(field);
}

void ReportForm::build(const Design &s) {
    // This is set first so that the money and whole calls in the column loop below name this
    // design's dataset.
    m_dataset = s.dataset;
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    l.page.landscape = s.landscape;
    l.page.margins = QMarginsF(10, 12, 10, 12);
    const double W = l.page.contentWidth();

    Band header;
    header.name = QStringLiteral("PageHeader1");
    header.kind = BandKind::PageHeader;
    // y collects the letterhead's height as the lines are added. Example with no address, a period
    // label and a party line: 10 (company) + 10 (title) + 7 (period) + 7 (party) + 7 (print date)
    // = 41 mm.
    double y = 0;
    header.objects << formText(QStringLiteral("QRDBText20"), 0, y, W, 9,
                               QStringLiteral("[ATcompany.\"name\"]"), HAlign::Center, 14, true);
    y += 10;
    if (s.companyAddress) {
        header.objects << formText(QStringLiteral("QRDBText21"), 0, y, W, 6,
                                   QStringLiteral("[ATcompany.\"addr\"]  [ATcompany.\"tel1\"]"),
                                   HAlign::Center);
        y += 7;
    }
    header.objects << formText(QStringLiteral("QRLabel1"), 0, y, W, 9, s.title, HAlign::Center, 14, true);
    y += 10;
    if (s.periodLabel) {
        header.objects << formText(QStringLiteral("QRLabelPeriod"), 0, y, W, 6, QString(), HAlign::Center);
        y += 7;
    }
    if (!s.party.isEmpty()) {
        // The pairs share the width equally. In each pair, the caption takes the first 22 mm and
        // the value takes the rest. Example: three pairs on a 277 mm line give about 92.3 mm each,
        // so each value gets about 70.3 mm.
        const double w = W / s.party.size();
        for (int i = 0; i < s.party.size(); ++i) {
            header.objects << formText(QStringLiteral("QRLabelParty%1").arg(i + 1), w * i, y, 22, 6,
                                       s.party[i].caption);
            header.objects << formText(QStringLiteral("QRTextParty%1").arg(i + 1), w * i + 22, y, w - 22, 6,
                                       s.party[i].value);
        }
        y += 7;
    }
    header.objects << formText(QStringLiteral("QRLabel12"), 0, y, 18, 6, QStringLiteral("打印日期:"));
    header.objects << formText(QStringLiteral("QRSysData1"), 18, y, 30, 6,
                               QStringLiteral("[FORMATDATETIME('yyyy-mm-dd',DATE)]"));
    y += 7;
    header.height = y;

    Band colHeader = makeBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    Band detail = makeBand(QStringLiteral("DetailBand1"), BandKind::MasterData, 7, s.dataset);
    detail.stretch = true;
    // The sum line sits at y 1. The remark line, when there is one, sits at y 8, which is why the
    // band grows from 8 to 15 mm.
    Band summary = makeBand(QStringLiteral("SummaryBand1"), BandKind::Summary, s.remarkCaption.isEmpty() ? 8 : 15);
    summary.objects << formText(QStringLiteral("QRLabelSum"), 0, 1, 20, 6, s.sumCaption, HAlign::Left, 9,
                                true);
    double x = 0;
    for (const FormColumn &c : s.columns) {
        // A width of 0 or less takes what is left after the columns before it.
        const double w = c.width > 0 ? c.width : W - x;
        QString t;
        // Money and Whole figures align right by default; the Text and Date branches switch to
        // left.
        HAlign a = HAlign::Right;
        switch (c.cell) {
        case FormCell::Text:
            t = QStringLiteral("[%1.\"%2\"]").arg(s.dataset, c.field);
            a = HAlign::Left;
            break;
        case FormCell::Date:
            t = QStringLiteral("[FORMATDATETIME('yyyy-mm-dd',%1.\"%2\")]").arg(s.dataset, c.field);
            a = HAlign::Left;
            break;
        case FormCell::Money:
            t = money(c.field);
            break;
        case FormCell::Whole:
            t = whole(c.field);
            break;
        }
        colHeader.objects << boxed(
            formText(QStringLiteral("QRLabel_") + c.field, x, 0, w, 7, c.caption, HAlign::Center, 9, true));
        // a long name goes on to further lines rather than being cut at its column, and the row's
        // ruled cells grow with it
        ReportObject cell = boxed(formText(QStringLiteral("QRDBText_") + c.field, x, 0, w, 7, t, a));
        // Only Text cells wrap. All cells stretch, so the cells of one row keep a common height
        // when one of them wraps.
        cell.wordWrap = c.cell == FormCell::Text;
        cell.stretch = true;
        detail.objects << cell;
        // A sum is printed only under the column whose field equals its underField. A sum naming
        // no column prints nothing, and two sums naming the same field print at the same place.
        for (const FormSum &sum : s.sums)
            if (sum.underField == c.field)
                summary.objects << formText(QStringLiteral("QRExpr_") + c.field, x, 1, w, 6, sum.text,
                                            HAlign::Right);
        x += w;
    }
    if (!s.remarkCaption.isEmpty()) {
        summary.objects << formText(QStringLiteral("QRLabelRemark"), 0, 8, 20, 6, s.remarkCaption);
        summary.objects << formText(QStringLiteral("QRTextRemark"), 20, 8, W - 20, 6, s.remarkText);
    }

    Band footer = makeBand(QStringLiteral("PageFooter1"), BandKind::PageFooter, 8);
    // The footer's three objects end at the right margin: 第 at W-24, the page number at W-18, and
    // 页 in the last 6 mm.
    footer.objects << formText(QStringLiteral("QRLabel13"), W - 24, 1, 6, 6, QStringLiteral("第"),
                               HAlign::Right);
    footer.objects << formText(QStringLiteral("QRSysData2"), W - 18, 1, 12, 6, QStringLiteral("[PAGE#]"),
                               HAlign::Center);
    footer.objects << formText(QStringLiteral("QRLabel14"), W - 6, 1, 6, 6, QStringLiteral("页"));

    l.bands << header << colHeader << detail << summary << footer;
    Qreport.setLayout(l);
    // The list is bound under Design::dataset, the same name the cell expressions use. ATcompany
    // and AQtotallist are bound only when their datasets are given.
    Qreport.data().bind(s.dataset, std::make_shared<DatasetSource>(s.list));
    if (s.company)
        Qreport.data().bind(QStringLiteral("ATcompany"), std::make_shared<DatasetSource>(s.company));
    if (s.totals)
        Qreport.data().bind(QStringLiteral("AQtotallist"), std::make_shared<DatasetSource>(s.totals));
    Qreport.setTitle(QStringLiteral("Marvix打印预览"));
}

} // namespace mx::report
