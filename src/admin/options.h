#pragma once
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace mx {

class Dataset;
class Tfrdm;

// ---- display formats
// "0." + n zeros, or "0,." + n zeros with thousands separators; n is cut to 6.
QString buildDisplayFormat(int decimals, bool thousands);
// The decimals typed in a box: a whole number, else ConvertError.
int decimalsFromText(const QString &text);
// What the data-format page shows for a stored format.
struct FormatBox {
    int decimals = 0;
    bool thousands = false;
};
// Amounts and prices read the thousands choice from a ","; the other kinds count length − 2.
FormatBox formatBoxFromStored(const QString &format, bool mayHaveThousands);

// ---- dates (the run's separator and short date format live in shell/dateformat.h)
// Data-format page: the year box shown for the stored separator and format ...
QString yearBoxFromConfig(const QString &storedSeparator, const QString &storedFormat);
// ... and what "确定" stores for a typed year.
struct DateChoice {
    QString separator;
    QString format;
};
DateChoice dateChoiceFromYearBox(const QString &year);
QString yearMaskFromConfig(const QString &storedMask);
QString editMaskFromYearMask(const QString &yearMask);

// Date boxes of the lookup pages: four-digit year, month and day joined by the run's separator.
QString dateBoxText(const QDate &d);
// Empty, or only the mask's separators and blanks: no date. Anything else must be a date
// (ConvertError otherwise).
QDate parseDateBox(const QString &text);

// ---- saving a page of the config row
// A page carries the config columns it writes as it read them (`read`: column -> stored value, and
// the row's key). Its save writes only the columns whose value differs from what was read, and
// only while the stored row still holds what was read in them; otherwise Refusal(kRowChangedByOthers)
// and nothing is written. So another PC's save since the page was loaded is never undone. The
// returned page's `read` holds what is stored now in the columns written.

// ---- the data-format page
struct DataFormatPage {
    QString amountDecimals, priceDecimals, qtyDecimals, weightDecimals, volumeDecimals;
    bool amountThousands = false, priceThousands = false;
    QString year, yearMask, prefix, markup, salesNote;
    QVariantMap read;
};
DataFormatPage loadDataFormatPage(Dataset &config);
// Fills empty boxes, converts every number first (ConvertError before anything is written),
// writes the first config row. Returns the page as stored.
DataFormatPage saveDataFormatPage(Dataset &config, DataFormatPage page);

// ---- the other-settings page
struct OtherSettingsPage {
    QString imeName, picturePath, prefix, frontPath;
    bool autoCode = false;       // second coding method
    bool sampleTree = false;     // 样品资料是否采用多级分组
    bool customerTree = false;   // 客户资料是否采用多级分组
    bool barcodeFromCode = false;
    bool domestic = false, exportBusiness = false;
    QVariantMap read;
};
OtherSettingsPage loadOtherSettingsPage(Dataset &config);
OtherSettingsPage saveOtherSettingsPage(Dataset &config, OtherSettingsPage page);
// A folder as stored: trimmed, ending in "/"; an empty folder stays empty.
QString folderForStorage(const QString &folder);
// The host picture folder as stored: the program folder's own picture folder relative to it (so
// that it follows the office), any other as folderForStorage stores it.
QString pictureFolderForStorage(const QString &folder);
// The refusal of a code prefix that would make every code it builds an unusable picture file
// name; empty when the prefix is fit.
inline const QString PrefixUnsafe =
    QStringLiteral("编号前导字符用在公司编号中,公司编号是图片文件名,不能含有 / \\ : 或 .. ,没有保存。");
QString prefixRefusal(const QString &prefix);
// Why a folder typed for the picture folder (`picpath`) or the front-desk folder (`toppath`)
// cannot be stored: longer, as stored, than its option holds. Empty when it fits.
QString folderMisfit(const QString &column, const QString &folder);
// The folder part of a chosen file, without its final "/".
QString folderOfFile(const QString &fileName);

// ---- order notes (remark: customer orders, remark1: factory orders)
// The load adds the column and the key to read; the save carries it as a page's save does.
QString loadOrderNote(Dataset &config, const QString &column, QVariantMap &read);
void saveOrderNote(Dataset &config, const QString &column, const QString &text, QVariantMap &read);

// ---- company logo
// Empty when the file name ends in BMP (any case), else the refusal: the last three characters
// upper-cased followed by "不是BMP图片".
QString bmpRefusal(const QString &fileName);
// Empty when the bytes read from a file named *.bmp are a BMP picture (its file header and a
// header size that a BMP picture has), else the refusal: the file's name followed by "不是BMP图片".
QString bmpContentRefusal(const QString &fileName, const QByteArray &bytes);

// ---- applying the options to the running program
// Sets the display formats of the config row on the fields the options window formats (a
// narrower set than start-up: the other fields keep their start-up formats until the next start).
void applyOptionFormats(Tfrdm &dm);
// What saving the data-format page applies at once: date separator and short date format,
// the display formats and BarcodeFromCode, all from the config row.
void applySavedOptions(Tfrdm &dm);

} // namespace mx
