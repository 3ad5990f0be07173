/*
 * Adapts SampleEditor to the manufacturer window that opens it: the list it edits, the
 * manufacturer it fills in, the group tree and the window to enable again all come from that
 * window. m_provider is a QPointer, so it becomes null if the window is destroyed, and every
 * override then falls back to the shared dm() datasets, no tree, or the opener. refreshList reruns
 * the current manufacturer's sample query after a save and stands the list on the saved row.
 */
#include "productedit.h"

#include "catalogue/provider.h"
#include "catalogue/samplerules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "provider.h"
#include "shell/session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace mx {

Tfrproductedit::Tfrproductedit(Tfrdm &dm, TFrprovider *providerWindow, bool newRecord, const QString &rowKey)
    : SampleEditor(dm, providerWindow, Kind::Provider, QStringLiteral("Tfrproductedit"), newRecord, rowKey),
      m_provider(providerWindow) {
    // Read once here, so a later change of the window's caller code does not reach this editor.
    m_openerCode = providerWindow->callerCode();
    setObjectName(QStringLiteral("frproductedit"));
    StatusPanel1->setText(SampleMsg::StatusProvider);
    ComboBox3->setToolTip(QStringLiteral("选项"));
    SpeedButton1->hide(); // the manufacturer is the one chosen in the manufacturer window
    showSample();
}

Dataset *Tfrproductedit::list() const {
    // Once the manufacturer window is gone, the editor works on the shared product list instead.
    return m_provider ? m_provider->samples() : dm().AQproduct;
}

void Tfrproductedit::loadManufacturer() {
    // the sample's own manufacturer, whatever row the manufacturer list stands on: the save writes
    // this block into the manufacturer of the sample
    fillManufacturer(
        providerRow(QStringLiteral("intno"), list()->value(QStringLiteral("pvintno")).toString()));
}

void Tfrproductedit::startManufacturer() {
    Dataset *p = m_provider ? m_provider->dataset() : dm().AQprovider; // its window's manufacturer
    // An empty id is passed when the manufacturer list is closed or has no rows.
    presetManufacturer(p->isActive() && !p->isEmpty() ? p->value(QStringLiteral("id")).toString()
                                                      : QString());
}

GroupTreeView *Tfrproductedit::groupTree() const {
    return m_provider ? m_provider->tv_zb : nullptr;
}

void Tfrproductedit::refreshList() {
    Dataset *p = m_provider ? m_provider->dataset() : dm().AQprovider; // its window's manufacturer
    const QString providerKey =
        p->isActive() && !p->isEmpty() ? p->value(QStringLiteral("intno")).toString() : QString();
    // Requeries the samples of the manufacturer now current in the window, updates that window's
    // count, then locates the row key kept by the save so the list stands on the row just saved.
    applyFind(*list(), providerSamples(providerKey));
    if (m_provider)
        m_provider->showSampleCount();
    list()->locate(QStringLiteral("intno"), saveState().rowKey);
}

QWidget *Tfrproductedit::windowToEnable() const {
    // The cast gives both branches of the conditional the common type QWidget*.
    return m_provider ? static_cast<QWidget *>(m_provider) : opener();
}

} // namespace mx
