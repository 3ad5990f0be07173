#pragma once
// Rows an office gets from its operators, made by the program's own rules: what the editors' 新增
// and 保存 store (keys and codes as the editors propose them, the groups a new office has), and
// 系统选项 as its window saves it. Fixtures use these in place of rows written by hand, so that a
// test sees the office the program makes.
#include "admin/options.h"
#include "catalogue/samplesave.h"
#include "kit/grouptree.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace mx {
class Connection;
class Dataset;
class Tfrdm;
} // namespace mx

namespace mx::test {

struct Made {
    QString key;  // intno
    QString code; // id: 厂号 or 编号 as stored
};

// The manufacturer editor's 新增 and 保存: the 厂号 it proposes (six digits), unless `more` has "id".
// `more` holds other columns the editor saves (tel, addr, persondeal, …).
Made addManufacturer(Tfrdm &dm, const QString &name, const QVariantMap &more = {});

// The sample editor's 新增 and 保存 for the manufacturer `maker`: a box the form leaves empty holds
// what 新增 puts there ("0" in the number boxes, PCS, today's dates; the category, which names the
// picture's folder, stays as given), the group the editor presets (the new office's 样品资料库)
// unless form.group names another. Returns the
// sample's key. Throws the refusal when the save refuses.
QString addSample(Tfrdm &dm, const Made &maker, SampleForm form);
// ... through another PC's connection.
QString addSample(Connection &c, const Made &maker, SampleForm form);

// The customer editor's 新增 and 保存 in the group it presets (the new office's 客户资料) unless
// `group` names another: the 编号 it proposes unless `more` has "id".
Made addCustomer(Tfrdm &dm, const QString &name, const QVariantMap &more = {}, const QString &group = {});

// 系统选项's 其它设置 page as its 确定 saves it: the page as stored, changed by `change`.
void setOtherOptions(Tfrdm &dm, const std::function<void(OtherSettingsPage &)> &change);

// 系统选项's 数据设置 page as its 确定 saves it: the page as stored, changed by `change`; the saved
// date format, display formats and barcode choice apply from then on, as after the window's 确定.
void setDataFormatOptions(Tfrdm &dm, const std::function<void(DataFormatPage &)> &change);

// 新增组 of a group tree (sampleGroupTree(), customerGroupTree(), customerSampleGroupTree() over
// the window's group dataset), as the administrator: `name` under the group `parent`, or under the
// root when none is named. Throws the refusal when there is no such parent or the add is refused.
GroupRow addGroup(Tfrdm &dm, const GroupTreeDef &def, Dataset &groups, const QString &name,
                  const QString &parent = {});

// The office's administrator at work for the scope (his rights window, on this PC or another),
// whoever the test has logged in: the operators' rights are his alone to write.
class AsAdministrator {
public:
    AsAdministrator();
    ~AsAdministrator();
    AsAdministrator(const AsAdministrator &) = delete;
    AsAdministrator &operator=(const AsAdministrator &) = delete;

private:
    QString m_was;
};

// The operator without one flag ('r', 'a', 'w', 'd', 'h' or 'z') of one rights key, as the
// administrator's rights window saves it.
void withoutRight(Connection &c, const QString &op, const QString &key, char flag);
// The operator with one item of the main menu unticked (M44), as the rights window saves it.
void withoutMenuItem(Connection &c, const QString &op, const QString &key);

} // namespace mx::test
