/*
 * A read-only grid over the page's own cproduct rows, made from the editor's Aqcproduct. showPage
 * points those rows at the header's customer and, when the current line has one, at its sample.
 * pickClick copies the chosen row's sample columns into the editor's current line with
 * setCurrentLineFields, then closes the rows and goes back to the first page, so showPage has to
 * run again before the next pick. The button and a double click both call pickClick inside the
 * editor's guarded wrapper.
 */
#include "historypage.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "exportdetail.h"
#include "kit/ui/documentwindow.h"
#include "shell/ui/prompts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

namespace {
// Shown both when the editor has no line and when the history holds no row.
const QString kNoHistory = QStringLiteral("报价明细表没有记录或历史报价没有数据！");
}

CustomerHistoryPage::CustomerHistoryPage(ExportEditor *editor) : QWidget(editor), m_editor(editor) {
    setObjectName(QStringLiteral("TabSheet3"));
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setToolTip(QStringLiteral("双击某行则选取相应历史报价到明细单。"));
    m_rows = ownRows(editor->dm().Aqcproduct, QStringLiteral("SELECT * from cproduct"), this);
    // the name the history picker finds them by under its opener
    m_rows->setObjectName(QStringLiteral("CustomerHistoryRows"));
    m_model = new DatasetModel(m_rows, this);
    m_model->setReadOnly(true);
    const QList<QPair<const char *, const char *>> cols = {{"spdate", "报价日期"},
                                                           {"gsbh", "公司编号"},
                                                           {"sphh", "货号"},
                                                           {"spmc", "品名"},
                                                           {"spbzxh", "包装方式"},
                                                           {"dj_j", "出厂价"},
                                                           {"dj", "单价"},
                                                           {"hbzl", "货币种类"},
                                                           {"sprate", "汇率"},
                                                           {"l", "长"},
                                                           {"w", "宽"},
                                                           {"h", "高"},
                                                           {"sl_s", "数量/箱"},
                                                           {"spnh", "内盒个数"},
                                                           {"spmz", "毛重"},
                                                           {"spzz", "净重"},
                                                           {"sptj", "材积"},
                                                           {"spmc1", "英文名称"},
                                                           {"spbzxh1", "英文包装方式"}};
    QList<DatasetModel::Column> mc;
    for (const auto &[f, t] : cols)
        mc.append({QString::fromLatin1(f), QString::fromUtf8(t), true});
    m_model->setColumns(mc);
    DBGrid2->setModel(m_model);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->verticalHeader()->setDefaultSectionSize(22);
    Button1 = new QPushButton(QStringLiteral("选取历史价"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DBGrid2, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    lay->addLayout(row);
    // the pick writes into the editor's line: the editor's own handler, holding its document
    connect(Button1, &QPushButton::clicked, this, [this] { m_editor->guarded([this] { pickClick(); }); });
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { m_editor->guarded([this] { pickClick(); }); });
}

void CustomerHistoryPage::showPage() {
    Dataset *lines = m_editor->lines();
    // With no active or non-empty lines nothing is re-queried, and the grid keeps what it held
    // before, closed if leavePage ran.
    if (!lines->isActive() || lines->isEmpty())
        return;
    Dataset *h = m_rows;
    h->close();
    // The SQL and its parameters are rebuilt from nothing on every showing, so a sample filter
    // from an earlier line never carries over.
    h->clearSql();
    h->clearParams();
    h->addSql(QStringLiteral("SELECT * from cproduct WHERE (cuintno=:intno)"));
    // the customer as the header holds it; a document without a customer yet shows nothing
    const QString customerKey = m_editor->header()->isActive()
                                    ? m_editor->header()->value(QStringLiteral("customerintno")).toString()
                                    : QString();
    h->setParam(QStringLiteral("intno"), customerKey);
    const QString sample = lines->value(QStringLiteral("spintno")).toString();
    if (!sample.isEmpty()) {
        // The key is bound as it stands, with no wildcards added.
        h->addSql(QStringLiteral(" and (spintno like :p1)"));
        h->setParam(QStringLiteral("p1"), sample);
    }
    h->open();
}

void CustomerHistoryPage::leavePage() {
    m_rows->close();
}

void CustomerHistoryPage::pickClick() {
    Dataset *lines = m_editor->lines();
    Dataset *h = m_rows;
    // Either side empty gives the message, and the code still falls through to leave the page.
    if (!lines->isActive() || lines->isEmpty() || !h->isActive() || h->isEmpty()) {
        inform(m_editor, kNoHistory);
    } else if (m_editor->lineWritable()) {
        // The sample columns as sampleLineFields fills them, with pvid in place of pvintno; a
        // quotation adds l1, w1 and h1.
        QStringList cols = {"spintno", "pvid",    "gsbh", "sphh", "spmc", "spmc1", "units",
                            "spbzxh",  "spbzxh1", "l",    "w",    "h",    "sl_s",  "spds",
                            "spnh",    "spmz",    "spzz", "sptj", "dj_j", "dj",    "splbh"};
        if (m_editor->kind() == ExportKind::Quotation)
            cols << "l1"
                 << "w1"
                 << "h1";
        QVariantMap f;
        for (const QString &c : cols)
            f.insert(c, h->value(c));
        // one carton; quantity and amount follow at the next 刷新
        f.insert(QStringLiteral("ss"), 1);
        m_editor->setCurrentLineFields(f);
    }
    // Closing the rows here empties the grid until the page is shown again.
    leavePage();
    m_editor->showFirstPage();
}

} // namespace mx
