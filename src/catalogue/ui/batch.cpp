#include "batch.h"

#include "admin/ui/admindialogs.h"
#include "catalogue/batchactions.h"
#include "data/connection.h"
#include "export.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kcsp.h"
#include "kit/ui/pickerline.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>

namespace mx {

BatchHooks &BatchHooks::current() {
    static BatchHooks h{
        [](QWidget *parent, const QString &caption, const QString &prompt) {
            return QInputDialog::getText(parent, caption, prompt);
        },
        [](QWidget *parent, const QString &caption, const QString &folder, const QString &file,
           const QString &filter) {
            return QFileDialog::getSaveFileName(parent, caption, folder + QLatin1Char('/') + file, filter);
        },
        [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
    };
    return h;
}

namespace {

// A typed cell of the grid reaches the sample first.
void postPending(Dataset &list) {
    if (list.state() == Dataset::Edit || list.state() == Dataset::Insert)
        list.post();
}

void reopen(Dataset &d) {
    if (d.isActive())
        d.refresh();
}

void importIntoDocumentAction(TFrkcsp *k, ImportKind kind) {
    Tfrdm &dm = k->dm();
    const ImportKindInfo &info = importKindInfo(kind);
    Dataset *lines = kind == ImportKind::Quotation ? dm.AQbjdetail
                                                   : (kind == ImportKind::Order ? dm.Aqplandetail : dm.AQoutwdetail);
    PickerLineTarget *target = pickerLineTargetOf(k->parentWidget());
    if (!lines->isActive() || !target || target->pickerCallerCode() != info.callerCode) {
        inform(k, info.notOpen);
        return;
    }
    Dataset &list = *k->list();
    postPending(list);
    openMarkedList(list);
    const QVector<QVariantMap> samples = listRows(list);
    if (samples.size() > kImportLimit) {
        inform(k, BatchMsg::TooMany);
        return;
    }
    // opened by another kind of window, or a document that may not be changed now: nothing written
    if (session().CallerCode == info.callerCode && target->pickerLineWritable() && !samples.isEmpty()) {
        Connection &c = dm.ADOCon;
        const QString key = target->pickerHasLine() ? target->pickerLineKey() : QString();
        QString docNo = session().CurrentDocNo;
        if (!key.isEmpty()) {
            const QVariant main = c.scalar(QStringLiteral("select mainintno from %1 where intno=:p1").arg(info.table),
                                           {{QStringLiteral("p1"), key}});
            if (main.isValid())
                docNo = main.toString();
        }
        const QString last = importIntoDocument(c, kind, docNo, key, samples);
        lines->refresh();
        lines->locate(QStringLiteral("intno"), last);
    }
    k->backClick();
}

void importIntoCustomerAction(TFrkcsp *k) {
    Tfrdm &dm = k->dm();
    if (!dm.Aqcproduct->isActive() || !dm.Aqcustomer->isActive() || dm.Aqcustomer->isEmpty()) {
        inform(k, BatchMsg::NoCustomerSamples);
        return;
    }
    Dataset &list = *k->list();
    postPending(list);
    openMarkedList(list);
    const QVector<QVariantMap> samples = listRows(list);
    if (samples.size() > kImportLimit) {
        inform(k, BatchMsg::TooMany);
        return;
    }
    importIntoCustomerSamples(dm.ADOCon, dm.Aqcustomer->value(QStringLiteral("intno")).toString(), samples);
    reopen(*dm.Aqcproduct);
    k->backClick();
}

void markAllAction(TFrkcsp *k) {
    Dataset &list = *k->list();
    if (!list.isActive())
        return;
    postPending(list);
    QStringList keys;
    for (const QVariantMap &r : listRows(list))
        keys << r.value(QStringLiteral("intno")).toString();
    markSamples(k->dm().ADOCon, keys);
    list.refresh();
    list.first();
}

void showMarkedAction(TFrkcsp *k) {
    Dataset &list = *k->list();
    if (list.isActive())
        postPending(list);
    openMarkedList(list);
    list.first();
}

void deleteMarkedAction(TFrkcsp *k) {
    Dataset &list = *k->list();
    if (!k->rights().remove || !list.isActive() || list.isEmpty())
        return;
    const Session &s = session();
    if (!s.isAdministrator()) {
        inform(k, KcspMsg::AdminOnly);
        return;
    }
    const QString typed = BatchHooks::current().askText(k, BatchMsg::DeletePromptCaption, BatchMsg::DeletePrompt);
    if (s.OperatorNo.isEmpty() || typed.trimmed() != s.OperatorNo) {
        warn(k, BatchMsg::WrongOperator);
        return;
    }
    postPending(list);
    openMarkedList(list);
    list.first();
    if (list.isEmpty()) {
        inform(k, BatchMsg::NothingToDelete);
        k->findClick();
        return;
    }
    if (!Prompts::current().confirm(k, KcspMsg::Title, BatchMsg::DeleteMarkedConfirm)) {
        k->findClick();
        return;
    }
    // exactly what the operator saw and confirmed
    QStringList keys;
    for (const QVariantMap &r : listRows(list))
        keys << r.value(QStringLiteral("intno")).toString();
    deleteMarkedSamples(k->dm().ADOCon, keys);
    k->findClick();
}

void stockCartonsAction(TFrkcsp *k) {
    if (!k->rights().modify)
        return;
    computeStockCartons(k->dm().ADOCon);
    Dataset &list = *k->list();
    if (list.isActive()) {
        list.close();
        list.open();
    }
}

void add(const char *caption, std::function<void(TFrkcsp *)> action) {
    const QString name = QStringLiteral("kcsp:") + QString::fromUtf8(caption);
    CommandTable::instance().set(name, [action](QWidget *w) {
        auto *k = qobject_cast<TFrkcsp *>(w);
        if (!k)
            return;
        runGuarded(k, "TFrkcsp", [k, action] { action(k); });
    });
}

} // namespace

void registerBatchCommands() {
    add("将选中样品导入报价单", [](TFrkcsp *k) { importIntoDocumentAction(k, ImportKind::Quotation); });
    add("将选中样品导入订货单", [](TFrkcsp *k) { importIntoDocumentAction(k, ImportKind::Order); });
    add("将选中样品导入出口单证", [](TFrkcsp *k) { importIntoDocumentAction(k, ImportKind::Document); });
    add("将选中样品导入客户样品", importIntoCustomerAction);
    add("选择全部样品", markAllAction);
    add("清除选择标记", [](TFrkcsp *k) {
        clearAllMarks(k->dm().ADOCon);
        k->findClick();
    });
    add("显示被选中样品", showMarkedAction);
    add("删除所选样品", deleteMarkedAction);
    add("计算库存箱数", stockCartonsAction);
    // the catalogue has tested the right and disabled itself
    add("导出", [](TFrkcsp *k) {
        if (!k->rights().exportAllowed) {
            k->setEnabled(true);
            return;
        }
        (new Tfrexport(k->dm(), k))->show();
    });
}

} // namespace mx
