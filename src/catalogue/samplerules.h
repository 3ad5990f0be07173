#pragma once
// What the sample editors work out while a sample is typed in: the new sample's key and default
// codes, the company code from manufacturer and article number, the barcode that follows the
// company code, pieces per carton, carton volume, container loads, the selling price and the
// decimals the stored values are shown with.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace mx {

class Connection;

namespace SampleMsg {
inline const QString EditorTitle =
    QStringLiteral("样品录入修改-在正式录入样品前,请在系统选项中设置好包装方式和类别及公司编号规则.");
inline const QString NoHostFolder = QStringLiteral("没有设置主机图片位置,请到系统设置选项进行设置！");
inline const QString EmptyProviderNo = QStringLiteral("厂家号不能为空,请输入厂家号！");
inline const QString ProviderNoTwice = QStringLiteral("厂家号出现二个以上相同，请到厂家资料查询并修改！！");
inline const QString NotNewNoPick = QStringLiteral("非新增样品状态,不能选其它厂家！");
inline const QString FromProviderNoPick = QStringLiteral("由厂家查产品状态不能选其它厂家！");
inline const QString NoPackage = QStringLiteral("查无此包装方式,请重新录入！");
inline const QString NoCategoryNo = QStringLiteral("查无此类别号,请重新录入！");
inline const QString NoCategoryName = QStringLiteral("查无此类别名,请重新录入！");
inline const QString NotJpg = QStringLiteral("文件不是JPG格式图片,请转为JPG格式");
inline const QString InvalidDate = QStringLiteral("是无效日期!");
inline const QString StatusCatalogue =
    QStringLiteral("新增样品时,若原已有厂家资料,则双击厂家号即可到厂家资料选取。");
inline const QString StatusProvider =
    QStringLiteral("新增样品时,要先在厂家资料中单击选定样品相应厂家的所在行。");
inline const QString StatusPictures =
    QStringLiteral("主机图片存放位置在系统选项中设置,本机图片在本系统文件夹的picture下.");
inline const QString DefaultGroup = QStringLiteral("样品资料库");
inline const QString NotANumber = QStringLiteral("输入的数据类型错误");
// a company code built from manufacturer and article number that its box cannot hold
inline const QString CodeCut = QStringLiteral("生成的公司编号%1超过%2个字符,只保留了%3,请核对后修改！");
// a company code built from manufacturer and article number that no picture file may be named
inline const QString CodeUnsafe = QStringLiteral(
    "由厂家号和产品货号生成的公司编号%1是图片文件名,不能含有 / \\ : 或 .. ,公司编号没有改变！");
} // namespace SampleMsg

// ---- new sample

struct NewSampleCodes {
    QString key;      // intno, 10 digits
    QString code;     // prechar + 6 digits
    QString recordNo; // spbs, 8 digits
};
// The codes of the n-th sample; a counter wider than a field loses its leading digits.
NewSampleCodes sampleCodesFor(qlonglong n, const QString &prechar);
// The next sample: the highest stored key + 1 (1 on an empty table).
qlonglong nextSampleNumber(Connection &c);
NewSampleCodes newSampleCodes(Connection &c);
// The next manufacturer key: the highest provider key + 1, six digits.
QString nextProviderKey(Connection &c);

// ---- codes

// The company code built from the manufacturer number and the article number.
QString companyCodeFrom(const QString &prechar, const QString &providerId, const QString &articleNo);

// The barcode that follows a company code: one digit per byte of the code in GBK, padded or cut to
// twelve, and the check digit.
QString barcodeFromCode(const QString &companyCode);

// A company or category code becomes a file name: true when it can be one inside its folder
// (no "/", "\", "..", ":" or control characters).
bool isSafePictureName(const QString &code);

// ---- packing and volume

inline constexpr double kCubicFeetPerCubicMetre = 35.32;
inline constexpr std::array<double, 4> kContainerCapacities{28, 56, 68, 75};
QStringList markUpItems();

// A number in general format ("120", "10", "0.5").
QString generalNumber(double v);
// A number fixed with the given decimals, rounded to ten significant digits first.
QString fixedNumber(double v, int decimals);
// A field's text as a number: empty is 0; a malformed text throws ConvertError.
double fieldNumber(const QString &text);

// A stored number a box shows rounded to the decimals of the options: the text it was shown with and
// the value stored.
struct ShownNumber {
    QString text;
    double stored = 0;
};
// The number a save stores for a box: the stored value while the box still shows the text it was
// shown with, else the number in the box (what the operator typed or a rule worked out).
double numberToStore(const QString &text, const ShownNumber *shown);

// 外箱装量 from 内盒装量 and 内盒个数.
QString piecesPerCarton(const QString &perInnerBox, const QString &innerBoxes);

struct CartonVolume {
    QString cubicMetres; // 体积, 3 decimals
    QString cubicFeet;   // 材积, 3 decimals
};
// The volume of a carton from its three dimensions in cm; nothing when any of them is 0 as a number.
std::optional<CartonVolume> cartonVolumeBoxes(const QString &l, const QString &w, const QString &h);
QString cubicFeetFromVolume(double cubicMetres, int decimals = 3);
QString volumeFromCubicFeet(double cubicFeet);
// The four container loads, or four empty texts when the volume is 0.
QStringList containerLoads(double volume, double piecesPerCarton);
// sptj at the save: from the dimensions when none is 0 as a number, else the volume box (the
// stored volume while the box still shows it as it was shown).
double volumeAtSave(const QString &l, const QString &w, const QString &h, const QString &volumeBox,
                    const ShownNumber *shown = nullptr);

// 销售价 from 出厂价 and the mark-up percent, 2 decimals.
QString sellingPrice(double factoryPrice, double markUp);

// Display decimals of the stored formats.
int priceDecimals(const QString &priceFormat);
int plainDecimals(const QString &format); // qtypformat, weightformat

} // namespace mx
