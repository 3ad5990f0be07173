#include "batch.h"

#include <optional>

#include "admin/ui/admindialogs.h"
#include "catalogue/batchactions.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/cataloguereports.h"
#include "catalogue/picturebatch.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/lastfolder.h"
#include "export.h"
#include "input.h"
#include "kcsp.h"
#include "kit/ui/masterlist.h"
#include "kit/ui/pickerline.h"
#include "report/reportfiles.h"
#include "report/ui/designer.h"
#include "report/ui/preview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
            return rememberFileChoice(
                QFileDialog::getSaveFileName(parent, caption, folder + QLatin1Char('/') + file, filter));
        },
        [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
        [](report::Report &r, QWidget *parent, bool fitWidth) {
            if (!fitWidth) {
                report::previewReport(r, parent);
                return;
            }
            // a long print shows its progress, with 取消, as every preview does
            if (!r.isPrepared() && !report::prepareShowingProgress(r, parent))
                return;
            report::ReportPreview dlg(r, parent);
            dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
            dlg.setZoom(report::ReportPreview::ZoomMode::FitWidth);
            dlg.exec();
        },
        [](QWidget *parent, const QString &path) { report::designReportFile(path, parent); },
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

// The kind's editor: the one the catalogue was opened from, else the one open beside it (the
// catalogue picking for another kind's editor).
PickerLineTarget *importTarget(TFrkcsp *k, const ImportKindInfo &info, bool &opener) {
    PickerLineTarget *target = pickerLineTargetOf(k->pickerOpener());
    opener = target && target->pickerCallerCode() == info.callerCode;
    if (opener)
        return target;
    target = dynamic_cast<PickerLineTarget *>(WindowRegistry::instance().find(info.editorClass));
    return target && target->pickerCallerCode() == info.callerCode && !target->pickerDocNo().isEmpty()
               ? target
               : nullptr;
}

void importIntoDocumentAction(TFrkcsp *k, ImportKind kind) {
    Tfrdm &dm = k->dm();
    const ImportKindInfo &info = importKindInfo(kind);
    Dataset *lines = kind == ImportKind::Quotation
                         ? dm.AQbjdetail
                         : (kind == ImportKind::Order ? dm.Aqplandetail : dm.AQoutwdetail);
    bool opener = false;
    PickerLineTarget *target = importTarget(k, info, opener);
    if (!lines->isActive() || !target) {
        inform(k, info.notOpen);
        return;
    }
    // the editor the catalogue picks for writes only while the catalogue picks for its kind; an
    // editor found beside it is written into as its own
    const bool picking = !opener || k->callerCode() == info.callerCode;
    // a document that may not be changed now (posted, read-only): said as the double click says it
    if (picking && !target->pickerLineWritable()) {
        inform(k, kNoLineGoods);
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
    if (picking && target->pickerLineWritable() && !samples.isEmpty()) {
        Connection &c = dm.ADOCon;
        DocumentLines doc;
        doc.hasCurrentLine = target->pickerHasLine() && !target->pickerLineKey().isEmpty();
        doc.docNo = target->pickerDocNo();
        if (doc.hasCurrentLine) {
            const QVariant main =
                c.scalar(QStringLiteral("select mainintno from %1 where intno=:p1").arg(info.table),
                         {{QStringLiteral("p1"), target->pickerLineKey()}});
            if (main.isValid())
                doc.docNo = main.toString();
        }
        // each line is written as the picker writes it, into the editor's current line
        doc.writeCurrent = [target](const LineFields &f) {
            return writePickedLine(*target, f) == PickWrite::Written;
        };
        doc.moveTo = [lines](const QString &key) {
            lines->refresh();
            lines->locate(QStringLiteral("intno"), key);
        };
        bool written = false;
        try {
            written = target->pickerWrites([&] { importIntoDocument(c, kind, samples, doc); });
        } catch (...) {
            // rolled back: the grid shows the lines as stored
            lines->refresh();
            throw;
        }
        if (!written)
            return; // the editor said why and closes
    }
    k->backClick();
}

void importIntoCustomerAction(TFrkcsp *k) {
    Tfrdm &dm = k->dm();
    // the customer current in the window the catalogue imports for (a picker has rows of its own)
    auto *window = qobject_cast<MasterListWindow *>(k->pickerOpener());
    Dataset *customers =
        window && window->className() == QLatin1String("TFrcustomer") ? window->dataset() : dm.Aqcustomer;
    // and the kept samples that window shows (a picker's are its own)
    Dataset *kept = window ? window->findChild<Dataset *>(QStringLiteral("Aqcproduct")) : nullptr;
    if (!kept)
        kept = dm.Aqcproduct;
    if (!kept->isActive() || !customers->isActive() || customers->isEmpty()) {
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
    importIntoCustomerSamples(dm.ADOCon, customers->value(QStringLiteral("intno")).toString(), samples);
    reopen(*kept);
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
    const QString typed =
        BatchHooks::current().askText(k, BatchMsg::DeletePromptCaption, BatchMsg::DeletePrompt);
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
    if (!k->rights().modify) {
        inform(k, CatalogueMsg::NoRight);
        return;
    }
    computeStockCartons(k->dm().ADOCon);
    Dataset &list = *k->list();
    if (list.isActive()) {
        list.close();
        list.open();
    }
}

// ---- prints

void openIfClosed(Dataset *d) {
    if (!d->isActive())
        d->open();
}

// The quotations and stock reports show prices: without the rights their items are disabled, and
// reached all the same they say so.
bool mayPrintPrices(TFrkcsp *k, std::optional<CatalogueLayout> layout = std::nullopt) {
    // the internal quote prints 厂价 and the manufacturer's name, contact and telephone, which the
    // manufacturer view right hides in the grid
    if (k->rights().print && (layout != CatalogueLayout::InternalQuote || k->rights().providerView))
        return true;
    inform(k, CatalogueMsg::NoRight);
    return false;
}

void printLayout(TFrkcsp *k, CatalogueLayout layout) {
    const bool pictures = layout == CatalogueLayout::Pictures || layout == CatalogueLayout::PictureSet;
    // the picture layouts print 销售价 as the quotes do
    if (!mayPrintPrices(k, layout))
        return;
    Tfrdm &dm = k->dm();
    Dataset &list = *k->list();
    if (list.isActive())
        postPending(list);
    openMarkedList(list);
    if (pictures) {
        fetchListedPictures(dm.ADOCon, list, [k] { inform(k, CatalogueMsg::HostCopyFailed); });
    }
    list.first();
    if (list.isEmpty()) {
        inform(k, ReportMsg::NothingMarked);
        return;
    }
    openIfClosed(dm.ATcompany);
    const bool configOpen = dm.Atconfig->isActive();
    openIfClosed(dm.Atconfig);
    report::Report r;
    QString error;
    const bool loaded = loadCatalogueLayout(r, layout, &list, dm.ATcompany, dm.Atconfig, &error);
    // the data pipe stays pointed at the catalogue list
    reportDatasets().bind(QStringLiteral("RMDBDataSet1"), &list);
    if (!loaded) {
        warn(k, error);
    } else {
        BatchHooks::current().preview(r, k, false);
    }
    if (!configOpen && !pictures)
        dm.Atconfig->close();
}

void designLayout(TFrkcsp *k, CatalogueLayout layout) {
    // the designer's preview prints the list's prices
    if (!mayPrintPrices(k, layout))
        return;
    reportDatasets().bind(QStringLiteral("RMDBDataSet1"), k->list());
    const QString path = writableReportFilePath(catalogueLayoutFile(layout));
    if (path.isEmpty())
        return;
    BatchHooks::current().design(k, path);
}

void restoreLayout(TFrkcsp *k, CatalogueLayout layout) {
    // the office's own layout is replaced for everyone: the administrator's, as in the export editors
    if (!session().isAdministrator()) {
        inform(k, CatalogueMsg::NoRight);
        return;
    }
    if (!Prompts::current().confirm(k, ReportMsg::Title, ReportMsg::RestoreAsk))
        return;
    inform(k, restoreFactoryLayout(catalogueLayoutFile(layout)) == RestoreResult::Restored
                  ? ReportMsg::Restored
                  : ReportMsg::RestoreFailed);
}

void stockReport(TFrkcsp *k, bool yearly) {
    if (!mayPrintPrices(k))
        return;
    Tfrrproduct1 form(k->dm().ADOCon, yearly);
    BatchHooks::current().preview(form.Qreport, k, true);
}

// ---- pictures

void importPicturesAction(TFrkcsp *k) {
    if (!k->rights().modify) {
        inform(k, CatalogueMsg::NoRight);
        return;
    }
    k->setEnabled(false);
    (new TFrinput(k->dm(), k))->show();
}

void exportPicturesAction(TFrkcsp *k) {
    const QString jpg = QDir(programFolder()).filePath(QStringLiteral("jpg"));
    Dataset &list = *k->list();
    if (list.isActive())
        postPending(list);
    openMarkedList(list);
    list.first();
    const QString chosen = BatchHooks::current().askSaveFile(
        k, PictureMsg::ExportTitle, jpg, QStringLiteral("11.jpg"), QStringLiteral("*.jpg"));
    if (chosen.trimmed().isEmpty()) {
        inform(k, PictureMsg::ExportNoFolder);
        return;
    }
    // the typed name only picks the folder
    exportSamplePictures(listRows(list), localPictureFolder(), QFileInfo(chosen).absolutePath(),
                         [k] { inform(k, PictureMsg::ExportFailed); });
    inform(k, PictureMsg::ExportDone);
    list.first();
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
    add("批量导入图片到选中样品", importPicturesAction);
    add("导出选中样品图片", exportPicturesAction);
    add("快捷客户报价单", [](TFrkcsp *k) { printLayout(k, CatalogueLayout::CustomerQuote); });
    add("快捷内部报价单", [](TFrkcsp *k) { printLayout(k, CatalogueLayout::InternalQuote); });
    add("浏览选中样品图片", [](TFrkcsp *k) { printLayout(k, CatalogueLayout::Pictures); });
    add("显示打印图象集", [](TFrkcsp *k) { printLayout(k, CatalogueLayout::PictureSet); });
    add("设计客户报价单", [](TFrkcsp *k) { designLayout(k, CatalogueLayout::CustomerQuote); });
    add("设计内部报价单", [](TFrkcsp *k) { designLayout(k, CatalogueLayout::InternalQuote); });
    add("恢复客户报价单默认样式", [](TFrkcsp *k) { restoreLayout(k, CatalogueLayout::CustomerQuote); });
    add("恢复内部报价单默认样式", [](TFrkcsp *k) { restoreLayout(k, CatalogueLayout::InternalQuote); });
    add("打印月报表", [](TFrkcsp *k) { stockReport(k, false); });
    add("打印年报表", [](TFrkcsp *k) { stockReport(k, true); });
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
