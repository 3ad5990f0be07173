// Layouts and pictures that must not take the program down: deep or long expressions, huge
// pages and objects, camera-sized pictures.
#include "fixture.h"
#include "support/testhome.h"

#include "report/expr.h"
#include "report/jpeg.h"
#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::report;
using namespace mx::test;

namespace {

// Returns the first drawn text of that object on any page. If the object is never drawn, it
// returns an empty QString, so a missing object simply compares unequal.
QString textOf(const Report &r, const QString &object)
{
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &it : r.pageItems(p))
            if (it.object == object)
                return it.text;
    return {};
}

// The text an expression prints in a report title.
QString printed(const QString &expression)
{
    // The layout has one report-title band 10 high and a single 150 by 10 text object, so the
    // whole value lands in one item.
    Layout l;
    Band t = band(QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 10);
    // The square brackets make the object text an expression to evaluate. A parse failure prints
    // the bracketed text as written, as the deep case at the end of the next test shows.
    t.objects << textObject(QStringLiteral("T"), 0, 0, 150, 10, QLatin1Char('[') + expression + QLatin1Char(']'));
    l.bands << t;
    Report r;
    r.setLayout(l);
    r.prepare();
    return textOf(r, QStringLiteral("T"));
}

} // namespace

// Every case nests far past kMaxExprDepth, except the last, which is exactly one level over it.
TEST(ReportLimits, DeepNestingIsRefusedWithAMessage)
{
    struct Case {
        const char *what;
        QString text;
    } cases[] = {
        {"brackets", QString(200000, QLatin1Char('(')) + QLatin1Char('1') + QString(200000, QLatin1Char(')'))},
        {"unary minus", QString(300000, QLatin1Char('-')) + QLatin1Char('1')},
        {"unary minus with blanks", QStringLiteral("- ").repeated(300000) + QLatin1Char('1')},
        {"not", QStringLiteral("not ").repeated(200000) + QLatin1Char('1')},
        {"function calls", QStringLiteral("ABS(").repeated(200000) + QLatin1Char('1') + QString(200000, QLatin1Char(')'))},
        {"just over the limit", QString(kMaxExprDepth + 1, QLatin1Char('(')) + QLatin1Char('1')
                                    + QString(kMaxExprDepth + 1, QLatin1Char(')'))},
    };
    // Each case must be refused with a null tree and a message containing 嵌套过深, whichever
    // construct does the nesting.
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(Expr::parse(c.text, &error), nullptr) << c.what;
        EXPECT_TRUE(error.contains(QStringLiteral("嵌套过深"))) << c.what << ": " << error.toStdString();
    }
    // at the limit it still parses
    const QString deepest = QString(kMaxExprDepth, QLatin1Char('(')) + QLatin1Char('7') + QString(kMaxExprDepth, QLatin1Char(')'));
    // Exactly kMaxExprDepth levels of brackets still parse and evaluate to the inner value, so the
    // limit is inclusive.
    EXPECT_NE(Expr::parse(deepest), nullptr);
    EXPECT_EQ(printed(deepest), QStringLiteral("7"));
    // a print shows the deep expression as written instead of crashing
    const QString deep = QString(200000, QLatin1Char('(')) + QLatin1Char('1') + QString(200000, QLatin1Char(')'));
    // A refused expression does not stop the print: its item shows the source text, brackets
    // included.
    EXPECT_EQ(printed(deep), QLatin1Char('[') + deep + QLatin1Char(']'));
}

// The long cases build chains of up to 200,000 terms without nesting, which must parse and
// evaluate without being refused.
TEST(ReportLimits, LongChainsParseAndEvaluateLeftToRight)
{
    struct Case {
        const char *what;
        QString text;
        QString expected;
    } cases[] = {
        {"200,000-term sum", QLatin1Char('1') + QStringLiteral("+1").repeated(199999), QStringLiteral("200000")},
        {"long product", QLatin1Char('1') + QStringLiteral("*1").repeated(199999), QStringLiteral("1")},
        {"long or", QLatin1Char('0') + QStringLiteral(" or 0").repeated(99999) + QStringLiteral(" or 1"), QStringLiteral("true")},
        {"long and", QLatin1Char('1') + QStringLiteral(" and 1").repeated(99999), QStringLiteral("true")},
        {"subtraction", QStringLiteral("10 - 2 - 3"), QStringLiteral("5")},
        {"mixed signs", QStringLiteral("10 - 2 + 3 - 1"), QStringLiteral("10")},
        {"division", QStringLiteral("12 / 3 / 2"), QStringLiteral("2")},
        {"precedence", QStringLiteral("1 + 2 * 3 - 4 / 2"), QStringLiteral("5")},
        {"text joins from the left", QStringLiteral("'a' + 1 + 2"), QStringLiteral("a12")},
        {"numbers first", QStringLiteral("1 + 2 + 'a'"), QStringLiteral("3a")},
        {"double minus", QStringLiteral("- - 4"), QStringLiteral("4")},
        {"and short-cuts", QStringLiteral("0 and 1 or 1"), QStringLiteral("true")},
    };
    // The short cases fix the evaluation order. 10 - 2 - 3 gives 5 from the left, where grouping
    // from the right would give 11. 'a' + 1 + 2 joins text from the start to give a12, while 1 + 2
    // + 'a' adds the numbers first to give 3a.
    for (const Case &c : cases) {
        QString error;
        EXPECT_NE(Expr::parse(c.text, &error), nullptr) << c.what << ": " << error.toStdString();
        // printed() also runs the expression through the report, so parsing and printing both see
        // the same chain.
        const QString got = printed(c.text);
        // booleans print as the engine prints them; compare numbers and texts exactly
        if (c.expected == QLatin1String("true"))
            EXPECT_TRUE(got == QLatin1String("true") || got == QLatin1String("1") || got == QStringLiteral("True")) << c.what << ": " << got.toStdString();
        else
            EXPECT_EQ(got, c.expected) << c.what;
    }
}

// Each case changes one value of the list layout's JSON, writes it to a file and loads it into a
// report that already holds listLayout(). The load must fail with a message containing the case's
// keyword, and the loaded layout must stay unchanged.
TEST(ReportLimits, OversizedPagesBandsAndObjectsAreRefusedOnLoad)
{
    TestHome home;
    // Serialised once. Each case changes its own copy of it.
    const QJsonObject base = listLayout().toJson();
    struct Case {
        const char *what;
        std::function<void(QJsonObject &)> change;
        const char *message;
    } cases[] = {
        {"page 20 m wide", [](QJsonObject &j) { QJsonObject p = j["page"].toObject(); p["width"] = 20000; j["page"] = p; }, "纸张"},
        {"page 20 m high", [](QJsonObject &j) { QJsonObject p = j["page"].toObject(); p["height"] = 20000; j["page"] = p; }, "纸张"},
        {"huge margin", [](QJsonObject &j) { QJsonObject p = j["page"].toObject(); p["margins"] = QJsonArray{10, 10, 10, 1e9}; j["page"] = p; }, "纸张"},
        {"band 3 m high",
         [](QJsonObject &j) {
             // QJsonObject and QJsonArray are values, so the changed band must be written back
             // into the array, and the array back into the root. The second band (index 1) is the
             // one changed.
             QJsonArray bands = j["bands"].toArray();
             QJsonObject b = bands[1].toObject();
             b["height"] = 3000;
             bands[1] = b;
             j["bands"] = bands;
         },
         "高度"},
        {"object 20 m wide",
         [](QJsonObject &j) {
             // The same write-back chain, one level deeper, for the band's first object.
             QJsonArray bands = j["bands"].toArray();
             QJsonObject b = bands[1].toObject();
             QJsonArray objects = b["objects"].toArray();
             QJsonObject o = objects[0].toObject();
             o["rect"] = QJsonArray{0, 0, 20000, 10};
             objects[0] = o;
             b["objects"] = objects;
             bands[1] = b;
             j["bands"] = bands;
         },
         "超出范围"},
        {"object far away",
         [](QJsonObject &j) {
             QJsonArray bands = j["bands"].toArray();
             QJsonObject b = bands[1].toObject();
             QJsonArray objects = b["objects"].toArray();
             QJsonObject o = objects[0].toObject();
             // Far off to the left rather than too large, so position is checked as well as size.
             o["rect"] = QJsonArray{-1e12, 0, 10, 10};
             objects[0] = o;
             b["objects"] = objects;
             bands[1] = b;
             j["bands"] = bands;
         },
         "超出范围"},
        {"giant font",
         [](QJsonObject &j) {
             QJsonArray bands = j["bands"].toArray();
             QJsonObject b = bands[1].toObject();
             QJsonArray objects = b["objects"].toArray();
             QJsonObject o = objects[0].toObject();
             // Only the size is out of range; the family is an ordinary font.
             o["font"] = QJsonObject{{"family", "宋体"}, {"size", 1e7}};
             objects[0] = o;
             b["objects"] = objects;
             bands[1] = b;
             j["bands"] = bands;
         },
         "字号"},
    };
    // One file path for every case, truncated before each write.
    const QString path = home.folder() + QStringLiteral("/big.rmf");
    for (const Case &c : cases) {
        QJsonObject j = base;
        c.change(j);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(j).toJson());
        f.close();
        Report r;
        // Set before the load, so the check below can tell that a refused load left the earlier
        // layout in place.
        r.setLayout(listLayout());
        QString error;
        EXPECT_FALSE(r.loadFromFile(path, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(r.layout(), listLayout()) << c.what;
    }
    // the largest page allowed still loads
    QJsonObject j = base;
    // A custom paper exactly kMaxLayoutLength on both sides passes Layout::fromJson, so the bound
    // is inclusive.
    QJsonObject p = j["page"].toObject();
    p["paper"] = QStringLiteral("Custom");
    p["width"] = kMaxLayoutLength;
    p["height"] = kMaxLayoutLength;
    j["page"] = p;
    Layout back;
    QString error;
    EXPECT_TRUE(Layout::fromJson(j, &back, &error)) << error.toStdString();
}

TEST(ReportLimits, PicturesAreKeptAtTheirDrawnSizeAndTheCacheIsBounded)
{
    TestHome home;
    QDir(home.folder()).mkpath(QStringLiteral("picture"));
    // 4000 by 3000 pixels, filled with one colour so that any sampled point of a picture must be
    // red.
    QImage camera(4000, 3000, QImage::Format_RGB32);
    camera.fill(Qt::red);
    const QString first = home.folder() + QStringLiteral("/picture/p0.jpg");
    ASSERT_TRUE(writeJpeg(first, camera));
    constexpr int kFiles = 12;
    // Eleven copies of the same file give twelve distinct paths, so the cache sees twelve
    // different files.
    for (int i = 1; i < kFiles; ++i)
        ASSERT_TRUE(QFile::copy(first, home.folder() + QStringLiteral("/picture/p%1.jpg").arg(i)));

    // sixty small pictures on one page
    Layout l;
    // Each data row prints a 4.5 mm band holding one 6 by 4.5 mm picture.
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 4.5, QStringLiteral("RMDBDataSet1"));
    ReportObject pic;
    pic.name = QStringLiteral("Pic");
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(0, 0, 6, 4.5);
    pic.pictureSource = PictureSource::PathExpression;
    // The file name comes from the row's `f` field: a row holding p7 loads picture/p7.jpg.
    pic.picture = QStringLiteral("picture/[f].jpg");
    md.objects << pic;
    l.bands << md;
    auto src = std::make_shared<TableSource>(QStringList{"f"});
    // Rows cycle through p0 to p11 by i % 12, so files repeat across the 60 rows.
    for (int i = 0; i < 60; ++i)
        src->addRow({QStringLiteral("p%1").arg(i % kFiles)});
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), src);
    r.prepare();
    // 60 bands of 4.5 mm take 270 mm, which still fits on one page.
    ASSERT_EQ(r.pageCount(), 1);
    const QVector<PageItem> items = r.pageItems(0);
    ASSERT_EQ(items.size(), 60);
    // The pixel width for 6 mm at kPictureDpi, rounded up, plus one pixel of slack.
    const int most = int(std::ceil(6 * kPictureDpi / 25.4)) + 1;
    for (const PageItem &it : items) {
        ASSERT_FALSE(it.image.isNull());
        EXPECT_LE(it.image.width(), most);
        // The lower bound, half the print width, catches a picture kept far too small.
        EXPECT_GT(it.image.width(), most / 2); // not blurred below print resolution
    }
    // Rendered at 2 pixels per millimetre, so the sample point at 13 mm by 12 mm becomes pixel
    // (26, 24) and must be red.
    const QImage page = r.renderPage(0, 25.4 * 2);
    EXPECT_GT(page.pixelColor(int((10 + 3) * 2), int((10 + 2) * 2)).red(), 200);

    // full-page pictures of many files: the cache keeps to its bound
    Layout big;
    // A band 270 mm high with a 190 by 270 mm picture takes a whole page, so twelve rows give
    // twelve pages.
    Band bb = band(QStringLiteral("MasterData1"), BandKind::MasterData, 270, QStringLiteral("RMDBDataSet1"));
    // Reuses the picture object from above, changing only its size.
    pic.rect = QRectF(0, 0, 190, 270);
    bb.objects << pic;
    big.bands << bb;
    auto all = std::make_shared<TableSource>(QStringList{"f"});
    for (int i = 0; i < kFiles; ++i)
        all->addRow({QStringLiteral("p%1").arg(i)});
    Report r2;
    r2.setLayout(big);
    r2.data().bind(QStringLiteral("RMDBDataSet1"), all);
    r2.prepare();
    ASSERT_EQ(r2.pageCount(), kFiles);
    for (int p = 0; p < r2.pageCount(); ++p) {
        const QVector<PageItem> its = r2.pageItems(p);
        ASSERT_EQ(its.size(), 1);
        EXPECT_LE(its[0].image.width(), int(std::ceil(190 * kPictureDpi / 25.4)) + 1);
        // Checked after each page, so the cache must stay within kPictureCacheBytes throughout,
        // not only at the end.
        EXPECT_LE(r2.cachedPictureBytes(), kPictureCacheBytes);
    }
}

TEST(ReportLimits, ACentredPictureKeepsItsPrintedSize)
{
    TestHome home;
    QDir(home.folder()).mkpath(QStringLiteral("picture"));
    // 2000 px at 1000 dpi: 50.8 mm wide on paper
    QImage photo(2000, 1000, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    // Dots per metre for 1000 dpi, about 39,370, which sets the picture's printed size.
    photo.setDotsPerMeterX(int(1000 / 0.0254));
    photo.setDotsPerMeterY(int(1000 / 0.0254));
    const QString path = home.folder() + QStringLiteral("/picture/c.png");
    ASSERT_TRUE(photo.save(path));
    Layout l;
    Band t = band(QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 100);
    ReportObject pic;
    pic.name = QStringLiteral("Pic");
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(0, 0, 150, 100);
    pic.picture = QStringLiteral("picture/c.png");
    // Centred in an object of 150 by 100 mm, larger than the picture itself.
    pic.pictureScale = PictureScale::Center;
    t.objects << pic;
    l.bands << t;
    Report r;
    r.setLayout(l);
    r.prepare();
    const QVector<PageItem> items = r.pageItems(0);
    ASSERT_EQ(items.size(), 1);
    const QImage &img = items[0].image;
    ASSERT_FALSE(img.isNull());
    // The drawn image is scaled down from the file's 2000 pixels.
    EXPECT_LT(img.width(), 2000);
    // Width divided by dots per millimetre gives the printed width. It must stay at 50.8 mm to
    // within 1 mm, so the resolution is lowered together with the pixel count.
    EXPECT_NEAR(img.width() / (img.dotsPerMeterX() / 1000.0), 50.8, 1.0);
}
