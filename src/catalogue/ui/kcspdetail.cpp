/*
 * Specializes the shared sample editor for the catalogue, resolving every data source through the
 * window that opened it. Rows come from catalogueRowsOf on the opener. Manufacturer loading, list
 * refresh and the group tree therefore follow the catalogue or picture browser that launched the
 * editor. When the opener is neither, a registered catalogue window is used instead. The caller
 * code stored at construction decides how a new manufacturer starts.
 */
#include "kcspdetail.h"

#include "catalogue/samplerules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "kcsp.h"
#include "kcspimage.h"
#include "kit/ui/grouptreeview.h"
#include "shell/protocols.h"
#include "shell/session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mx {

Tfrkcspdetail::Tfrkcspdetail(Tfrdm &dm, QWidget *opener, bool newRecord, const QString &rowKey, int callerCode)
    : SampleEditor(dm, opener, Kind::Catalogue, QStringLiteral("Tfrkcspdetail"), newRecord, rowKey) {
    // Read by startManufacturer, which compares it with CallerCodes::Receipt.
    m_openerCode = callerCode;
    setObjectName(QStringLiteral("frkcspdetail"));
    StatusPanel1->setText(SampleMsg::StatusCatalogue);
    Edit18->setToolTip(QStringLiteral("双击计算FOB销售价"));
    showSample();
}

Dataset *Tfrkcspdetail::list() const {
    // the rows of the catalogue, or its picture browser, that opened it
    return catalogueRowsOf(opener(), dm());
}

void Tfrkcspdetail::viewOnly() {
    setViewOnly();
}

void Tfrkcspdetail::loadManufacturer() {
    Dataset *ds = list();
    // The id stays empty while the contact fields are copied from the current catalogue row.
    fillManufacturer({{QStringLiteral("id"), QString()},
                      {QStringLiteral("name"), ds->value(QStringLiteral("name"))},
                      {QStringLiteral("tel"), ds->value(QStringLiteral("tel"))},
                      {QStringLiteral("movetel"), ds->value(QStringLiteral("movetel"))},
                      {QStringLiteral("tel2"), ds->value(QStringLiteral("tel2"))},
                      {QStringLiteral("movetel2"), ds->value(QStringLiteral("movetel2"))},
                      {QStringLiteral("persondeal"), ds->value(QStringLiteral("persondeal"))},
                      {QStringLiteral("fax"), ds->value(QStringLiteral("fax"))},
                      {QStringLiteral("email"), ds->value(QStringLiteral("email"))},
                      {QStringLiteral("addr"), ds->value(QStringLiteral("addr"))},
                      {QStringLiteral("url"), ds->value(QStringLiteral("url"))}});
    // Edit25 gets the id of the provider row whose intno equals this row's pvintno.
    Edit25->setText(providerRow(QStringLiteral("intno"), ds->value(QStringLiteral("pvintno")).toString())
                        .value("id")
                        .toString());
}

void Tfrkcspdetail::startManufacturer() {
    // With the Receipt code, the preset is the data module's current provider id, or an empty id
    // when that dataset is closed or empty.
    if (m_openerCode == CallerCodes::Receipt) {
        // the catalogue works for the manufacturer chosen in the manufacturer window
        presetManufacturer(dm().AQprovider->isActive() && !dm().AQprovider->isEmpty()
                               ? dm().AQprovider->value(QStringLiteral("id")).toString()
                               : QString());
        return;
    }
    beginNewManufacturer();
}

GroupTreeView *Tfrkcspdetail::groupTree() const {
    // the tree of the catalogue that opened it, whatever other catalogue is open
    if (auto *k = qobject_cast<TFrkcsp *>(opener()))
        return k->tv_zb;
    // For any other opener, the tree of a registered TFrkcsp is used; the result is null if none
    // is registered or it has no GroupTreeView child.
    auto *w = qobject_cast<QWidget *>(WindowRegistry::instance().find(QStringLiteral("TFrkcsp")));
    return w ? w->findChild<GroupTreeView *>() : nullptr;
}

void Tfrkcspdetail::refreshList() {
    Dataset *ds = list();
    // Reopening reloads the rows, so locate must follow it to return to the saved row by intno.
    ds->close();
    ds->open();
    ds->locate(QStringLiteral("intno"), saveState().rowKey);
}

QWidget *Tfrkcspdetail::windowToEnable() const {
    // A catalogue or picture browser opener is enabled itself; otherwise the window that findFirst
    // returns for those two names, and finally the opener.
    if (qobject_cast<TFrkcsp *>(opener()) || qobject_cast<Tfrkcspimage *>(opener()))
        return opener();
    if (auto *w = qobject_cast<QWidget *>(WindowRegistry::instance().findFirst(
            {QStringLiteral("Tfrkcspimage"), QStringLiteral("TFrkcsp")})))
        return w;
    return opener();
}

} // namespace mx
