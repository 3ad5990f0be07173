// The windows of the rights policy's amounts rules, one row per rule and window, read from the
// program's table: opened as an operator without the key's amounts right by the path an operator
// takes, every line column the rule names is a hidden column of the window's grid, and every field
// it names has a box marked with it, hidden or masked. A field no box is marked with would be
// shown by a window that hides "the rule's boxes". Runs on both engines.
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "accounts/ui/register.h"
#include "accounts/ui/stock.h"
#include "admin/rightspolicy.h"
#include "admin/ui/register.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/samplerules.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/probj.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/grouptreeview.h"
#include "partners/ui/bank.h"
#include "partners/ui/cproductedit.h"
#include "partners/ui/customer.h"
#include "partners/ui/custsamplepage.h"
#include "partners/ui/register.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <memory>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

const QString kOp = QStringLiteral("007");

// A customer with a sample of its own, a manufacturer with the sample, an account, two currencies.
void fill(Tfrdm &dm) {
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.sampleTree = false;
        p.customerTree = false;
    });
    Connection &c = dm.ADOCon;
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{S("persondeal"), S("王先生")}});
    const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
    SampleForm f;
    f.gsbh = S("T1001");
    f.sphh = S("T1001");
    f.spmc = S("毛绒玩具");
    f.dj = S("2.5");
    f.dj_j = S("1.2");
    f.sl_s = S("24");
    const QString sample = test::addSample(dm, maker, f);
    c.exec(
        S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, dj_j, sl_s, orderid, "
          "pintno, pvid, pvintno) select '0000000001', :cu, intno, gsbh, sphh, spmc, :f, dj, dj_j, sl_s, "
          "orderid, pintno, :pv, pvintno from product where intno=:k"),
        {{S("cu"), customer.key}, {S("f"), false}, {S("pv"), maker.code}, {S("k"), sample}});
    // given to the operator of the test; balances to hide
    c.exec(S("update customer set oprht=:o, balance=321.5"), {{S("o"), kOp}});
    c.exec(S("update provider set balance=654.5"));
    c.exec(S("update bank set name = '现金', hbzl = 'RMB', balance = 1234.5 where id = '101'"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'RMB', 1)"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('2', 'USD', 6.5)"));
}

// The grid column of a field, through the proxies a grid may show its dataset by; -1 when the
// grid does not show it.
int columnOf(QTableView *v, const QString &field) {
    QAbstractItemModel *m = v->model();
    QList<QAbstractProxyModel *> proxies;
    while (auto *p = qobject_cast<QAbstractProxyModel *>(m)) {
        proxies.prepend(p);
        m = p->sourceModel();
    }
    auto *dm = qobject_cast<DatasetModel *>(m);
    if (!dm)
        return -1;
    int col = dm->columnOf(field);
    for (QAbstractProxyModel *p : proxies) {
        if (col < 0)
            break;
        col = p->mapFromSource(p->sourceModel()->index(0, col)).column();
    }
    return col;
}

// Whether the operator can bring the widget into sight in the window: every widget above it shown,
// a page of a page control counting while it is one of the control's pages.
bool reachable(QWidget *x, QWidget *w) {
    for (QWidget *p = x; p && p != w; p = p->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget())) {
            if (stack->indexOf(p) < 0)
                return false;
        } else if (p->isHidden()) {
            return false;
        }
    }
    return true;
}

// What the window shows of what the rule hides; `seen` gathers the rule's columns and fields the
// window has.
QStringList shown(QWidget *w, const AmountsRule &r, QSet<QString> &seen) {
    QStringList out;
    for (const QString &f : r.lines)
        for (QTableView *v : w->findChildren<QTableView *>()) {
            const int col = v->window() == w && reachable(v, w) ? columnOf(v, f) : -1;
            if (col < 0)
                continue;
            seen << f;
            if (!v->isColumnHidden(col))
                out << S("%1: column %2 of %3 shown").arg(w->objectName(), f, v->objectName());
        }
    for (const QString &f : r.fields)
        for (QWidget *b : amountBoxes(w, {f})) {
            if (b->window() != w)
                continue;
            seen << f;
            // masked by echo or by "$" signs in place of the figure
            auto *e = qobject_cast<QLineEdit *>(b);
            const bool masked = e && (e->echoMode() != QLineEdit::Normal ||
                                      !e->text().contains(QRegularExpression(S("[1-9]"))));
            if (reachable(b, w) && !masked)
                out << S("%1: %2 (%3) shown").arg(w->objectName(), b->objectName(), f);
        }
    return out;
}

// The windows the operator opens, from `main`; each opener returns the window of the form.
using Opener = std::function<QWidget *(Tfrdm &, QWidget &)>;

QWidget *domestic(Tfrdm &dm, QWidget &main, DocKind kind) {
    test::prepareList(dm, kind);
    DomesticListWindow *l = createDomesticList(dm, kind, &main);
    l->show();
    l->ToolButton5->trigger();
    return test::visibleChildOf<DomesticEditor>(l);
}

QWidget *money(Tfrdm &dm, QWidget &main, DocKind kind) {
    test::prepareList(dm, kind);
    MoneyListWindow *l = createMoneyList(dm, kind, &main);
    l->show();
    l->ToolButton5->trigger();
    return test::visibleChildOf<MoneyEditor>(l);
}

QWidget *exportEditor(Tfrdm &dm, QWidget &main, ExportKind kind) {
    test::prepareList(dm, kind);
    ExportListWindow *l = createExportList(dm, kind, &main);
    l->show();
    l->ToolButton5->trigger();
    return test::visibleChildOf<ExportEditor>(l);
}

// 明细 of the catalogue's sample.
Tfrkcspdetail *catalogueSample(Tfrdm &dm, QWidget &main) {
    openCatalogueList(*dm.Aqkcsp);
    dm.Aqkcsp->first();
    main.setEnabled(false);
    if (!CommandTable::instance().run(S("Tfrkcspdetail"), &main,
                                      OpenRequest{.rowKey = dm.Aqkcsp->value(S("intno")).toString()}))
        return nullptr;
    return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
}

TFrprovider *providers(Tfrdm &dm, QWidget &main) {
    dm.AQprovider->open();
    if (!CommandTable::instance().run(S("M22"), &main))
        return nullptr;
    auto *w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
    dm.AQprovider->first();
    w->DBGrid1CellClick();
    return w;
}

TFrcustomer *customers(Tfrdm &dm, QWidget &main) {
    dm.Aqcustomer->open();
    auto *w = new TFrcustomer(dm, &main);
    w->show();
    // the group a new office has
    w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("客户资料")));
    w->tv_zbClick();
    return w;
}

TFrbank *accounts(Tfrdm &dm, QWidget &main) {
    dm.AQbank->open();
    auto *w = new TFrbank(dm, &main);
    w->show();
    return w;
}

void click(QToolBar *bar, QAction *a) {
    if (QWidget *b = bar->widgetForAction(a))
        QTest::mouseClick(b, Qt::LeftButton);
}

QWidget *dialogOf(MasterListWindow *w) {
    if (!w)
        return nullptr;
    w->dataset()->first();
    click(w->ToolBar1, w->ToolButton2); // 修改
    return w->editDialog();
}

const QMap<QString, Opener> &openers() {
    static const QMap<QString, Opener> m = {
        {S("froutdetail"), [](Tfrdm &dm, QWidget &m) { return domestic(dm, m, DocKind::Sales); }},
        {S("froutbackdetail"), [](Tfrdm &dm, QWidget &m) { return domestic(dm, m, DocKind::SalesReturn); }},
        {S("frdhdetail"), [](Tfrdm &dm, QWidget &m) { return domestic(dm, m, DocKind::DomesticOrder); }},
        {S("frindetail"), [](Tfrdm &dm, QWidget &m) { return domestic(dm, m, DocKind::Purchase); }},
        {S("frinbackdetail"), [](Tfrdm &dm, QWidget &m) { return domestic(dm, m, DocKind::PurchaseReturn); }},
        {S("frgetdetail"), [](Tfrdm &dm, QWidget &m) { return money(dm, m, DocKind::Receipt); }},
        {S("frputdetail"), [](Tfrdm &dm, QWidget &m) { return money(dm, m, DocKind::Payment); }},
        {S("frtrandetail"), [](Tfrdm &dm, QWidget &m) { return money(dm, m, DocKind::Transfer); }},
        {S("frbjdetail"), [](Tfrdm &dm, QWidget &m) { return exportEditor(dm, m, ExportKind::Quotation); }},
        {S("frplandetail"), [](Tfrdm &dm, QWidget &m) { return exportEditor(dm, m, ExportKind::Order); }},
        {S("froutwdetail"), [](Tfrdm &dm, QWidget &m) { return exportEditor(dm, m, ExportKind::Shipping); }},
        {S("frkcspdetail"), [](Tfrdm &dm, QWidget &m) -> QWidget * { return catalogueSample(dm, m); }},
        {S("frproductedit"),
         [](Tfrdm &dm, QWidget &m) -> QWidget * {
             TFrprovider *p = providers(dm, m);
             if (!p)
                 return nullptr;
             p->samples()->first();
             p->ToolButton17->trigger(); // 明细
             return qobject_cast<QWidget *>(WindowRegistry::instance().find(S("Tfrproductedit")));
         }},
        {S("frcproductedit"),
         [](Tfrdm &dm, QWidget &m) -> QWidget * {
             TFrcustomer *w = customers(dm, m);
             w->TabSheet1->requery();
             w->TabSheet1->list()->first();
             w->TabSheet1->ToolButton7Click(); // 明细
             return qobject_cast<QWidget *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
         }},
        {S("frprovideredit"), [](Tfrdm &dm, QWidget &m) { return dialogOf(providers(dm, m)); }},
        {S("frcustomeredit"), [](Tfrdm &dm, QWidget &m) { return dialogOf(customers(dm, m)); }},
        {S("Frbank"), [](Tfrdm &dm, QWidget &m) -> QWidget * { return accounts(dm, m); }},
        {S("frbankedit"), [](Tfrdm &dm, QWidget &m) { return dialogOf(accounts(dm, m)); }},
        {S("Frprovider"), [](Tfrdm &dm, QWidget &m) -> QWidget * { return providers(dm, m); }},
        {S("Frcustomer"), [](Tfrdm &dm, QWidget &m) -> QWidget * { return customers(dm, m); }},
        // 客户历史报价 from its menu item
        {S("FRCPRODUCT"),
         [](Tfrdm &, QWidget &m) -> QWidget * {
             registerPartnersCommands();
             if (!CommandTable::instance().run(S("M27"), &m))
                 return nullptr;
             return qobject_cast<QWidget *>(WindowRegistry::instance().find(S("TFrcproduct")));
         }},
        // the catalogue from its menu item
        {S("Frkcsp"),
         [](Tfrdm &, QWidget &m) -> QWidget * {
             if (!CommandTable::instance().run(S("M23"), &m))
                 return nullptr;
             return qobject_cast<QWidget *>(WindowRegistry::instance().find(S("TFrkcsp")));
         }},
        // 库存资产表 from its menu item: the stock value window
        {S("Frproductp"),
         [](Tfrdm &, QWidget &m) -> QWidget * {
             registerAdminCommands();
             registerAccountsCommands();
             if (!CommandTable::instance().run(S("M73"), &m))
                 return nullptr;
             return m.findChild<TFrproductp *>();
         }},
    };
    return m;
}

} // namespace

class AmountsWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        registerCatalogueCommands();
    }
    void cleanup() {
        test::endRecording();
        session().reset();
    }

    void everyRuleHidesWhatItNamesInItsWindows_data() {
        QTest::addColumn<int>("rule");
        for (int i = 0; i < amountsPolicy().size(); ++i)
            QTest::newRow(
                qPrintable(amountsPolicy().at(i).key + S(" ") + amountsPolicy().at(i).forms.join(' ')))
                << i;
    }
    void everyRuleHidesWhatItNamesInItsWindows() {
        QFETCH(int, rule);
        const AmountsRule &r = amountsPolicy().at(rule);
        QStringList found;
        QSet<QString> seen;
        for (const QString &form : r.forms) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            fill(dm);
            test::withoutRight(dm.ADOCon, kOp, r.key, 'z');
            session().OperatorNo = kOp;
            auto main = std::make_unique<QWidget>();
            if (form == S("Frprobj")) {
                // the FOB calculator, as 销售价's double click opens it over a shown sample
                QPointer<Tfrkcspdetail> e = catalogueSample(dm, *main);
                QVERIFY(e);
                QVERIFY(QTest::qWaitForWindowExposed(e));
                QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
                bool opened = false;
                test::onModal([&](QWidget *m) {
                    if (auto *f = qobject_cast<TFrprobj *>(m)) {
                        opened = true;
                        found << shown(f, r, seen);
                        f->close();
                    }
                });
                QTest::mouseDClick(e->Edit18, Qt::LeftButton);
                test::dropModalWatches();
                QVERIFY(opened);
            } else {
                QVERIFY2(openers().contains(form), qPrintable(form + S(": no way to open it here")));
                QWidget *w = openers().value(form)(dm, *main);
                QVERIFY2(w && w->objectName() == form, qPrintable(form));
                QVERIFY(QTest::qWaitForWindowExposed(w));
                found << shown(w, r, seen);
            }
            main.reset();
            test::closeLater();
            session().reset();
        }
        // a column or field of the rule that no window of it has: the window that shows it does
        // not say so (a box not marked with its field)
        for (const QString &f : r.lines + r.fields)
            if (!seen.contains(f))
                found << S("%1 is in none of the windows").arg(f);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(S("; "))));
    }
};

QTEST_MAIN(AmountsWindows)
#include "test_amounts_windows.moc"
