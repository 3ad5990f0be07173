#pragma once
// The manufacturers (provider) and the samples of one manufacturer: the list find, the save checks
// of the manufacturer editor, the delete with the manufacturer's samples, the month and year
// statements, what the picker writes for each caller, and the sample lists of the samples tab.
#include "kit/masterrecord.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mx {

class Connection;
class Dataset;

namespace ProviderMsg {
inline const QString EmptyCode = QStringLiteral("厂家号不能为空,请输入厂家号！");
inline const QString CodeUsedAdding = QStringLiteral("新增的厂家编号已存在,不能保存！");
inline const QString CodeUsedEditing = QStringLiteral("该厂家编号已存在,不能再录入！ ");
inline const QString NameUsedAsk = QStringLiteral("该名称已存在,是否要保存这次修改?");
inline const QString Saved = QStringLiteral("数据保存完毕！ ");
inline const QString Title = QStringLiteral("提示！");
inline const QString BalanceAsk = QStringLiteral("该客户应付结余不为0,是否要删除?");
inline const QString DeleteConfirm = QStringLiteral("确实要删除记录吗?");
inline const QString PickerForSample = QStringLiteral("由产品修改状态不能进入其它供应商产品表！");
inline const QString NoProvider = QStringLiteral("没有厂家记录,不能显示产品资料！");
inline const QString ProviderCount = QStringLiteral("厂家记录数:");
inline const QString SampleCount = QStringLiteral("样品记录数:");
inline const QString FoundCount = QStringLiteral("查找到产品记录数:");
inline const QString SampleAdminOnly = QStringLiteral("该用户无此权限,请用473登录系统！");
inline const QString SampleDeleteConfirm = QStringLiteral("确实要删除当前记录?");
inline const QString GroupGoneNoSample = QStringLiteral("该节点已被其它用户删除，不能在该分类下新增资料!");
} // namespace ProviderMsg

// The manufacturer list and editor: six-digit keys and code proposals, the balance asked about
// at the delete.
const MasterKind &providerKind();

// 查找 of the manufacturer list: option text -> column, "contains" match, by code.
QString providerFindColumn(const QString &option);
FindQuery providerFind(const QString &option, const QString &text);

// The checks of the editor's 保存, in their order.
enum class ProviderSaveCheck {
    Ok,
    EmptyCode,       // "厂家号不能为空,请输入厂家号！"
    CodeUsedAdding,  // "新增的厂家编号已存在,不能保存！"
    CodeUsedEditing, // "该厂家编号已存在,不能再录入！ "
    NameUsedAsk,     // adding or editing: the OK/Cancel question (another row has the name)
};
ProviderSaveCheck checkProviderSave(Connection &c, bool adding, const QString &code, const QString &name,
                                    const QString &currentKey);

// Deletes the manufacturer (the current row of the list) and every sample filed under it, in one
// transaction. Nothing on an empty list.
void deleteProviderWithSamples(Connection &c, Dataset &providers);

// Where 选中 writes the chosen manufacturer's code for a caller code; empty: nothing is written.
QString providerPickTarget(int callerCode);

// Month statement: rest0 := balance - amount + deduck + pay on every row, then the list holds the
// rows with something in the month, by code, at the first row.
void prepareProviderMonthStatement(Connection &c, Dataset &providers);
// Year statement: the rows with a balance or an opening balance, by code; rest0 untouched.
void prepareProviderYearStatement(Dataset &providers);
// "2009年3月供应商月结表" / "2009年3月供应商年结表".
QString providerStatementTitle(const QDate &today, bool month);

// ---- the samples tab

inline constexpr int kProviderSampleLimit = 5000;
// The manufacturer's samples, by company code, at most 5000.
FindQuery providerSamples(const QString &providerKey);
// The manufacturer's samples in a group and its subgroups (groupPath: the group's orderid).
FindQuery providerGroupSamples(const QString &providerKey, const QString &groupPath);
// 查找 of the samples tab (the whole manufacturer, whatever group is selected).
QString sampleFindColumn(const QString &option);
FindQuery providerSampleFind(const QString &providerKey, const QString &option, const QString &text);
// Deletes one sample row.
void deleteSample(Connection &c, const QString &sampleKey);

} // namespace mx
