#pragma once
// The seven summary windows: the posted lines of one document kind over the period, their sums in
// the totals boxes, and the print. Sales and sales returns filter by product and currency too and
// group by product.
#include "reportwindow.h"

#include "accounts/summaries.h"
#include "domestic/billkinds.h"

#include <QMap>

class QComboBox;

namespace mx {

class SummaryWindow : public ReportWindow {
    Q_OBJECT
public:
    DocKind kind() const { return m_kind; }
    // The totals box of a totallist column (hjss, hjsl, amount, deduck, pay, rest); null when none.
    QLineEdit *totalBox(const QString &column) const { return m_totals.value(column); }

    void FormShow();
    void Button1Click(); // 分类汇总 (sales and sales returns)
    void partyCodeLeft() override;

    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *groupButton = nullptr;

protected:
    SummaryWindow(Tfrdm &dm, DocKind kind, QWidget *owner);
    void doRefresh() override;
    void doPrint() override;
    void restoreDatasets() override;
    void showEvent(QShowEvent *e) override;

private:
    SummaryCriteria criteria() const;
    void showTotals(const SummaryTotals &t);
    DocKind m_kind;
    QMap<QString, QLineEdit *> m_totals;
    QMap<QString, int> m_decimals;
    bool m_shown = false;
};

} // namespace mx
