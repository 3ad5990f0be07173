/*
 * Builds test rows through the program's own save routines instead of raw SQL. The manufacturer,
 * sample and customer adds propose or keep a code, fill in what the editor would, run the editor's
 * save check, then call the writer the editor uses, turning a refusal into a thrown Refusal. The
 * options setters reload the config row, apply the caller's change and save it; data-format
 * changes then take effect at once. Rights changes run under AsAdministrator, which swaps the
 * session's operator for its scope and puts it back on destruction.
 */
#include "office.h"

#include "admin/rightsadmin.h"
#include "catalogue/provider.h"
#include "catalogue/samplerules.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/grouptree.h"
#include "kit/masterrecord.h"
#include "partners/customer.h"
#include "shell/session.h"

#include <QDate>
#include <QSqlQuery>

#include <stdexcept>

namespace mx::test {

namespace {

const QString kId = QStringLiteral("id");

// The config row as the options window reads it before a save.
Dataset &freshConfig(Tfrdm &dm) {
    // Opens the dataset if needed and refreshes it, so the page loads from the row as stored now
    // rather than from a buffer left by an earlier save.
    Dataset &config = *dm.Atconfig;
    if (!config.isActive())
        config.open();
    config.refresh();
    return config;
}

} // namespace

Made addManufacturer(Tfrdm &dm, const QString &name, const QVariantMap &more) {
    Connection &c = dm.ADOCon;
    const MasterKind &kind = providerKind();
    QVariantMap values = more;
    // A code is proposed only when the caller gave no id, so a test can pass a used code to see
    // the refusal.
    if (!values.contains(kId))
        values.insert(kId, codeProposal(c, kind));
    values.insert(QStringLiteral("name"), name);
    // Only CodeUsedAdding refuses here; every other check result goes on to the write.
    if (checkProviderSave(c, true, values.value(kId).toString(), name, {}) == ProviderSaveCheck::CodeUsedAdding)
        throw Refusal(ProviderMsg::CodeUsedAdding);
    const QString key = writeMasterRow(c, *dm.AQprovider, kind, true, values);
    return {key, values.value(kId).toString()};
}

QString addSample(Tfrdm &dm, const Made &maker, SampleForm form) { return addSample(dm.ADOCon, maker, form); }

QString addSample(Connection &c, const Made &maker, SampleForm form) {
    // the editor shows the manufacturer's block as stored, and its save writes it back
    QSqlQuery p = c.exec(QStringLiteral("select * from provider where intno=:k"), {{QStringLiteral("k"), maker.key}});
    if (!p.next())
        throw Refusal(QStringLiteral("no manufacturer %1").arg(maker.key));
    // Only empty fields are filled, and stored values are trimmed, so trailing padding in a stored
    // column never reaches the form.
    auto keep = [&](QString &field, const char *column) {
        if (field.isEmpty())
            field = p.value(QLatin1String(column)).toString().trimmed();
    };
    keep(form.id, "id");
    keep(form.name, "name");
    keep(form.addr, "addr");
    keep(form.tel, "tel");
    keep(form.movetel, "movetel");
    keep(form.tel2, "tel2");
    keep(form.movetel2, "movetel2");
    keep(form.persondeal, "persondeal");
    keep(form.fax, "fax");
    keep(form.email, "email");
    keep(form.url, "url");
    // the read ends here, so the save's transaction starts from what is stored now
    p.finish();
    // what 新增 puts in the boxes the test left empty
    for (QString *box : {&form.sptj, &form.l, &form.w, &form.h, &form.l1, &form.w1, &form.h1, &form.spzs,
                         &form.spnh, &form.sl_s, &form.spmz, &form.spzz, &form.dj})
        if (box->isEmpty())
            *box = QStringLiteral("0");
    if (form.dj_j.isEmpty())
        form.dj_j = QStringLiteral("0.00");
    if (form.spds.isEmpty())
        form.spds = QStringLiteral("PCS");
    if (form.units.isEmpty())
        form.units = QStringLiteral("PCS");
    if (form.group.isEmpty())
        form.group = SampleMsg::DefaultGroup;
    if (!form.spdate.isValid())
        form.spdate = QDate::currentDate();
    if (!form.xgdate.isValid())
        form.xgdate = QDate::currentDate();
    // Marks a new record under this manufacturer; readForSave fills the rest of the state before
    // saveSample runs.
    SampleSaveState st;
    st.newRecord = true;
    st.providerKey = maker.key;
    readForSave(c, st);
    QString refusal;
    // The first callback records any refusal message; the second answers every question yes. On
    // failure the thrown text prefers r.refusal and falls back to the recorded message.
    const SampleSaveUi ui{[&](const QString &m) { refusal = m; }, [](const QString &, const QString &) { return true; }};
    const SampleSaveResult r = saveSample(c, form, st, ui);
    if (!r.saved)
        throw Refusal(r.refusal.isEmpty() ? refusal : r.refusal);
    return st.rowKey;
}

Made addCustomer(Tfrdm &dm, const QString &name, const QVariantMap &more, const QString &group) {
    Connection &c = dm.ADOCon;
    GroupRow row;
    // An empty group name means the default customer group; a missing group refuses before any
    // code is proposed.
    if (!findGroupByName(c, QStringLiteral("customertv"), group.isEmpty() ? CustomerMsg::DefaultGroup : group, &row))
        throw Refusal(CustomerMsg::GroupMissing);
    QVariantMap values = more;
    if (!values.contains(kId))
        values.insert(kId, codeProposal(c, customerKind()));
    values.insert(QStringLiteral("name"), name);
    // The customer's date defaults to today unless `more` supplies it.
    if (!values.contains(QStringLiteral("custdate")))
        values.insert(QStringLiteral("custdate"), QDate::currentDate());
    // Both a used code and a used name refuse; any other result goes on to writeCustomer.
    switch (checkSave(c, customerKind(), true, values.value(kId).toString(), name, {})) {
    case SaveCheck::CodeUsed:
        throw Refusal(MasterMsg::CodeUsed);
    case SaveCheck::NameUsed:
        throw Refusal(MasterMsg::NameUsed);
    default:
        break;
    }
    const QString key = writeCustomer(c, true, {}, values, row, nullptr);
    return {key, values.value(kId).toString()};
}

void setOtherOptions(Tfrdm &dm, const std::function<void(OtherSettingsPage &)> &change) {
    Dataset &config = freshConfig(dm);
    OtherSettingsPage page = loadOtherSettingsPage(config);
    change(page);
    // Both folders are checked before anything is saved, so a misfit folder throws with the config
    // row unchanged.
    for (const auto &[column, folder] : {std::pair{QStringLiteral("picpath"), page.picturePath},
                                         std::pair{QStringLiteral("toppath"), page.frontPath}})
        if (const QString misfit = folderMisfit(column, folder); !misfit.isEmpty())
            throw Refusal(misfit);
    saveOtherSettingsPage(config, page);
}

void setDataFormatOptions(Tfrdm &dm, const std::function<void(DataFormatPage &)> &change) {
    Dataset &config = freshConfig(dm);
    DataFormatPage page = loadDataFormatPage(config);
    change(page);
    saveDataFormatPage(config, page);
    // the window's 确定 puts a saved data page into effect at once
    applySavedOptions(dm);
}

GroupRow addGroup(Tfrdm &dm, const GroupTreeDef &def, Dataset &groups, const QString &name, const QString &parent) {
    // a session of its own: the test's session keeps its operator
    Session admin;
    admin.OperatorNo = kAdministratorNo;
    GroupTree tree(def, groups, dm.ADOCon, admin);
    tree.load();
    // With no parent named, no group is clicked; with one named but not found, the add is refused
    // before anything is written.
    if (!parent.isEmpty() && !tree.click(parent))
        throw Refusal(QStringLiteral("no group %1").arg(parent));
    return tree.addGroup(name);
}

// Keeps the previous operator and restores it in the destructor; nested scopes unwind in reverse
// order.
AsAdministrator::AsAdministrator() : m_was(session().OperatorNo) { session().OperatorNo = kAdministratorNo; }
AsAdministrator::~AsAdministrator() { session().OperatorNo = m_was; }

void withoutRight(Connection &c, const QString &op, const QString &key, char flag) {
    const AsAdministrator admin;
    QList<TableRightRow> rows = readTableRights(c, op);
    bool found = false;
    for (TableRightRow &r : rows)
        if (r.key == key) {
            found = true;
            (flag == 'a' ? r.a : flag == 'r' ? r.r : flag == 'w' ? r.w : flag == 'd' ? r.d : flag == 'h' ? r.h : r.z) = false;
        }
    // An unknown key throws std::logic_error rather than Refusal, and nothing is saved.
    if (!found)
        throw std::logic_error("no such rights key");
    saveTableRights(c, op, rows);
}

void withoutMenuItem(Connection &c, const QString &op, const QString &key) {
    const AsAdministrator admin;
    QList<MenuRightRow> rows = readMenuRights(c, op);
    bool found = false;
    for (MenuRightRow &r : rows)
        if (r.key == key) {
            found = true;
            r.enabled = false;
        }
    // As with rights, an unknown menu key throws before saveMenuRights runs, leaving the stored
    // rows untouched.
    if (!found)
        throw std::logic_error("no such menu item");
    saveMenuRights(c, op, rows);
}

} // namespace mx::test
