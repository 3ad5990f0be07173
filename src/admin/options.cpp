/*
 * Converts between what the config row stores and what the options pages show, loads and saves
 * those pages, checks folders, prefixes and logo files, and pushes saved formats into the
 * datasets. Each load function moves to the first config row and records, in the page's `read`
 * map, the key and the columns the page writes. Each save function converts and checks every box
 * first. It then hands the map to writeChanged, which sends one UPDATE for the changed columns
 * only. That UPDATE reaches the row only while those columns still hold what was read, and it
 * refuses otherwise. applySavedOptions and applyOptionFormats read the stored choices back into
 * the date settings, the session and the display formats.
 */
#include "options.h"

#include "data/schema.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "shell/dateformat.h"
#include "shell/displayformats.h"
#include "shell/session.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace mx {

// ---- display formats

QString buildDisplayFormat(int decimals, bool thousands) {
    // Decimals are clamped to 0..6: 2 with thousands gives "0,.00", 9 gives six zeros, and -1
    // gives "0.".
    const int n = std::clamp(decimals, 0, 6);
    return (thousands ? QStringLiteral("0,.") : QStringLiteral("0.")) + QString(n, QLatin1Char('0'));
}

// Only the integer conversion is checked here; buildDisplayFormat clamps the range afterwards.
int decimalsFromText(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' 不是有效的整数").arg(text.trimmed()));
    return n;
}

// Inverts buildDisplayFormat by length: "0,.00" (5 characters, comma) gives 2 with thousands, and
// "0.000" gives 3. A stored "0" would give -1 and is raised to 0. Without mayHaveThousands, a
// comma is not looked for.
FormatBox formatBoxFromStored(const QString &format, bool mayHaveThousands) {
    FormatBox b;
    if (mayHaveThousands && format.contains(QLatin1Char(','))) {
        b.thousands = true;
        b.decimals = format.size() - 3;
    } else {
        b.decimals = format.size() - 2;
    }
    b.decimals = std::max(0, b.decimals);
    return b;
}

// ---- dates

QString yearBoxFromConfig(const QString &storedSeparator, const QString &storedFormat) {
    // Only a "-" separator yields a year box; a 10-character format such as "yyyy-mm-dd" shows
    // "yyyy", and any other length shows "yy".
    if (storedSeparator.trimmed() != QLatin1String("-"))
        return {};
    return storedFormat.size() == 10 ? QStringLiteral("yyyy") : QStringLiteral("yy");
}

// The year keeps the case typed, so "YYYY" gives "YYYY-mm-dd". Anything else, empty included,
// gives "yyyy-mm-dd", and the separator is always "-".
DateChoice dateChoiceFromYearBox(const QString &year) {
    const QString y = year.trimmed();
    const QString u = y.toUpper();
    if (u == QLatin1String("YYYY") || u == QLatin1String("YY"))
        return {QStringLiteral("-"), y + QStringLiteral("-") + QStringLiteral("mm") + QStringLiteral("-") + QStringLiteral("dd")};
    return {QStringLiteral("-"), QStringLiteral("yyyy-mm-dd")};
}

// A stored mask such as "0000/00/00;1;" shows "0000"; everything else, empty included, shows "00".
QString yearMaskFromConfig(const QString &storedMask) {
    return storedMask.startsWith(QLatin1String("0000")) ? QStringLiteral("0000") : QStringLiteral("00");
}

// "0000" gives "0000/00/00;1;", "00" gives "00/00/00;1;", and any other text gives an empty mask.
QString editMaskFromYearMask(const QString &yearMask) {
    const QString m = yearMask.trimmed();
    if (m == QLatin1String("0000") || m == QLatin1String("00"))
        return m + QStringLiteral("/") + QStringLiteral("00") + QStringLiteral("/") + QStringLiteral("00") + QStringLiteral(";1;");
    return {};
}

// Always year, month, day in that order, joined by the current date separator.
QString dateBoxText(const QDate &d) {
    if (!d.isValid())
        return {};
    const QString sep = QString(dateSeparator());
    return d.toString(QStringLiteral("yyyy")) + sep + d.toString(QStringLiteral("MM")) + sep + d.toString(QStringLiteral("dd"));
}

QDate parseDateBox(const QString &text) {
    static const QRegularExpression onlyMask(QStringLiteral("^[\\s_./-]*$"));
    // Empty text, or text made only of blanks, underscores and separators (an untouched masked
    // box), means no date rather than an error.
    if (onlyMask.match(text).hasMatch())
        return {};
    const QString t = text.trimmed();
    static const QRegularExpression parts(QStringLiteral("^\\s*(\\d{1,4})\\s*[-./]\\s*(\\d{1,2})\\s*[-./]\\s*(\\d{1,2})\\s*$"));
    const auto m = parts.match(t);
    QDate d;
    if (m.hasMatch()) {
        // Separators may be mixed. A year of one or two digits gets 2000 added, so "24.3.5" gives
        // 2024-03-05, while three digits are taken as written.
        int y = m.captured(1).toInt();
        if (m.captured(1).size() <= 2)
            y += 2000;
        d = QDate(y, m.captured(2).toInt(), m.captured(3).toInt());
    }
    // A date that does not exist, such as 2024-02-30, fails here like text that does not match.
    if (!d.isValid())
        throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(t));
    return d;
}

// ---- data-format page

static void ensureOpen(Dataset &config) {
    // Every page works on the first config row, whatever row the dataset showed before.
    if (!config.isActive())
        config.open();
    config.first();
}

static QString text(Dataset &ds, const char *field) { return ds.field(QString::fromLatin1(field)).asString(); }

static const QString kConfigKey = QStringLiteral("ID");

// The columns a page writes, and the row's key, as the config row holds them now.
static QVariantMap readColumns(Dataset &config, std::initializer_list<const char *> columns) {
    // The key is stored with the columns because writeChanged refuses a column, or a map, that
    // lacks it.
    QVariantMap read{{kConfigKey, config.value(kConfigKey)}};
    for (const char *c : columns)
        read.insert(QString::fromLatin1(c), config.value(QString::fromLatin1(c)));
    return read;
}

// A value to be written against the one read, as the column keeps it.
static bool sameValue(const QVariant &was, const QVariant &now) {
    // an empty box over a NULL is nothing typed
    if (was.isNull())
        return now.typeId() == QMetaType::QString && now.toString().isEmpty();
    // The comparison goes by the new value's type: a read "2" against a new 2.0 double counts as
    // unchanged, and anything else is compared as text.
    switch (now.typeId()) {
    case QMetaType::Bool:
        return was.toBool() == now.toBool();
    case QMetaType::Double:
        return was.toDouble() == now.toDouble();
    default:
        return was.toString() == now.toString();
    }
}

// Writes the columns whose value differs from what was read, in one UPDATE that reaches the row only
// while each of them still holds what was read; read then holds what was written.
static void writeChanged(Dataset &config, QVariantMap &read, const QList<QPair<QString, QVariant>> &values) {
    // The WHERE starts with the key; each changed column adds its own condition.
    QStringList sets, where{kConfigKey + QStringLiteral(" = :key")};
    QVariantMap p{{QStringLiteral("key"), read.value(kConfigKey)}};
    for (int i = 0; i < values.size(); ++i) {
        const auto &[col, now] = values[i];
        // Reached when a save runs without the matching load having filled `read`.
        if (!read.contains(col) || !read.contains(kConfigKey))
            throw DatabaseError(QStringLiteral("config: %1 was not read").arg(col));
        const QVariant was = read.value(col);
        if (sameValue(was, now))
            continue;
        // Parameters are named by position in `values`, so skipped columns leave gaps but never
        // clash.
        sets << QStringLiteral("%1 = :v%2").arg(col).arg(i);
        p.insert(QStringLiteral("v%1").arg(i), now);
        // A NULL read needs "is null", since "= NULL" matches no row in SQL.
        if (was.isNull()) {
            where << QStringLiteral("%1 is null").arg(col);
        } else {
            where << QStringLiteral("%1 = :r%2").arg(col).arg(i);
            p.insert(QStringLiteral("r%1").arg(i), was);
        }
    }
    if (sets.isEmpty())
        return;
    Connection &c = *config.connection();
    c.runTransaction([&] {
        // No row touched means the key is gone or another PC changed one of the compared columns,
        // so the save is refused with kRowChangedByOthers.
        if (c.exec(QStringLiteral("update config set %1 where %2")
                       .arg(sets.join(QLatin1Char(',')), where.join(QStringLiteral(" and "))),
                   p)
                .numRowsAffected() < 1)
            throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    });
    // `read` is updated only after the commit, so a refused save leaves it as loaded. A retry is
    // then compared with what the page first showed.
    for (const auto &[col, now] : values)
        if (!sameValue(read.value(col), now))
            read.insert(col, now);
    // Reloads the written row by its key so the dataset shows the new values.
    if (config.isActive())
        config.refreshRow(read.value(kConfigKey));
}

DataFormatPage loadDataFormatPage(Dataset &config) {
    ensureOpen(config);
    DataFormatPage p;
    p.salesNote = text(config, "remark2");
    // Amount and price may carry a thousands mark; quantity, weight and volume formats are read
    // without one.
    const FormatBox amount = formatBoxFromStored(text(config, "amountformat"), true);
    const FormatBox price = formatBoxFromStored(text(config, "priceformat"), true);
    p.amountDecimals = QString::number(amount.decimals);
    p.amountThousands = amount.thousands;
    p.priceDecimals = QString::number(price.decimals);
    p.priceThousands = price.thousands;
    p.qtyDecimals = QString::number(formatBoxFromStored(text(config, "qtyformat"), false).decimals);
    p.weightDecimals = QString::number(formatBoxFromStored(text(config, "weightformat"), false).decimals);
    p.volumeDecimals = QString::number(formatBoxFromStored(text(config, "qtypformat"), false).decimals);
    p.prefix = text(config, "prechar").trimmed();
    // The markup shows three decimals, for example "0.150".
    p.markup = QString::number(config.field(QStringLiteral("djbl")).asFloat(), 'f', 3);
    p.year = yearBoxFromConfig(text(config, "dateseparator"), text(config, "dateformat"));
    p.yearMask = yearMaskFromConfig(text(config, "dateeditmask"));
    p.read = readColumns(config, {"amountformat", "priceformat", "qtyformat", "weightformat", "qtypformat",
                                  "dateseparator", "dateformat", "dateeditmask", "prechar", "djbl", "remark2"});
    return p;
}

// The page is taken by value and returned with `read` updated, so the caller must keep the
// returned page for its next save.
DataFormatPage saveDataFormatPage(Dataset &config, DataFormatPage page) {
    auto fill = [](QString &box, const char *value) {
        if (box.trimmed().isEmpty())
            box = QString::fromLatin1(value);
    };
    fill(page.amountDecimals, "2");
    fill(page.priceDecimals, "2");
    fill(page.weightDecimals, "2");
    fill(page.volumeDecimals, "2");
    fill(page.qtyDecimals, "0");
    fill(page.markup, "0.0");
    // every conversion and check before the row is touched
    if (const QString refusal = prefixRefusal(page.prefix); !refusal.isEmpty())
        throw Refusal(refusal);
    // An emptied box has already been filled with its default above: "2" for most, "0" for
    // quantity, so an empty amount box writes "0.00" or "0,.00".
    const QString amount = buildDisplayFormat(decimalsFromText(page.amountDecimals), page.amountThousands);
    const QString price = buildDisplayFormat(decimalsFromText(page.priceDecimals), page.priceThousands);
    const QString qty = buildDisplayFormat(decimalsFromText(page.qtyDecimals), false);
    const QString weight = buildDisplayFormat(decimalsFromText(page.weightDecimals), false);
    const QString volume = buildDisplayFormat(decimalsFromText(page.volumeDecimals), false);
    const double markup = parseNumberText(page.markup.trimmed());
    // An unrecognised year box writes "yyyy-mm-dd", and an unrecognised year mask writes an empty
    // edit mask.
    const DateChoice date = dateChoiceFromYearBox(page.year);
    const QString mask = editMaskFromYearMask(page.yearMask);

    ensureOpen(config);
    writeChanged(config, page.read,
                 {{QStringLiteral("amountformat"), amount},
                  {QStringLiteral("priceformat"), price},
                  {QStringLiteral("qtyformat"), qty},
                  {QStringLiteral("weightformat"), weight},
                  {QStringLiteral("qtypformat"), volume},
                  {QStringLiteral("dateseparator"), date.separator},
                  {QStringLiteral("dateformat"), date.format},
                  {QStringLiteral("dateeditmask"), mask},
                  {QStringLiteral("prechar"), page.prefix.trimmed()},
                  {QStringLiteral("djbl"), markup},
                  {QStringLiteral("remark2"), page.salesNote}});
    return page;
}

// ---- other settings

OtherSettingsPage loadOtherSettingsPage(Dataset &config) {
    ensureOpen(config);
    OtherSettingsPage p;
    p.imeName = text(config, "imename").trimmed();
    p.picturePath = folderInUse(text(config, "picpath"));
    p.prefix = text(config, "prechar").trimmed();
    p.frontPath = text(config, "toppath").trimmed();
    p.autoCode = config.field(QStringLiteral("autobj")).asBoolean();
    p.sampleTree = config.field(QStringLiteral("prolevel")).asBoolean();
    p.customerTree = config.field(QStringLiteral("custlevel")).asBoolean();
    // Only "T" turns the barcode choice on; any other stored text reads as off.
    p.barcodeFromCode = text(config, "bcszbj").trimmed() == QLatin1String("T");
    p.domestic = config.field(QStringLiteral("saleinbj")).asBoolean();
    p.exportBusiness = config.field(QStringLiteral("exportbj")).asBoolean();
    p.read = readColumns(config, {"imename", "prechar", "autobj", "bcszbj", "prolevel", "custlevel", "saleinbj",
                                  "exportbj", "picpath", "toppath"});
    return p;
}

QString folderForStorage(const QString &folder) {
    const QString f = folder.trimmed();
    if (f.isEmpty())
        return {}; // "/" would name the root folder
    // A trailing slash is added once: "D:/pics" and "D:/pics/" both store "D:/pics/".
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

QString pictureFolderForStorage(const QString &folder) {
    const QString f = folderForStorage(folder);
    // When the chosen folder cleans to the same path as the one the own-picture-folder option
    // gives, that option's text is stored instead of the path.
    if (!f.isEmpty() && QDir::cleanPath(f) == QDir::cleanPath(folderInUse(ownPictureFolderOption())))
        return ownPictureFolderOption();
    return f;
}

QString folderMisfit(const QString &column, const QString &folder) {
    const ColumnDef *c = findColumn(QStringLiteral("config"), column);
    const QString stored =
        column == QLatin1String("picpath") ? pictureFolderForStorage(folder) : folderForStorage(folder);
    // The length checked is the stored form, trailing slash included. A column not found in the
    // schema, or one without a positive width, is never refused. For example, width 50 against a
    // stored 51 characters yields the message with 50 and 51.
    if (!c || c->width <= 0 || stored.size() <= c->width)
        return {};
    const QString what =
        column == QLatin1String("picpath") ? QStringLiteral("主机图片存放位置") : QStringLiteral("前台数据存放位置");
    return QStringLiteral("%1最多能存 %2 个字符,所填的位置有 %3 个字符,没有保存。请选择一个较短的位置。")
        .arg(what)
        .arg(c->width)
        .arg(stored.size());
}

QString folderOfFile(const QString &fileName) {
    if (fileName.trimmed().isEmpty())
        return {};
    // A bare file name gives "." as its folder, following QFileInfo.
    return QFileInfo(fileName.trimmed()).path();
}

QString prefixRefusal(const QString &prefix) {
    const QString p = prefix.trimmed();
    // An empty prefix is accepted. Any "..", slash, backslash, colon or control character refuses
    // it.
    if (p.contains(QLatin1String("..")))
        return PrefixUnsafe;
    for (const QChar ch : p)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 32)
            return PrefixUnsafe;
    return {};
}

OtherSettingsPage saveOtherSettingsPage(Dataset &config, OtherSettingsPage page) {
    if (const QString refusal = prefixRefusal(page.prefix); !refusal.isEmpty())
        throw Refusal(refusal);
    ensureOpen(config);
    // Booleans are written as booleans, the barcode choice as "T" or "F", and both folders in
    // their stored form.
    writeChanged(config, page.read,
                 {{QStringLiteral("imename"), page.imeName.trimmed()},
                  {QStringLiteral("prechar"), page.prefix.trimmed()},
                  {QStringLiteral("autobj"), page.autoCode},
                  {QStringLiteral("bcszbj"), page.barcodeFromCode ? QStringLiteral("T") : QStringLiteral("F")},
                  {QStringLiteral("prolevel"), page.sampleTree},
                  {QStringLiteral("custlevel"), page.customerTree},
                  {QStringLiteral("saleinbj"), page.domestic},
                  {QStringLiteral("exportbj"), page.exportBusiness},
                  {QStringLiteral("picpath"), pictureFolderForStorage(page.picturePath)},
                  {QStringLiteral("toppath"), folderForStorage(page.frontPath)}});
    // the barcode choice waits for the next data-format save or start; the input method applies now
    session().ImeName = page.imeName;
    return page;
}

// ---- order notes

static void checkNoteColumn(const QString &column) {
    // The column name is formatted into writeChanged's SQL text, so only these two names pass.
    if (column != QLatin1String("remark") && column != QLatin1String("remark1"))
        throw DatabaseError(QStringLiteral("config: '%1' is not an order note").arg(column));
}

QString loadOrderNote(Dataset &config, const QString &column, QVariantMap &read) {
    checkNoteColumn(column);
    ensureOpen(config);
    // The caller's map receives the key and the note column, so the same map must reach
    // saveOrderNote.
    read.insert(kConfigKey, config.value(kConfigKey));
    read.insert(column, config.value(column));
    return config.field(column).asString();
}

void saveOrderNote(Dataset &config, const QString &column, const QString &text, QVariantMap &read) {
    checkNoteColumn(column);
    ensureOpen(config);
    writeChanged(config, read, {{column, text}});
}

// ---- company logo

QString bmpRefusal(const QString &fileName) {
    // Judged by the last three characters only: "logo.bmp" passes, and "logo.png" is refused with
    // "PNG" in the message.
    const QString last = fileName.trimmed().right(3).toUpper();
    if (last == QLatin1String("BMP"))
        return {};
    return last + QStringLiteral("不是BMP图片");
}

QString bmpContentRefusal(const QString &fileName, const QByteArray &bytes) {
    auto le32 = [&](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16 |
               quint32(quint8(bytes[at + 3])) << 24;
    };
    // "BM", the file header (14 bytes), then the picture header, whose first word is its own size
    static const QList<quint32> headerSizes = {12, 40, 52, 56, 64, 108, 124};
    // The 26-byte minimum keeps both 32-bit reads, at offsets 10 and 14, inside the data. The word
    // at 10 must point past both headers and not beyond the file: a 40-byte picture header needs
    // it to be at least 54.
    const bool bmp = bytes.size() >= 26 && bytes.startsWith("BM") && headerSizes.contains(le32(14)) &&
                     le32(10) >= 14 + le32(14) && le32(10) <= quint32(bytes.size());
    if (bmp)
        return {};
    return QFileInfo(fileName.trimmed()).fileName() + QStringLiteral("不是BMP图片");
}

// ---- applying

void applyOptionFormats(Tfrdm &dm) {
    QSqlQuery q = dm.ADOCon.exec(
        QStringLiteral("select amountformat, qtyformat, priceformat, weightformat, qtypformat from config order by ID"));
    // With no config row, every display format stays as it was.
    if (!q.next())
        return;
    const OptionFormats f{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString()};
    auto put = [](std::initializer_list<Dataset *> sets, std::initializer_list<const char *> fields, const QString &fmt) {
        for (Dataset *d : sets)
            for (const char *name : fields)
                d->setDisplayFormat(QString::fromLatin1(name), fmt);
    };
    // Each call sets one format on every listed field of every listed dataset.
    put({dm.AQoutlist, dm.AQoutdetail, dm.AQbjlist, dm.AQplanlist, dm.AQoutwlist, dm.AQbjdetail, dm.Aqplandetail,
         dm.AQoutwdetail},
        {"amount"}, f.amount);
    put({dm.AQoutdetail}, {"dj_n", "dj_w"}, f.price);
    put({dm.AQbjdetail, dm.Aqplandetail, dm.AQoutwdetail, dm.Aqkcsp, dm.Aqcproduct}, {"dj", "dj_j"}, f.price);
    put({dm.AQoutlist, dm.AQbjlist, dm.AQplanlist, dm.AQoutwlist}, {"hjsl", "hjss"}, f.qty);
    put({dm.AQoutdetail, dm.AQbjdetail, dm.Aqplandetail, dm.AQoutwdetail}, {"sl", "ss", "sl_s"}, f.qty);
    put({dm.Aqkcsp}, {"sl_s", "ss"}, f.qty);
    put({dm.Aqcproduct}, {"sl_s"}, f.qty);
    put({dm.AQbjlist, dm.AQplanlist, dm.AQoutwlist}, {"hjmz", "hjzz"}, f.weight);
    put({dm.AQbjdetail, dm.Aqplandetail, dm.AQoutwdetail, dm.Aqkcsp, dm.Aqcproduct}, {"spmz", "spzz"}, f.weight);
    put({dm.AQbjlist, dm.AQplanlist, dm.AQoutwlist}, {"hjtj"}, f.volume);
    put({dm.AQbjdetail, dm.Aqplandetail, dm.AQoutwdetail, dm.Aqkcsp, dm.Aqcproduct}, {"sptj"}, f.volume);
}

void applySavedOptions(Tfrdm &dm) {
    QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select dateseparator, dateformat, bcszbj from config order by ID"));
    if (q.next()) {
        const QString sep = q.value(0).toString(), fmt = q.value(1).toString();
        // Any stored separator other than "-" ("/" included) becomes ".".
        setDateSeparator(sep.trimmed() == QLatin1String("-") ? QLatin1Char('-') : QLatin1Char('.'));
        setShortDateFormat(fmt);
        session().BarcodeFromCode = q.value(2).toString();
    }
    // Runs even when config has no row; it then returns early too.
    applyOptionFormats(dm);
}

} // namespace mx
