/*
 * Tests the options window's rules: display-format strings built from decimals and a thousands
 * flag, and read back from them; the data-format and other-settings pages loaded from and saved to
 * the config row; date-format and edit-mask rules; applying saved options to the data module's
 * datasets and the session; refusing a save that clashes with another connection's save; and
 * folder, BMP, order-note and date-box rules. A loaded page keeps a read snapshot of what it
 * loaded. A save writes only the settings changed against that snapshot and is refused when the
 * row moved under one of them. Each save returns the page with its snapshot updated.
 */
#include "admin/options.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

// Reads one column of config as a string. The column name is spliced into the SQL.
QString cfg(Connection &c, const char *column) {
    return c.scalar(QStringLiteral("select %1 from config").arg(QString::fromLatin1(column))).toString();
}

// Fills the boxes as typed text, with the year, year mask and markup boxes fixed.
DataFormatPage page(const char *amount, bool amountK, const char *price, bool priceK, const char *qty,
                    const char *weight, const char *volume) {
    DataFormatPage p;
    p.amountDecimals = QString::fromLatin1(amount);
    p.amountThousands = amountK;
    p.priceDecimals = QString::fromLatin1(price);
    p.priceThousands = priceK;
    p.qtyDecimals = QString::fromLatin1(qty);
    p.weightDecimals = QString::fromLatin1(weight);
    p.volumeDecimals = QString::fromLatin1(volume);
    p.year = QStringLiteral("yyyy");
    p.yearMask = QStringLiteral("0000");
    p.markup = QStringLiteral("10");
    return p;
}

// The boxes typed over the page as loaded from the config row now.
DataFormatPage typedOnLoaded(Dataset &config, DataFormatPage typed) {
    // Closing first makes the load read the row again, so the read snapshot holds what the
    // previous save stored. Only the snapshot is taken from the load; the typed boxes are kept.
    config.close();
    typed.read = loadDataFormatPage(config).read;
    return typed;
}

} // namespace

// The rule is "0", then "," when thousands are shown, then ".", then one zero per decimal. The
// decimals are held to the range 0 to 6: 9 gives six zeros and -1 gives none.
TEST(Options, FormatBuildingRule) {
    struct Case {
        int decimals;
        bool thousands;
        const char *format;
    };
    const Case cases[] = {
        {2, true, "0,.00"}, {2, false, "0.00"}, {0, true, "0,."},         {0, false, "0."},
        {9, false, "0.000000"}, {6, true, "0,.000000"}, {3, false, "0.000"}, {-1, false, "0."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(buildDisplayFormat(c.decimals, c.thousands), QString::fromLatin1(c.format)) << c.decimals;
}

// The decimals are the zeros after ".", and thousands is set by ",". "0." with mayHaveThousands
// false gives 0 decimals and no thousands, and an empty string does the same.
TEST(Options, StoredFormatShownOnThePage) {
    struct Case {
        const char *format;
        bool mayHaveThousands;
        int decimals;
        bool thousands;
    };
    const Case cases[] = {
        {"0,.00", true, 2, true}, {"0.00", true, 2, false},   {"0,.", true, 0, true},
        {"0.", false, 0, false},  {"0.000", false, 3, false}, {"0.000000", false, 6, false},
        {"", true, 0, false},
    };
    for (const Case &c : cases) {
        const FormatBox b = formatBoxFromStored(QString::fromLatin1(c.format), c.mayHaveThousands);
        EXPECT_EQ(b.decimals, c.decimals) << c.format;
        EXPECT_EQ(b.thousands, c.thousands) << c.format;
    }
}

TEST(Options, DataFormatPageSavesTheFormats) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    struct Case {
        DataFormatPage in;
        const char *amount, *price, *qty, *weight, *volume;
    };
    // The five expected formats are, in order, amount, price, quantity, weight and volume. A
    // volume of 7 decimals is held to six zeros.
    const Case cases[] = {
        {page("2", true, "2", false, "3", "2", "2"), "0,.00", "0.00", "0.000", "0.00", "0.00"},
        {page("0", true, "0", false, "3", "1", "7"), "0,.", "0.", "0.000", "0.0", "0.000000"},
        {page("9", false, "4", true, "0", "0", "3"), "0.000000", "0,.0000", "0.", "0.", "0.000"},
        // empty boxes: 2 decimals, quantities 0
        {page("", true, "", false, "", "", ""), "0,.00", "0.00", "0.", "0.00", "0.00"},
    };
    for (const Case &k : cases) {
        // Each case is typed over the snapshot the previous case stored, so every box that differs
        // is written.
        saveDataFormatPage(*dm.Atconfig, typedOnLoaded(*dm.Atconfig, k.in));
        EXPECT_EQ(cfg(c, "amountformat"), QString::fromLatin1(k.amount));
        EXPECT_EQ(cfg(c, "priceformat"), QString::fromLatin1(k.price));
        EXPECT_EQ(cfg(c, "qtyformat"), QString::fromLatin1(k.qty));
        EXPECT_EQ(cfg(c, "weightformat"), QString::fromLatin1(k.weight));
        EXPECT_EQ(cfg(c, "qtypformat"), QString::fromLatin1(k.volume));
    }
    dm.Atconfig->close();

    // reopening after "0,.00" shows 是 and 2
    saveDataFormatPage(*dm.Atconfig, typedOnLoaded(*dm.Atconfig, page("2", true, "3", false, "1", "2", "2")));
    dm.Atconfig->close();
    const DataFormatPage shown = loadDataFormatPage(*dm.Atconfig);
    EXPECT_EQ(shown.amountDecimals, QStringLiteral("2"));
    EXPECT_TRUE(shown.amountThousands);
    EXPECT_EQ(shown.priceDecimals, QStringLiteral("3"));
    EXPECT_FALSE(shown.priceThousands);
    EXPECT_EQ(shown.qtyDecimals, QStringLiteral("1"));
    // The markup typed as "10" shows as 10.000 when the page is loaded again.
    EXPECT_EQ(shown.markup, QStringLiteral("10.000"));
    EXPECT_EQ(shown.year, QStringLiteral("yyyy"));
    EXPECT_EQ(shown.yearMask, QStringLiteral("0000"));
}

TEST(Options, BadNumbersStopBeforeAnythingIsWritten) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    saveDataFormatPage(*dm.Atconfig, typedOnLoaded(*dm.Atconfig, page("2", false, "2", false, "0", "2", "2")));
    DataFormatPage bad = page("3", true, "2", false, "0", "2", "2");
    // A markup of "abc" or "1.2.3", or volume decimals of "2.5", "." or "x", throw ConvertError.
    // Amount still reads 0.00 although 3 decimals with thousands were typed, and the dataset is
    // back in Browse, so no half-written edit is left behind.
    for (const char *markup : {"abc", "1.2.3"}) {
        bad.markup = QString::fromLatin1(markup);
        EXPECT_THROW(saveDataFormatPage(*dm.Atconfig, typedOnLoaded(*dm.Atconfig, bad)), ConvertError) << markup;
    }
    bad.markup = QStringLiteral("5");
    for (const char *decimals : {"2.5", ".", "x"}) {
        bad.volumeDecimals = QString::fromLatin1(decimals);
        EXPECT_THROW(saveDataFormatPage(*dm.Atconfig, typedOnLoaded(*dm.Atconfig, bad)), ConvertError) << decimals;
    }
    EXPECT_EQ(cfg(c, "amountformat"), QStringLiteral("0.00"));
    EXPECT_EQ(dm.Atconfig->state(), Dataset::Browse);
}

TEST(Options, DateFormatCases) {
    struct Year {
        const char *typed, *format;
    };
    // The year box is trimmed. yyyy, YYYY, yy and Yy are kept as typed, case included, and
    // anything else falls back to yyyy. The separator is always "-".
    const Year years[] = {
        {"YYYY", "YYYY-mm-dd"}, {"yyyy", "yyyy-mm-dd"}, {"yy", "yy-mm-dd"}, {" Yy ", "Yy-mm-dd"},
        {"", "yyyy-mm-dd"},     {"y", "yyyy-mm-dd"},    {"yyy.", "yyyy-mm-dd"},
    };
    for (const Year &y : years) {
        const DateChoice d = dateChoiceFromYearBox(QString::fromLatin1(y.typed));
        EXPECT_EQ(d.format, QString::fromLatin1(y.format)) << y.typed;
        EXPECT_EQ(d.separator, QStringLiteral("-")) << y.typed;
    }
    struct Shown {
        const char *separator, *format, *year;
    };
    // Any separator other than "-" shows an empty year box, and YYYY is shown as yyyy.
    const Shown shown[] = {
        {"-", "yyyy-mm-dd", "yyyy"}, {"-", "YYYY-mm-dd", "yyyy"}, {"-", "yy-mm-dd", "yy"},
        {"/", "yyyy-mm-dd", ""},     {".", "yyyy-mm-dd", ""},
    };
    for (const Shown &s : shown)
        EXPECT_EQ(yearBoxFromConfig(QString::fromLatin1(s.separator), QString::fromLatin1(s.format)),
                  QString::fromLatin1(s.year))
            << s.separator << s.format;
}

TEST(Options, EditMaskCases) {
    struct Case {
        const char *typed, *stored, *shownNext;
    };
    // A trimmed "0000" or "00" becomes that mask followed by "/00/00;1;". Anything else stores an
    // empty mask, and an empty mask shows "00" the next time the page opens.
    const Case cases[] = {
        {"0000", "0000/00/00;1;", "0000"}, {"00", "00/00/00;1;", "00"}, {" 0000 ", "0000/00/00;1;", "0000"},
        {"000", "", "00"},                 {"", "", "00"},             {"0.00", "", "00"},
    };
    for (const Case &c : cases) {
        const QString stored = editMaskFromYearMask(QString::fromLatin1(c.typed));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(yearMaskFromConfig(stored), QString::fromLatin1(c.shownNext)) << c.typed;
    }
}

TEST(Options, SavingAppliesDatesFormatsAndBarcodeAtOnce) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // bcszbj is set in the row directly, so applySavedOptions should carry T into the session's
    // BarcodeFromCode.
    c.exec(QStringLiteral("update config set bcszbj='T'"));
    DataFormatPage p = page("2", true, "3", false, "1", "2", "4");
    p.year = QStringLiteral("yy");
    // fields outside the options window's set keep their start-up formats until the next start
    const QString balanceBefore = dm.AQoutlist->displayFormat(QStringLiteral("balance"));
    const QString stockBefore = dm.AQproduct->displayFormat(QStringLiteral("sl"));
    saveDataFormatPage(*dm.Atconfig, typedOnLoaded(*dm.Atconfig, p));
    applySavedOptions(dm);
    EXPECT_EQ(dateSeparator(), QLatin1Char('-'));
    EXPECT_EQ(shortDateFormat(), QStringLiteral("yy-mm-dd"));
    // With this page, amount shows 0,.00, quantities such as sl_s and ss show 1 decimal, the price
    // dj_n shows 3, the weight spmz shows 2 and the volume hjtj shows 4.
    EXPECT_EQ(dm.AQoutlist->displayFormat(QStringLiteral("amount")), QStringLiteral("0,.00"));
    EXPECT_EQ(dm.AQoutlist->displayFormat(QStringLiteral("balance")), balanceBefore);
    EXPECT_EQ(dm.AQproduct->displayFormat(QStringLiteral("sl")), stockBefore);
    EXPECT_EQ(dm.AQoutdetail->displayFormat(QStringLiteral("sl_s")), QStringLiteral("0.0"));
    EXPECT_EQ(dm.AQoutdetail->displayFormat(QStringLiteral("dj_n")), QStringLiteral("0.000"));
    EXPECT_EQ(dm.Aqkcsp->displayFormat(QStringLiteral("ss")), QStringLiteral("0.0"));
    EXPECT_EQ(dm.AQbjdetail->displayFormat(QStringLiteral("spmz")), QStringLiteral("0.00"));
    EXPECT_EQ(dm.AQbjlist->displayFormat(QStringLiteral("hjtj")), QStringLiteral("0.0000"));
    EXPECT_EQ(session().BarcodeFromCode, QStringLiteral("T"));

    // a stored separator other than "-" gives "."
    c.exec(QStringLiteral("update config set dateseparator='/'"));
    applySavedOptions(dm);
    EXPECT_EQ(dateSeparator(), QLatin1Char('.'));
    // Puts the global date settings and the session back, so that later tests start from the
    // defaults.
    setDateSeparator(QLatin1Char('-'));
    setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    session().reset();
}

TEST(Options, OtherSettingsRoundTrip) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    OtherSettingsPage p = loadOtherSettingsPage(*dm.Atconfig);
    // The inputs are padded and are stored trimmed. The picture folder gains a trailing "/", and
    // the front folder already has one, so it is kept as typed.
    p.imeName = QStringLiteral(" 拼音 ");
    p.picturePath = QStringLiteral(" /srv/pic ");
    p.frontPath = QStringLiteral("/mnt/front/");
    p.prefix = QStringLiteral(" A ");
    p.autoCode = true;
    p.sampleTree = true;
    p.customerTree = false;
    p.barcodeFromCode = true;
    p.domestic = false;
    p.exportBusiness = true;
    session().BarcodeFromCode = QStringLiteral("F");
    saveOtherSettingsPage(*dm.Atconfig, p);
    EXPECT_EQ(cfg(c, "picpath"), QStringLiteral("/srv/pic/"));
    EXPECT_EQ(cfg(c, "toppath"), QStringLiteral("/mnt/front/"));
    EXPECT_EQ(cfg(c, "imename"), QStringLiteral("拼音"));
    EXPECT_EQ(cfg(c, "prechar"), QStringLiteral("A"));
    EXPECT_EQ(cfg(c, "bcszbj"), QStringLiteral("T"));
    EXPECT_EQ(session().ImeName, QStringLiteral(" 拼音 ")); // as it stands in the box
    EXPECT_EQ(session().BarcodeFromCode, QStringLiteral("F")); // waits for the data-format page
    dm.Atconfig->close();
    const OtherSettingsPage q = loadOtherSettingsPage(*dm.Atconfig);
    EXPECT_EQ(q.imeName, QStringLiteral("拼音"));
    EXPECT_EQ(q.picturePath, QStringLiteral("/srv/pic/"));
    EXPECT_TRUE(q.autoCode);
    EXPECT_TRUE(q.sampleTree);
    EXPECT_FALSE(q.customerTree);
    EXPECT_TRUE(q.barcodeFromCode);
    EXPECT_FALSE(q.domestic);
    EXPECT_TRUE(q.exportBusiness);
    session().reset();
}

// Another PC saves the config row between this PC's load of a page and its 确定: what this page
// leaves as loaded is not written, so the other PC's save stays; a setting both changed is refused
// with nothing written.
TEST(Options, ASaveNeverUndoesAnotherPcsSave) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // A second connection stands in for another PC writing to the same config row.
    auto other = home.openSecondConnection();
    const QString changed = QString::fromUtf8(kRowChangedByOthers);
    // The last five fields are what the config row must hold after the save. For example, when the
    // other PC sets prechar to ZZ and this PC types a folder, the save passes and the row ends
    // with ZZ and /srv/pic/. When this PC types a prefix instead, both changed prechar, so the
    // save is refused and the row keeps ZZ with nothing else written.
    const struct Case {
        const char *page;     // "data", "other" or "note"
        const char *otherSql; // another PC's save meanwhile
        const char *typed;    // the box changed here: "prefix", "markup", "folder", "amount", "note" or ""
        bool refused;
        const char *prechar, *picpath, *djbl, *amountformat, *remark;
    } cases[] = {
        {"other", "update config set prechar='ZZ'", "folder", false, "ZZ", "/srv/pic/", "1", "0.00", ""},
        {"data", "update config set prechar='ZZ'", "amount", false, "ZZ", "", "1", "0.000", ""},
        {"data", "update config set picpath='/x/', djbl=2.5", "", false, "", "/x/", "2.5", "0.00", ""},
        {"other", "update config set prechar='ZZ'", "prefix", true, "ZZ", "", "1", "0.00", ""},
        {"data", "update config set prechar='ZZ'", "prefix", true, "ZZ", "", "1", "0.00", ""},
        {"data", "update config set djbl=2.5", "markup", true, "", "", "2.5", "0.00", ""},
        {"note", "update config set remark='别人的'", "note", true, "", "", "1", "0.00", "别人的"},
        {"note", "update config set prechar='ZZ'", "note", false, "ZZ", "", "1", "0.00", "我的"},
    };
    for (const Case &k : cases) {
        // Resets the row to the same base values before each case, then closes the dataset so the
        // load reads that row.
        c.exec(QStringLiteral("update config set prechar='', picpath='', djbl=1, amountformat='0.00', remark=''"));
        dm.Atconfig->close();
        const QString page = QString::fromLatin1(k.page), typed = QString::fromLatin1(k.typed);
        DataFormatPage d;
        OtherSettingsPage o;
        QVariantMap notes;
        if (page == QLatin1String("data"))
            d = loadDataFormatPage(*dm.Atconfig);
        else if (page == QLatin1String("other"))
            o = loadOtherSettingsPage(*dm.Atconfig);
        else
            loadOrderNote(*dm.Atconfig, QStringLiteral("remark"), notes);
        other->exec(QString::fromUtf8(k.otherSql));
        if (typed == QLatin1String("prefix"))
            d.prefix = o.prefix = QStringLiteral("AB");
        if (typed == QLatin1String("folder"))
            o.picturePath = QStringLiteral("/srv/pic");
        if (typed == QLatin1String("markup"))
            d.markup = QStringLiteral("3");
        if (typed == QLatin1String("amount"))
            d.amountDecimals = QStringLiteral("3");
        try {
            if (page == QLatin1String("data"))
                saveDataFormatPage(*dm.Atconfig, d);
            else if (page == QLatin1String("other"))
                saveOtherSettingsPage(*dm.Atconfig, o);
            else
                saveOrderNote(*dm.Atconfig, QStringLiteral("remark"), QStringLiteral("我的"), notes);
            EXPECT_FALSE(k.refused) << k.otherSql << " " << k.typed;
        } catch (const Refusal &r) {
            EXPECT_TRUE(k.refused) << k.otherSql << " " << k.typed;
            // The refusal carries kRowChangedByOthers, the same text for every page.
            EXPECT_EQ(r.message(), changed);
        }
        EXPECT_EQ(cfg(c, "prechar"), QString::fromUtf8(k.prechar)) << k.otherSql << " " << k.typed;
        EXPECT_EQ(cfg(c, "picpath"), QString::fromUtf8(k.picpath)) << k.otherSql << " " << k.typed;
        EXPECT_EQ(c.scalar(QStringLiteral("select djbl from config")).toDouble(), QString::fromLatin1(k.djbl).toDouble())
            << k.otherSql << " " << k.typed;
        EXPECT_EQ(cfg(c, "amountformat"), QString::fromUtf8(k.amountformat)) << k.otherSql << " " << k.typed;
        EXPECT_EQ(cfg(c, "remark"), QString::fromUtf8(k.remark)) << k.otherSql << " " << k.typed;
    }
}

// One PC alone: a page saved twice in a row, the second save carrying what the first stored.
TEST(Options, SavingAgainCarriesWhatWasSaved) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    OtherSettingsPage o = loadOtherSettingsPage(*dm.Atconfig);
    o.prefix = QStringLiteral("A");
    // The returned page's snapshot matches what the first save stored. Carrying it into the second
    // save keeps that save from seeing its own earlier write as another PC's change.
    o = saveOtherSettingsPage(*dm.Atconfig, o);
    o.prefix = QStringLiteral("B");
    o.domestic = !o.domestic;
    saveOtherSettingsPage(*dm.Atconfig, o);
    EXPECT_EQ(cfg(c, "prechar"), QStringLiteral("B"));
    DataFormatPage d = loadDataFormatPage(*dm.Atconfig);
    d.markup = QStringLiteral("0.1");
    d = saveDataFormatPage(*dm.Atconfig, d);
    d.markup = QStringLiteral("0.3");
    saveDataFormatPage(*dm.Atconfig, d);
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select djbl from config")).toDouble(), 0.3);
}

TEST(Options, FolderAndFileRules) {
    struct Folder {
        const char *typed, *stored;
    };
    // Trimmed, with "/" appended when missing; blank input gives an empty string.
    const Folder folders[] = {
        {"/data/pic", "/data/pic/"}, {"/data/pic/", "/data/pic/"}, {" /data/pic ", "/data/pic/"}, {"", ""}, {"  ", ""},
    };
    for (const Folder &f : folders)
        EXPECT_EQ(folderForStorage(QString::fromLatin1(f.typed)), QString::fromLatin1(f.stored)) << f.typed;
    EXPECT_EQ(folderOfFile(QStringLiteral("/srv/pic/a.jpg")), QStringLiteral("/srv/pic"));
    EXPECT_EQ(folderOfFile(QString()), QString());

    struct Logo {
        const char *file, *refusal;
    };
    // The extension is trimmed and compared without regard to case. Any other file is refused with
    // its last three characters upper-cased ahead of the message, so "a.jpeg" gives PEG.
    const Logo logos[] = {
        {"/x/a.bmp", ""}, {"/x/a.BMP", ""}, {"/x/a.Bmp ", ""}, {"/x/a.jpg", "JPG不是BMP图片"}, {"a.jpeg", "PEG不是BMP图片"},
    };
    for (const Logo &l : logos)
        EXPECT_EQ(bmpRefusal(QString::fromLatin1(l.file)), QString::fromUtf8(l.refusal)) << l.file;
}

TEST(Options, OrderNotes) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    QVariantMap read;
    // Both notes are loaded into the same read map, which both saves then compare against.
    loadOrderNote(*dm.Atconfig, QStringLiteral("remark"), read);
    loadOrderNote(*dm.Atconfig, QStringLiteral("remark1"), read);
    saveOrderNote(*dm.Atconfig, QStringLiteral("remark"), QStringLiteral("客户订单注意"), read);
    saveOrderNote(*dm.Atconfig, QStringLiteral("remark1"), QStringLiteral("厂家定单注意"), read);
    dm.Atconfig->close();
    QVariantMap again;
    EXPECT_EQ(loadOrderNote(*dm.Atconfig, QStringLiteral("remark"), again), QStringLiteral("客户订单注意"));
    EXPECT_EQ(loadOrderNote(*dm.Atconfig, QStringLiteral("remark1"), again), QStringLiteral("厂家定单注意"));
    // A column that is not an order note, such as picpath, throws DatabaseError.
    EXPECT_THROW(saveOrderNote(*dm.Atconfig, QStringLiteral("picpath"), QStringLiteral("x"), read), DatabaseError);
}

TEST(Options, DateBoxes) {
    struct Case {
        const char *text;
        QDate date;
        bool error;
    };
    // Dates with "-" or "/" and one-digit months or days parse. Empty masked text and an empty
    // string give a null QDate. An impossible date such as February 30, or plain text, throws
    // ConvertError.
    const Case cases[] = {
        {"2024-05-06", QDate(2024, 5, 6), false}, {"2024/5/6", QDate(2024, 5, 6), false},
        {"    -  -  ", QDate(), false},           {"", QDate(), false},
        {"____-__-__", QDate(), false},           {"2024-02-30", QDate(), true},
        {"abc", QDate(), true},
    };
    for (const Case &c : cases) {
        if (c.error) {
            EXPECT_THROW(parseDateBox(QString::fromLatin1(c.text)), ConvertError) << c.text;
        } else {
            EXPECT_EQ(parseDateBox(QString::fromLatin1(c.text)), c.date) << c.text;
        }
    }
    // Dates are written as year-month-day with two-digit month and day, and a null date gives an
    // empty box.
    EXPECT_EQ(dateBoxText(QDate(2024, 5, 6)), QStringLiteral("2024-05-06"));
    EXPECT_EQ(dateBoxText(QDate()), QString());
}
