#pragma once
// What the fixed forms of the summaries, ledgers, statements and the journal share: a letterhead
// with the company, the period and the title, the party's lines, ruled columns over one list, a
// summary band and the page number.
#include "report/report.h"

#include <QList>
#include <QString>

namespace mx {
class Dataset;
}

namespace mx::report {

// How a column prints its field.
enum class FormCell { Text, Date, Money, Whole };

struct FormColumn {
    QString caption;
    QString field;
    double width; // mm; 0: the rest of the line
    FormCell cell = FormCell::Text;
};

// A figure of the summary band, printed under the column of `underField`.
struct FormSum {
    QString underField;
    QString text; // an expression of the engine, or a plain text
};

// One caption and value in the party line of the letterhead.
struct FormPair {
    QString caption;
    QString value;
};

class ReportForm {
public:
    Report Qreport;

    QString text(const QString &object) const;
    void setText(const QString &object, const QString &text);
    // "汇总日期从" + from + "到" + to, in the period label.
    void setPeriod(const QString &fromText, const QString &toText);
    // The balance column of the last listed row ("0.00" when the list is empty), printed in the summary.
    static QString closingText(Dataset *list, const QString &field = QStringLiteral("rest"));

protected:
    struct Design {
        QString dataset; // the name the list is bound under
        Dataset *list = nullptr;
        Dataset *company = nullptr;
        Dataset *totals = nullptr; // bound as AQtotallist when given
        QString title;
        bool periodLabel = true;
        bool companyAddress = false; // address and telephone under the name
        QList<FormPair> party;       // empty: no party line
        QList<FormColumn> columns;
        QString sumCaption = QStringLiteral("合计：");
        QList<FormSum> sums;
        QString remarkCaption; // with remarkText, a line under the sums
        QString remarkText;
        bool landscape = false;
    };
    void build(const Design &design);
    QString money(const QString &field) const;
    QString moneySum(const QString &field) const;
    QString whole(const QString &field) const;
    QString totalsMoney(const QString &field) const;
    QString totalsWhole(const QString &field) const;
    QString m_dataset;
};

} // namespace mx::report
