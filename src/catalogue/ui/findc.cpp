/*
 * Searches one manufacturer's or customer's samples. It offers rows for the two codes, the name,
 * the category box, the date range and the factory price range. Each non-spontaneous show refills
 * the category box from the stored names. A search rebuilds the opener's list from the built SQL
 * and parameters, reopens it, and passes the record count to the opener through showCount.
 */
#include "findc.h"

#include "catalogue/categories.h"
#include "data/dataset.h"
#include "data/dm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QShowEvent>

namespace mx {

Tfrfindc::Tfrfindc(Tfrdm &dm, SampleOwner ownerKind, Dataset *openerList, std::function<QString()> ownerKey,
                   std::function<void(const QString &)> showCount, QWidget *owner)
    : SampleSearchDialog(dm, owner, QStringLiteral("查找样品")), m_kind(ownerKind), m_list(openerList),
      m_ownerKey(std::move(ownerKey)), m_showCount(std::move(showCount)) {
    setObjectName(QStringLiteral("frfindc"));
    const QString eq = QStringLiteral("等于");
    addRow(1, QStringLiteral("客户货号"), eq);
    addRow(2, QStringLiteral("产品货号"), eq);
    addRow(3, QStringLiteral("品名"), eq);
    addCategoryRow(4, QStringLiteral("产品类别"));
    addRow(11, QStringLiteral("登录日期"), QStringLiteral("大于等于"));
    addRow(12, QStringLiteral("登录日期"), QStringLiteral("小于等于"));
    addRow(13, QStringLiteral("厂价"), QStringLiteral("大于等于"));
    addRow(14, QStringLiteral("厂价"), QStringLiteral("小于等于"));
    // Only the price rows depend on rights here; the manufacturer rows of Tfrfind are never added.
    withholdFactoryPrice();
}

void Tfrfindc::showEvent(QShowEvent *e) {
    SampleSearchDialog::showEvent(e);
    // Only shows the program asks for refill the box; a show from the window system (such as
    // restoring a minimised window) does not.
    if (!e->spontaneous())
        FormShow();
}

void Tfrfindc::FormShow() {
    // the samples keep the category's name (ptype), so the box offers those names
    const QString typed = ComboBox2->currentText();
    ComboBox2->clear();
    ComboBox2->addItems(categoryNames(m_dm.ADOCon, true));
    ComboBox2->setCurrentText(typed);
}

void Tfrfindc::Button1Click() {
    // ownerKey is read at each search, so the search follows the opener's current owner; when it
    // is unset, an empty key is passed.
    const SearchBuild b = buildOwnerSearch(input(), m_kind, m_ownerKey ? m_ownerKey() : QString());
    if (!accepted(b) || !m_list)
        return;
    // The list is closed before its SQL and parameters change and reopened afterwards, so
    // recordCount() is the new result's count.
    m_list->close();
    m_list->clearParams();
    m_list->setSql(b.sql);
    for (auto it = b.params.cbegin(); it != b.params.cend(); ++it)
        m_list->setParam(it.key(), it.value());
    m_list->open();
    if (m_showCount)
        m_showCount(SearchMsg::SampleCount + QString::number(m_list->recordCount()));
}

} // namespace mx
