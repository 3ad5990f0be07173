/*
 * Runs the search list of one money document kind (receipt, payment or transfer) on top of
 * DocumentListWindow. The kind picks the party's search fields and column titles, and a few
 * differences in behaviour. findbillClick checks and normalizes the typed search text before
 * handing it to runSearch. Documents open through createMoneyEditor, with this window as their
 * owner. createMoneyList picks the concrete list class for a kind.
 */
#include "getlist.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/ui/outlist.h"
#include "getdetail.h"
#include "kit/ui/documentwindow.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

namespace {
const QString kDate = QStringLiteral("日期");
const QString kNumber = QStringLiteral("单据号");
const QString kEmployee = QStringLiteral("负责人");
const QString kSummary = QStringLiteral("摘要");
} // namespace

namespace {
// the party's words: code and name column titles, and the field box's name item
struct PartyWords {
    QString codeTitle, nameTitle, nameItem;
};
// Receipt and Payment get their own words; every other kind, the transfer included, gets the
// receiving-bank words.
PartyWords partyWords(DocKind kind) {
    switch (kind) {
    case DocKind::Receipt:
        return {QStringLiteral("客户号"), QStringLiteral("客户名"), QStringLiteral("客户名")};
    case DocKind::Payment:
        return {QStringLiteral("供应商号"), QStringLiteral("供应商名称"), QStringLiteral("供应商名")};
    default:
        return {QStringLiteral("转入银行号"), QStringLiteral("转入银行名称"), QStringLiteral("转入银行名")};
    }
}
} // namespace

// The search fields offer nameItem for the name, while the column shows nameTitle; for a payment
// these differ (供应商名 against 供应商名称).
MoneyListWindow::MoneyListWindow(Tfrdm &dm, DocKind kind, QWidget *owner)
    : DocumentListWindow(
          dm, kind, owner,
          {kNumber, kDate, partyWords(kind).codeTitle, partyWords(kind).nameItem, kEmployee, kSummary},
          {{QStringLiteral("intno"), QStringLiteral("单号"), true},
           {QStringLiteral("billdate"), kDate, true},
           {QStringLiteral("customerid"), partyWords(kind).codeTitle, true},
           {QStringLiteral("customername"), partyWords(kind).nameTitle, true},
           {QStringLiteral("employeename"), kEmployee, true},
           {QStringLiteral("summary"), kSummary, true}}) {
    if (kind == DocKind::Payment) {
        // the payment list starts the search text afresh on every change of the field
        connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
            Edit12->clear();
            Edit12->setFocus();
        });
    }
}

MoneyListWindow::~MoneyListWindow() = default;

void MoneyListWindow::findbillClick() {
    // A search started while the window is closing does nothing.
    if (m_closing)
        return;
    const bool receipt = m_kind == DocKind::Receipt;
    const QString criterion = ComboBox1->currentText().trimmed();
    const QString raw = Edit12->text();
    QString value = raw.trimmed();
    QDate date;
    // A date is parsed only for the date field with non-empty text; an empty date search runs
    // unfiltered.
    if (criterion == kDate && !value.isEmpty()) {
        date = parseShortDate(value);
        if (!date.isValid()) {
            // Payment and transfer lists show the bad text, put focus back in the box and abort
            // quietly.
            if (!receipt) {
                inform(this, Edit12->text() + QStringLiteral("是无效日期!"));
                Edit12->setFocus();
                throw Abort();
            }
            // the receipt list reports the conversion error
            throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(raw));
        }
    }
    // A document number is padded and written back into the box; if it pads to ten zeros, the
    // search runs without a filter.
    bool filter = !value.isEmpty();
    if (criterion == kNumber) {
        value = padDocNumber(value);
        Edit12->setText(value);
        filter = value != QStringLiteral("0000000000");
    }
    // the payment and transfer lists find names by their beginning
    runSearch(criterion, value, date, filter, !receipt);
}

QWidget *MoneyListWindow::createEditor(const OpenRequest &request) {
    return createMoneyEditor(m_dm, m_kind, this, request);
}

// Closing the list refreshes the data module's connection.
void MoneyListWindow::releaseOnClose() {
    m_dm.refreshConnection();
}

bool MoneyListWindow::enterSearches() const {
    // the receipt list takes a date from the date picker only
    return m_kind != DocKind::Receipt;
}

// Any kind other than Receipt or Payment gets the transfer list.
MoneyListWindow *createMoneyList(Tfrdm &dm, DocKind kind, QWidget *owner) {
    switch (kind) {
    case DocKind::Receipt:
        return new Tfrgetlist(dm, owner);
    case DocKind::Payment:
        return new Tfrputlist(dm, owner);
    default:
        return new Tfrtranlist(dm, owner);
    }
}

} // namespace mx
