#pragma once
// What the catalogue window decides: the columns a picked sample writes into a document line,
// the delete of a sample, the factory-price flag and the window's rights.
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace mx {

class Connection;
class Dataset;

namespace KcspMsg {
inline const QString Caption = QStringLiteral("样品资料:每一个样品都与某一厂家相关联,请先输入厂家资料");
inline const QString AdminOnly = QStringLiteral("该用户无此权限,请用473登录系统！");
inline const QString DeleteConfirm = QStringLiteral("确实要删除当前记录?");
inline const QString Title = QStringLiteral("提示！");
inline const QString GroupGone = QStringLiteral("该节点已被其它用户删除，不能在该分类下新增资料!");
inline const QString ShowPrice = QStringLiteral("显示厂价");
inline const QString HidePrice = QStringLiteral("隐藏厂价");
} // namespace KcspMsg

// Column name and value, in the order they are written.
using LineFields = QVector<QPair<QString, QVariant>>;

// The columns the current sample of the list (a catalogue list row) writes into the caller's line,
// for the caller code; empty for a code that writes nothing (such as 55). ss is always 1.
LineFields pickedLineFields(int callerCode, const Dataset &sample);
// Whether a double click of the catalogue in this mode writes into a caller's line.
bool pickerWritesLine(int callerCode);

// 删除: the sample and the customer samples made from it, in one transaction. Its picture and
// its document lines stay.
void deleteCatalogueSample(Connection &c, const QString &sampleKey);

// 进货价显示/隐藏: inverts dateconfig.bz and returns the new value (true: the price is hidden).
bool toggleFactoryPriceHidden(Connection &c);

// What the operator may do in the catalogue: every flag true for the administrator.
struct CatalogueRights {
    bool exportAllowed = true; // 导出: administrator only
    bool add = true;           // product a, and the menu item 样品资料
    bool modify = true;        // product w and 样品资料: 明细, 改组名, 转移组, and the editable grid cells
    bool remove = true;        // product d and 样品资料
    bool amounts = true;       // product z: the price typed in the grid, as the sample editor allows it
    bool print = true;         // product z and customer r: the price prints and their designs
    bool providerView = true;  // provider r: the manufacturer columns and the factory price
    bool customerView = true;  // customer r: 售价
    bool customerAdd = true;   // customer a: 将选中样品导入客户样品 adds the customer's rows
};
CatalogueRights catalogueRights(Connection &c, const QString &operatorNo);

} // namespace mx
