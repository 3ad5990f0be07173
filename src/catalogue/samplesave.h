#pragma once
// 保存 of the sample editors: the checks in their order, the sample row with its customers'
// copies, a new manufacturer and the manufacturer block in one transaction, then the picture
// files (scaled from a chosen file, or moved when the code or category changed).
#include "catalogue/samplerules.h"
#include "kit/masterrecord.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace mx {

class Connection;

namespace SampleSaveMsg {
inline const QString NoGroup = QStringLiteral("所属分组不存在,请重新选择!");
inline const QString ReadOnlyPicture = QStringLiteral("图片文件为只读无法替换.");
inline const QString CodeUsed = QStringLiteral("该公司编号已存在,不能再录入！ ");
inline const QString ArticleAsk = QStringLiteral("该厂家货号已存在,是否要保存?");
inline const QString Title = QStringLiteral("提示！");
inline const QString ProviderUsed = QStringLiteral("新增的厂家编号已存在,不能保存！");
inline const QString PictureFailed = QStringLiteral(
    "保存图片失败，请检查选择图片、公司编号及系统设置中的图片\n保存位置是否正确,图片属性是否为非只读.");
inline const QString UnsafeName =
    QStringLiteral("公司编号和类别编号是图片文件名,不能含有 / \\ 或 .. ,请重新录入！");
inline const QString Saved = QStringLiteral("数据保存完毕！ ");
} // namespace SampleSaveMsg

// A stored date as a date box showed it: the date shown (today for an empty column) and the value
// stored, which may hold a time of day or be empty.
struct ShownDate {
    QDate date;
    QVariant stored;
};

// What the editor shows, by the columns the texts go to.
struct SampleForm {
    // manufacturer block
    QString id, name, addr, tel, movetel, tel2, movetel2, persondeal, fax, email, url;
    // sample block
    QString gsbh, barcode, sphh, spbs, spmc, spmc1, spbzxh, spbzxh1, spzs, spnh, sl_s, spds;
    QString splbh, splb, splb1, l, w, h, sptj, l1, w1, h1, spmz, spzz, dj_j, dj, units, remark, opname;
    QDate spdate, xgdate;
    QString group; // 所属分组
    // the numbers shown rounded (dj_j, dj, spmz, spzz) by column: a box still showing its text
    // saves the stored value, so an unchanged save never rounds what is stored
    QHash<QString, ShownNumber> shown;
    // the dates of a stored sample as shown, by column: a date box still showing its date saves
    // the stored value
    QHash<QString, ShownDate> shownDates;
};

// The editor's state that the save reads and moves on.
struct SampleSaveState {
    bool newRecord = false;   // a new sample: 保存 adds it
    bool newProvider = false; // the manufacturer is added with the sample
    QString rowKey;           // the sample shown, which 保存 changes
    QString providerKey;      // the sample's manufacturer
    QString loadedCode;       // the company code and category as the sample was shown
    QString loadedCategory;
    QString chosenPicture; // empty: none chosen
    QString localFolder;
    QString hostFolder; // empty: no host pass
    QString width = QStringLiteral("400"), height = QStringLiteral("300"), quality = QStringLiteral("70");
    // the stored company code of the list's current row; empty when the list has none
    QString listRowCode;
    // the operator may change the manufacturer's contact data
    bool mayWriteProvider = true;
    // the sample and its manufacturer as stored when the editor showed them (readForSave): a save
    // after another PC's save of either is refused rather than undoing it
    RowRead sampleRead, providerRead;
};

// Reads the sample `state.rowKey` and the manufacturer `state.providerKey` as the save will compare
// them; the save reads them again after it has written.
void readForSave(Connection &c, SampleSaveState &state);

struct SampleSaveResult {
    bool saved = false;
    QString refusal; // message of a failed check (empty on 否 and on success)
    QString focus;   // the control the focus goes to when not saved
};

// Messages and the 是/否 question of the save.
struct SampleSaveUi {
    std::function<void(const QString &)> notify;
    std::function<bool(const QString &title, const QString &question)> ask;
};

// Runs the save. A stored sample takes only the columns whose values differ from what the editor
// read (an empty text over an empty column is no difference); with none, nothing is written. On
// success the state is moved on: both modes false, the keys of the stored
// sample and manufacturer, the codes as stored, no chosen picture. A database error leaves the
// tables and the picture files as they were and is thrown.
SampleSaveResult saveSample(Connection &c, const SampleForm &form, SampleSaveState &state,
                            const SampleSaveUi &ui);

// The picture file of a sample in a folder, checked to stay inside it; empty when it cannot be one.
QString safePictureFile(const QString &folder, const QString &splbh, const QString &gsbh);

} // namespace mx
