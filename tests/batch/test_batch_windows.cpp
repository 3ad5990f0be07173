#include "catalogue/batchactions.h"
#include "catalogue/ui/batch.h"
#include "catalogue/ui/export.h"
#include "catalogue/excelexport.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "kit/ui/pickerline.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QSqlQuery>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

QString key(int n) {
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// An editor with a line grid over one of the data module's line datasets.
class FakeEditor : public QWidget, public PickerLineTarget {
public:
    FakeEditor(Dataset *lines, int code) : m_lines(lines), m_code(code) {}
    int pickerCallerCode() const override { return m_code; }
    bool pickerHasLine() const override { return m_lines->isActive() && !m_lines->isEmpty(); }
    QString pickerLineKey() const override { return m_lines->value(S("intno")).toString(); }
    QString pickerLineName() const override { return m_lines->value(S("spmc")).toString(); }
    bool pickerLineWritable() const override { return writable; }
    void setPickerLineFields(const QVector<QPair<QString, QVariant>> &) override {}
    bool writable = true;

private:
    Dataset *m_lines;
    int m_code;
};

void seed(Connection &c, int samples, int marked) {
    c.exec(S("insert into provider (intno, id, name) values ('000001', 'F01', 'A')"));
    for (int n = 1; n <= samples; ++n)
        c.exec(S("insert into product (intno, gsbh, sphh, spmc, pvintno, dj, szbj) values (:a, :b, :c, :d, '000001', "
                 ":e, :f)"),
               {{"a", key(n)},
                {"b", QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'))},
                {"c", QStringLiteral("H%1").arg(n)},
                {"d", QStringLiteral("P%1").arg(n)},
                {"e", double(n)},
                {"f", n <= marked}});
}

bool run(TFrkcsp *k, const char *caption) {
    return CommandTable::instance().run(S("kcsp:") + S(caption), k);
}

} // namespace

class BatchWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void initTestCase() { registerCatalogueCommands(); }
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
        setShortDateFormat(S("yyyy-mm-dd"));
    }
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    void importIntoTheOpenQuotation() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm.ADOCon, 3, 2);
        dm.ADOCon.exec(S("insert into bjdetail (intno, mainintno, spmc) values (:a, 'Q7', 'old')"), {{"a", key(1)}});
        dm.AQbjdetail->setSql(S("SELECT * from bjdetail where mainintno='Q7' order by intno"));
        dm.AQbjdetail->open();
        FakeEditor editor(dm.AQbjdetail, CallerCodes::Quotation);
        session().CallerCode = CallerCodes::Quotation;
        QPointer<TFrkcsp> k = new TFrkcsp(dm, &editor);
        k->show();
        // another kind's lines are not open: that kind's message, nothing written, still open
        QVERIFY(run(k, "将选中样品导入订货单"));
        QCOMPARE(m_prompts.messages, QStringList{BatchMsg::NoOrder});
        QVERIFY(run(k, "将选中样品导入出口单证"));
        QCOMPARE(m_prompts.messages.last(), BatchMsg::NoDocument);
        QVERIFY(k->isVisible());
        // the quotation takes both marked samples and keeps an empty line last
        QVERIFY(run(k, "将选中样品导入报价单"));
        QTRY_VERIFY(!k || !k->isVisible());
        QCOMPARE(dm.AQbjdetail->recordCount(), 3);
        QStringList spmc;
        for (int r = 0; r < 3; ++r)
            spmc << dm.AQbjdetail->value(r, dm.AQbjdetail->fieldIndex(S("spmc"))).toString();
        QCOMPARE(spmc, (QStringList{S("P1"), S("P2"), QString()}));
        QCOMPARE(dm.AQbjdetail->recNo(), 2);
        QCOMPARE(session().CallerCode, 0);
        delete k;
    }

    void tooManyAreRefused() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm.ADOCon, 201, 201);
        dm.AQoutwdetail->setSql(S("SELECT * from outwdetail order by intno"));
        dm.AQoutwdetail->open();
        FakeEditor editor(dm.AQoutwdetail, CallerCodes::ExportDocs);
        session().CallerCode = CallerCodes::ExportDocs;
        auto *k = new TFrkcsp(dm, &editor);
        k->show();
        QVERIFY(run(k, "将选中样品导入出口单证"));
        QCOMPARE(m_prompts.messages, QStringList{BatchMsg::TooMany});
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from outwdetail")).toInt(), 0);
        QVERIFY(k->isVisible());
        delete k;
    }

    void customerImportNeedsTheSampleList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm.ADOCon, 2, 2);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "将选中样品导入客户样品"));
        QCOMPARE(m_prompts.messages, QStringList{BatchMsg::NoCustomerSamples});
        delete k;
    }

    void deleteMarkedAsksTheOperatorAndConfirms() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm.ADOCon, 3, 2);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QString typed;
        BatchHooks::current().askText = [&typed](QWidget *, const QString &, const QString &) { return typed; };
        // a wrong number deletes nothing
        typed = S("999");
        QVERIFY(run(k, "删除所选样品"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 3);
        // cancelled confirmation deletes nothing
        typed = S(" 473 ");
        m_prompts.answers = {false};
        QVERIFY(run(k, "删除所选样品"));
        QCOMPARE(m_prompts.questions.last(), BatchMsg::DeleteMarkedConfirm);
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 3);
        m_prompts.answers = {true};
        QVERIFY(run(k, "删除所选样品"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 1);
        QCOMPARE(dm.Aqkcsp->recordCount(), 1);
        delete k;
    }

    void markAllShowMarkedAndClear() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm.ADOCon, 4, 0);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "选择全部样品"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product where szbj=:t"), {{"t", true}}).toInt(), 4);
        dm.ADOCon.exec(S("update product set szbj=:f where intno=:k"), {{"f", false}, {"k", key(2)}});
        QVERIFY(run(k, "显示被选中样品"));
        QCOMPARE(dm.Aqkcsp->recordCount(), 3);
        QVERIFY(run(k, "清除选择标记"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product where szbj=:t"), {{"t", true}}).toInt(), 0);
        delete k;
    }

    void excelDialogExportsAndOpensTheWrittenFile() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm.ADOCon, 3, 2);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QString opened;
        bool existedWhenOpened = false;
        BatchHooks::current().askSaveFile = [](QWidget *, const QString &caption, const QString &folder,
                                               const QString &file, const QString &) {
            return caption == ExcelMsg::SaveTitle ? folder + S("/") + S("out") : QString();
        };
        BatchHooks::current().openFile = [&](const QString &p) {
            opened = p;
            existedWhenOpened = QFileInfo::exists(p);
        };
        k->exportClick();
        QVERIFY(!k->isEnabled());
        auto *d = k->findChild<Tfrexport *>();
        QVERIFY(d);
        QTRY_VERIFY(dm.AQexport->isActive());
        QCOMPARE(dm.AQexport->recordCount(), 31);
        QCOMPARE(d->DBGrid1->model()->index(2, 1).data().toString(), S("品名"));
        d->ToggleBoolCell(2);
        QCOMPARE(chosenExportFields(dm.ADOCon), (QStringList{S("gsbh"), S("spmc")}));
        d->CheckBox1->click();
        QCOMPARE(chosenExportFields(dm.ADOCon).size(), 31);
        d->Button1->click();
        QCOMPARE(opened, home.folder() + S("/excel/out.xlsx"));
        QVERIFY(existedWhenOpened);
        QVERIFY(m_prompts.messages.contains(ExcelMsg::closeFirst(opened)));
        d->Button2->click();
        QTRY_VERIFY(k->isEnabled());
        delete k;
    }
};

QTEST_MAIN(BatchWindows)
#include "test_batch_windows.moc"
