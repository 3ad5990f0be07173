// Every report file the program opens is in a fresh program folder and loads; each factory layout
// of the trade documents and lists, printed for a document whose every field it names holds a
// value of its own, shows each of those values where a reader of the PDF finds it.
#include "layoutfill.h"

#include "data/schema.h"
#include "data/schemadef.h"
#include "export/exportprint.h"
#include "report/datasource.h"
#include "report/layout.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <map>

using namespace mx;
using namespace mx::test;

namespace {

// Decodes the literal's bytes as UTF-8, which the Chinese text in the checks below needs.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Every bare report file name written in the program's sources.
QStringList layoutNamesInSources() {
    // Only whole literal names inside double quotes match, with or without a "report/" prefix. For
    // example, "report/invoice.rmf" yields invoice.rmf. The set drops duplicates, and files that
    // fail to open are skipped.
    QSet<QString> names;
    static const QRegularExpression quoted(S("\"(?:report/)?([A-Za-z0-9_]+\\.rmf)\""));
    QDirIterator it(S(MX_SOURCE_DIR "/src"), {S("*.cpp"), S("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto m = quoted.globalMatch(QString::fromUtf8(f.readAll()));
        while (m.hasNext())
            names.insert(m.next().captured(1));
    }
    QStringList out(names.cbegin(), names.cend());
    out.sort();
    return out;
}

TEST_F(LayoutFolder, EveryLayoutTheProgramOpensIsShippedAndLoads) {
    // The names found in the sources are merged with the trimmed file names from the reportlst
    // rows, each added only once.
    QStringList names = layoutNamesInSources();
    // and the report-format chooser's rows of a new database
    QSqlQuery q = c.exec(S("select reportfile from reportlst"));
    while (q.next())
        if (!names.contains(q.value(0).toString().trimmed()))
            names << q.value(0).toString().trimmed();
    // These five names guard the scan itself. If the pattern found nothing, the loop below would
    // pass without checking anything.
    for (const char *n : {"customer.rmf", "prodpic.rmf", "provider.rmf", "invoice.rmf", "plandetail3.rmf"})
        EXPECT_TRUE(names.contains(S(n))) << n << " not found in the sources";
    for (const QString &n : names) {
        SCOPED_TRACE(n.toStdString());
        // Each name must resolve as a report file, have a factory copy, be among the files SetUp
        // installed, and load into a layout with at least one band.
        EXPECT_TRUE(reportFileExists(n));
        EXPECT_TRUE(QFileInfo::exists(factoryReportFilePath(n)));
        EXPECT_TRUE(installed.contains(n));
        report::Layout l;
        QString error;
        EXPECT_TRUE(report::Layout::load(reportFilePath(n), &l, &error)) << error.toStdString();
        EXPECT_FALSE(l.bands.isEmpty());
    }
}

// ---- what a layout names

enum class UseKind { Direct, Date, Product, Other, Picture };

// One field reference found in a layout: the dataset number, the lowercased field name, and the
// format it is printed with. ds2 and field2 are used only by Product; a ds2 of 0 means "none", and
// check skips that case.
struct Use {
    UseKind kind;
    int ds;
    QString field;
    QString format;
    int ds2 = 0; // a product's second factor
    QString field2;
};

// Walks every object of every band. Each field a picture object names becomes a Picture use. In
// text and barcode objects, each innermost bracketed expression is tested in order: a bare field
// or a SUM of one is Direct with the object's format; FORMATFLOAT is Direct with its own format;
// FORMATDATETIME is Date; the product of two fields, summed or not, is Product; anything else
// yields each field inside it as Other. Dataset numbers are single digits only. For example,
// [FORMATFLOAT('0.00',SUM(RMDBDataSet1."Amount"))] gives Direct, dataset 1, field amount, format
// 0.00.
QVector<Use> usesOf(const report::Layout &l, bool *words) {
    static const QRegularExpression bracket(S("\\[([^\\[\\]]+)\\]"));
    static const QRegularExpression anyField(S("RMDBDataSet(\\d)\\.\"(\\w+)\""));
    static const QRegularExpression bare(S("^RMDBDataSet(\\d)\\.\"(\\w+)\"$"));
    static const QRegularExpression sum(S("^SUM\\(RMDBDataSet(\\d)\\.\"(\\w+)\"\\)$"));
    static const QRegularExpression ff(
        S("^FORMATFLOAT\\('([^']*)',(?:SUM\\()?RMDBDataSet(\\d)\\.\"(\\w+)\"\\)?\\)$"));
    static const QRegularExpression date(S("^FORMATDATETIME\\('[^']*',RMDBDataSet(\\d)\\.\"(\\w+)\"\\)$"));
    static const QRegularExpression product(
        S("^(?:SUM\\()?RMDBDataSet(\\d)\\.\"(\\w+)\"\\*RMDBDataSet(\\d)\\.\"(\\w+)\"\\)?$"));
    QVector<Use> uses;
    *words = false;
    for (const report::Band &b : l.bands)
        for (const report::ReportObject &o : b.objects) {
            if (o.kind == report::ObjectKind::Picture) {
                auto m = anyField.globalMatch(o.picture);
                while (m.hasNext()) {
                    const auto x = m.next();
                    uses << Use{UseKind::Picture, x.captured(1).toInt(), x.captured(2).toLower(), {}};
                }
                continue;
            }
            if (o.kind != report::ObjectKind::Text && o.kind != report::ObjectKind::Barcode)
                continue;
            // [AMOUNTWORDS] only sets this flag. As a bracketed expression it matches no pattern
            // and names no field, so it adds no Use.
            if (o.text.contains(S("[AMOUNTWORDS]")))
                *words = true;
            auto e = bracket.globalMatch(o.text);
            while (e.hasNext()) {
                const QString expr = e.next().captured(1).trimmed();
                QRegularExpressionMatch m;
                // The match result is assigned inside each condition, so m holds whichever pattern
                // matched first. The anchored patterns are tried before the catch-all field
                // search.
                if ((m = bare.match(expr)).hasMatch() || (m = sum.match(expr)).hasMatch())
                    uses << Use{UseKind::Direct, m.captured(1).toInt(), m.captured(2).toLower(), o.format};
                else if ((m = ff.match(expr)).hasMatch())
                    uses << Use{UseKind::Direct, m.captured(2).toInt(), m.captured(3).toLower(),
                                m.captured(1)};
                else if ((m = date.match(expr)).hasMatch())
                    uses << Use{UseKind::Date, m.captured(1).toInt(), m.captured(2).toLower(), {}};
                else if ((m = product.match(expr)).hasMatch())
                    uses << Use{UseKind::Product, m.captured(1).toInt(), m.captured(2).toLower(),
                                o.format,         m.captured(3).toInt(), m.captured(4).toLower()};
                else {
                    // Fields found only inside unrecognised expressions are never compared against
                    // a value. check fails if such a field is not also printed plainly somewhere
                    // else.
                    auto f = anyField.globalMatch(expr);
                    while (f.hasNext()) {
                        const auto x = f.next();
                        uses << Use{UseKind::Other, x.captured(1).toInt(), x.captured(2).toLower(), {}};
                    }
                }
            }
        }
    return uses;
}

// A number as a format string of the layouts prints it ("0.#", "0.00", "0.000", "0.00#").
QString formatted(double v, const QString &format) {
    // least counts the '0' digits after the dot and most counts every character after it. An empty
    // format allows up to 6 decimals. For "0.00#", least is 2 and most is 3, so 21.5 becomes
    // "21.500" and is chopped to "21.50". For "0.#", 21.0 becomes "21.0", then "21.", then "21".
    int least = 0, most = 6;
    const int dot = format.indexOf(QLatin1Char('.'));
    if (!format.isEmpty()) {
        least = dot < 0 ? 0 : int(format.mid(dot + 1).count(QLatin1Char('0')));
        most = dot < 0 ? 0 : int(format.size() - dot - 1);
    }
    QString s = QString::number(v, 'f', most);
    if (most > 0) {
        while (s.endsWith(QLatin1Char('0')) && s.size() - s.indexOf(QLatin1Char('.')) - 1 > least)
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Chooses which order-sheet builder supplies datasets 1 and 2 instead of plain table queries; None
// means plain queries.
enum class Sheet { None, Customer, Factory };

// Describes one document to print: its layout file, the table behind each dataset number, the
// sheet builder to use, and the fields it must show.
struct Doc {
    const char *layout;
    std::map<int, const char *> tables; // dataset number -> table
    Sheet sheet = Sheet::None;
    // what the document must show: "<dataset>.<field>" printed as itself, or "AMOUNTWORDS"
    std::vector<const char *> required = {};
};

class FilledLayouts : public LayoutFolder {
protected:
    // Gives every field the layout names a value of its own, prints, and finds each value.
    void check(const Doc &d) {
        // The layout is loaded twice: once as a Layout to read the fields it names, and once below
        // as a Report to print.
        SCOPED_TRACE(d.layout);
        report::Layout layout;
        QString error;
        ASSERT_TRUE(report::Layout::load(reportFilePath(S(d.layout)), &layout, &error))
            << error.toStdString();
        bool words = false;
        const QVector<Use> uses = usesOf(layout, &words);

        // the value of each field, by its column's kind
        std::map<int, QVariantMap> values;
        // Bank name and account are not columns of dataset 4's table. They are collected here and
        // later stored as a bank row, which optionsWithWords reads back.
        QVariantMap bank; // the company's bank account the shipping prints add to the options
        // n counts the values handed out, so every field gets a distinct one. For n = 3, a text
        // field gets "Z03Q", a float gets 23.5, and a date gets 2026-04-04 (month 1+3%12, day
        // 1+3%28). The Z and Q around each number stop one text from matching as a prefix of
        // another.
        int n = 0;
        for (const Use &u : uses) {
            auto t = d.tables.find(u.ds);
            if (t == d.tables.end()) {
                // A dataset the Doc binds to no table cannot be filled or printed, so the use is
                // reported and skipped.
                ADD_FAILURE() << "RMDBDataSet" << u.ds << " is not bound by the print that uses this layout";
                continue;
            }
            // Both factors of a Product get values. For any other use, the second pair has dataset
            // 0 and is skipped.
            for (const auto &[ds, field] : {std::pair{u.ds, u.field}, std::pair{u.ds2, u.field2}}) {
                // A field that already has a value keeps it, so a field named several times is
                // checked against a single value.
                if (!ds || values[ds].contains(field))
                    continue;
                if (ds == 4 && (field == kOptionsBankName || field == kOptionsBankAccount)) {
                    if (!bank.contains(field))
                        bank.insert(field, QStringLiteral("Z%1Q").arg(++n, 2, 10, QLatin1Char('0')));
                    continue;
                }
                const ColumnDef *col = findColumn(S(d.tables.at(ds)), field);
                if (!col) {
                    ADD_FAILURE() << "RMDBDataSet" << ds << ".\"" << field.toStdString() << "\": the table "
                                  << d.tables.at(ds) << " holds no such column";
                    // The invalid entry marks the field as handled. fill leaves it out of the
                    // insert, and the value check later skips it.
                    values[ds].insert(field, QVariant());
                    continue;
                }
                ++n;
                // Columns of any kind other than f, dt, t or m get no value, so the database's
                // default stays in place.
                const QString kind = QString::fromLatin1(col->kind);
                if (kind == QLatin1String("f"))
                    values[ds].insert(field, 20 + n + 0.5);
                else if (kind == QLatin1String("dt"))
                    values[ds].insert(field, c.toDb(QDate(2026, 1 + n % 12, 1 + n % 28)));
                else if (kind == QLatin1String("t") || kind == QLatin1String("m"))
                    values[ds].insert(field, QStringLiteral("Z%1Q").arg(n, 2, 10, QLatin1Char('0')));
            }
        }
        fill(d, values);

        report::Report r;
        ASSERT_TRUE(r.loadFromFile(reportFilePath(S(d.layout)), &error)) << error.toStdString();
        // The header's intno if the layout named one; otherwise the number fill gives a header by
        // default.
        const QString docNo = values[2].value(S("intno"), S("7000000001")).toString();
        double amount = 0;
        std::map<int, std::shared_ptr<report::DataSource>> sources;
        if (d.sheet != Sheet::None) {
            // The order sheets get their data from the sheet builders, which supply the lines, the
            // header and the total. "P1" is the provider id that fill writes into the factory
            // lines.
            const OrderSheetData sd =
                d.sheet == Sheet::Factory ? factorySheetData(c, docNo, S("P1")) : customerSheetData(c, docNo);
            sources[1] = sd.lines;
            sources[2] = sd.header;
            amount = sd.totals.amount;
        } else if (d.tables.count(2)) {
            // Lines are selected by mainintno and the header by intno, both equal to docNo. The
            // amount for the words comes from the header row.
            sources[1] = report::querySource(
                c, S("select * from %1 where mainintno = :p1").arg(S(d.tables.at(1))), {{S("p1"), docNo}});
            sources[2] = report::querySource(
                c, S("select * from %1 where intno = :p1").arg(S(d.tables.at(2))), {{S("p1"), docNo}});
            amount = c.scalar(S("select amount from %1 where intno = :p1").arg(S(d.tables.at(2))),
                              {{S("p1"), docNo}})
                         .toDouble();
        } else {
            // List documents have no header table, so dataset 1 is bound to the whole table.
            sources[1] = report::querySource(c, S("select * from %1").arg(S(d.tables.at(1))));
        }
        sources[3] = report::querySource(c, S("select * from company"));
        // A layout that names no bank field prints the plain config row. Otherwise a bank row is
        // inserted in the header's currency (hbzl), and the options come from optionsWithWords.
        if (bank.isEmpty()) {
            sources[4] = report::querySource(c, S("select * from config"));
        } else {
            // an account in the document's currency, as the shipping prints look it up
            c.exec(S("insert into bank (intno, id, name, accno, hbzl) values ('0000000001', '01', :p1, :p2, :p3)"),
                   {{S("p1"), bank.value(kOptionsBankName)},
                    {S("p2"), bank.value(kOptionsBankAccount)},
                    {S("p3"), values[2].value(S("hbzl"))}});
            sources[4] = optionsWithWords(c, ExportKind::Shipping, docNo);
        }
        // Only the order sheets bind dataset 5, to their customer or provider table.
        if (d.tables.count(5))
            sources[5] = report::querySource(c, S("select * from %1").arg(S(d.tables.at(5))));
        for (const auto &[ds, src] : sources)
            r.data().bind(S("RMDBDataSet%1").arg(ds), src);
        // Sets the amount in words from the same total that is checked against the printed words
        // below.
        setAmountWords(r, amount);
        r.prepare();
        // Each warning from prepare is recorded as a failure, but the print still goes ahead.
        for (const QString &w : r.warnings())
            ADD_FAILURE() << w.toStdString();
        const QString text = printed(r, QFileInfo(S(d.layout)).completeBaseName());
        if (text == S("<no pdftotext>"))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        // Removing all whitespace lets a value wrapped or spaced out by the layout still match;
        // every wanted text is squeezed the same way.
        const QString got = squeezed(text);

        // what a reader must find, field by field
        QSet<QString> shown; // "ds.field" printed as itself somewhere
        // Expected values are read back from the bound source at its current row rather than taken
        // from values. Database defaults and the sheet builders' own rows are therefore what gets
        // compared. A missing source gives an invalid value; a missing field or an empty source is
        // a failure.
        auto valueOf = [&](int ds, const QString &field) -> QVariant {
            const auto s = sources.find(ds);
            if (s == sources.end() || !s->second)
                return {};
            const int i = s->second->fieldIndex(field);
            const int row = s->second->currentRow();
            if (i < 0 || row < 0) {
                ADD_FAILURE() << "RMDBDataSet" << ds << " has no field " << field.toStdString();
                return {};
            }
            return s->second->value(row, i);
        };
        for (const Use &u : uses) {
            QString want;
            const QString key = S("%1.%2").arg(u.ds).arg(u.field);
            const ColumnDef *col = findColumn(S(d.tables.count(u.ds) ? d.tables.at(u.ds) : ""), u.field);
            // Only float columns go through formatted(). Text columns are expected exactly as
            // their string value.
            const bool number = col && QString::fromLatin1(col->kind) == QLatin1String("f");
            switch (u.kind) {
            case UseKind::Direct: {
                const QVariant v = valueOf(u.ds, u.field);
                want = number ? formatted(v.toDouble(), u.format) : v.toString();
                break;
            }
            case UseKind::Date:
                // The expected date is always yyyy-MM-dd, whatever pattern the layout's
                // FORMATDATETIME carries.
                want = valueOf(u.ds, u.field).toDate().toString(S("yyyy-MM-dd"));
                break;
            case UseKind::Product:
                // For example, 23.5 times 24.5 with format "0.00" is expected as "575.75". The
                // second factor counts as shown as well.
                want = formatted(valueOf(u.ds, u.field).toDouble() * valueOf(u.ds2, u.field2).toDouble(),
                                 u.format);
                shown.insert(S("%1.%2").arg(u.ds2).arg(u.field2));
                break;
            case UseKind::Other:
            case UseKind::Picture:
                continue;
            }
            // Bank fields have no column in dataset 4's table, yet they count because the options
            // source carries them.
            const bool printOnly = u.ds == 4 && bank.contains(u.field);
            // Uses with neither a column nor a bank field are skipped, and so are uses whose bound
            // value is null; neither is compared against the print.
            if ((!col && !printOnly) || !valueOf(u.ds, u.field).isValid())
                continue;
            // The field counts as shown even when the check below fails; that failure is already
            // reported on its own.
            shown.insert(key);
            EXPECT_TRUE(got.contains(squeezed(want)))
                << "RMDBDataSet" << u.ds << ".\"" << u.field.toStdString() << "\" = \"" << want.toStdString()
                << "\" not in\n"
                << text.toStdString();
        }
        for (const Use &u : uses)
            if (u.kind == UseKind::Other && !shown.contains(S("%1.%2").arg(u.ds).arg(u.field)))
                ADD_FAILURE() << "RMDBDataSet" << u.ds << ".\"" << u.field.toStdString()
                              << "\" is printed only inside an expression";
        // "AMOUNTWORDS" only requires the layout to name the variable. Every other entry must have
        // passed the value check above.
        for (const char *need : d.required) {
            if (S(need) == S("AMOUNTWORDS"))
                EXPECT_TRUE(words) << "the amount in words is not printed";
            else
                EXPECT_TRUE(shown.contains(S(need))) << "RMDBDataSet" << need << " is not printed";
        }
        if (words) {
            const QString w = amountInWords(amount);
            EXPECT_FALSE(w.isEmpty());
            EXPECT_TRUE(got.contains(squeezed(w))) << w.toStdString() << " not in\n" << text.toStdString();
        }
        // one page, numbered against the whole count
        EXPECT_FALSE(got.contains(S("共0页")) || got.contains(S("OF0")));
        if (got.contains(S("PAGE1OF")))
            EXPECT_TRUE(got.contains(S("PAGE1OF1"))) << text.toStdString();
    }

    void fill(const Doc &d, std::map<int, QVariantMap> &values) {
        // Each dataset gets one row built from its valid values.
        for (auto &[ds, row] : values) {
            // fields named by nothing else stay as a new database has them
            QVariantMap v;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (it.value().isValid())
                    v.insert(it.key(), it.value());
            const QString table = S(d.tables.at(ds));
            // The company and config tables are updated rather than inserted into. The update has
            // no where clause, so every existing row takes the values.
            if (table == S("company") || table == S("config")) {
                QStringList sets;
                QVariantMap p;
                int i = 0;
                // Placeholders are numbered :v0, :v1 and so on by position, so column names are
                // never used as bind names.
                for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
                    sets << S("%1 = :v%2").arg(it.key()).arg(i);
                    p.insert(S("v%1").arg(i), it.value());
                }
                if (!sets.isEmpty())
                    c.exec(S("update %1 set %2").arg(table, sets.join(S(", "))), p);
                continue;
            }
            // A header lacking intno or amount gets the same defaults that check uses for docNo
            // and the database's total.
            if (ds == 2) {
                if (!v.contains(S("intno")))
                    v.insert(S("intno"), S("7000000001"));
                if (!v.contains(S("amount")))
                    v.insert(S("amount"), 1234.5);
            } else if (ds == 1 && d.tables.count(2)) {
                // There is exactly one line, with a fixed intno, tied to the header's number.
                v.insert(S("intno"), S("0000000777"));
                // When values has no entry for dataset 2, values[2] creates an empty one. The loop
                // then reaches dataset 2 and inserts the default header.
                v.insert(S("mainintno"), values[2].value(S("intno"), S("7000000001")));
                // P1 matches the provider id that check passes to factorySheetData.
                if (d.sheet == Sheet::Factory)
                    v.insert(S("pvid"), S("P1"));
            } else if (!v.contains(S("intno"))) {
                // This needs an intno column; its width decides whether the number has 6 or 10
                // digits.
                v.insert(
                    S("intno"),
                    QString::fromLatin1(findColumn(table, S("intno"))->width == 6 ? "000777" : "0000000777"));
            }
            QStringList cols, holders;
            QVariantMap p;
            int i = 0;
            for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
                cols << it.key();
                holders << S(":v%1").arg(i);
                p.insert(S("v%1").arg(i), it.value());
            }
            c.exec(S("insert into %1 (%2) values (%3)").arg(table, cols.join(S(", ")), holders.join(S(", "))),
                   p);
        }
        // a document the layout names no header field of still has its header
        if (d.tables.count(2) && !values.count(2))
            c.exec(S("insert into %1 (intno, amount) values ('7000000001', 1234.5)").arg(S(d.tables.at(2))));
    }
};

// In every document map, dataset 1 is the lines, 2 the header, 3 the company and 4 the config.
const std::map<int, const char *> kQuotation{{1, "bjdetail"}, {2, "bjlist"}, {3, "company"}, {4, "config"}};
const std::map<int, const char *> kOrder{{1, "plandetail"}, {2, "planlist"}, {3, "company"}, {4, "config"}};
const std::map<int, const char *> kShipping{
    {1, "outwdetail"}, {2, "outwlist"}, {3, "company"}, {4, "config"}};

// what each document must show besides everything else its layout names
#define PARTY "2.customername", "2.addr", "2.persondeal", "2.tel", "2.fax"
#define LINES "1.sphh", "1.spmc", "1.spmc1", "1.ss", "1.sl", "1.dj", "1.amount"
#define SHIP "2.hph", "2.billdate", "2.contract", "2.loadport", "2.destport"

TEST_F(FilledLayouts, Quotation) {
    check({"bjdetail.rmf",
           kQuotation,
           Sheet::None,
           {PARTY, "2.intno", "2.billdate", "2.hbzl", "2.trademeans", "2.bgport", "1.sphh", "1.spmc", "1.sl",
            "1.dj", "1.amount", "AMOUNTWORDS"}});
}
TEST_F(FilledLayouts, PhotoQuotation) {
    check({"bjdetailpic.rmf",
           kQuotation,
           Sheet::None,
           {PARTY, "2.intno", "2.billdate", "2.hbzl", "2.trademeans", "2.bgport", "1.sphh", "1.gsbh", "1.dj",
            "AMOUNTWORDS"}});
}
TEST_F(FilledLayouts, ProformaInvoice) {
    check({"proforma.rmf",
           kShipping,
           Sheet::None,
           {PARTY, SHIP, LINES, "2.trademeans", "2.paymeans", "2.hbzl", "4.endigitje", "3.name1", "4.bankname",
            "4.bankaccno"}});
}
TEST_F(FilledLayouts, SalesContract) {
    check({"contract.rmf",
           kShipping,
           Sheet::None,
           {"2.customername", "2.addr", "2.contract", "2.loadport", "2.destport", "2.hjss", "2.rmark", LINES,
            "4.endigitje", "4.bankname", "4.bankaccno"}});
}
TEST_F(FilledLayouts, CommercialInvoice) {
    check({"invoice.rmf",
           kShipping,
           Sheet::None,
           {PARTY, SHIP, LINES, "1.djh", "2.bgport", "2.custtake", "2.rmark", "2.lmark", "2.hjss", "2.hjmz",
            "2.hjzz", "2.hjtj", "2.hbzl", "4.endigitje"}});
}
TEST_F(FilledLayouts, PackingList) {
    check({"packing.rmf",
           kShipping,
           Sheet::None,
           {PARTY, SHIP, "1.djh", "1.sphh", "1.ss", "1.sl_s", "1.sl", "1.spmz", "1.sptj", "2.bgport",
            "2.rmark", "2.hjss", "2.hjsl", "2.hjmz", "2.hjtj", "4.endigitsl"}});
}
TEST_F(FilledLayouts, CustomsData) {
    check({"customs.rmf",
           kShipping,
           Sheet::None,
           {"2.customername", SHIP, "2.bgport", "2.trademeans", "2.hjss", "2.hjmz", "2.hjzz", "2.rmark",
            "1.gsbh", "1.sphh", "1.spmc", "1.ss", "1.sl", "1.dj", "1.amount", "4.endigitje"}});
}
TEST_F(FilledLayouts, Order) {
    check({"plandetail.rmf",
           kOrder,
           Sheet::None,
           {PARTY, "2.intno", "2.billdate", "2.djh", "2.outdate", LINES, "AMOUNTWORDS"}});
}
TEST_F(FilledLayouts, CustomerOrderSheet) {
    // The order sheets add dataset 5, the party table that the sheet builder reads the name,
    // address and phone from.
    auto t = kOrder;
    t[5] = "customer";
    check({"plandetail2.rmf",
           t,
           Sheet::Customer,
           {"5.name", "5.addr", "5.tel", "2.intno", "2.outdate", "2.remark1", "1.gsbh", "1.ss", "1.sl",
            "1.amount", "4.rmark", "4.lmark", "4.nmark", "AMOUNTWORDS"}});
}
TEST_F(FilledLayouts, FactoryOrderSheet) {
    auto t = kOrder;
    t[5] = "provider";
    check({"plandetail3.rmf",
           t,
           Sheet::Factory,
           {"5.name", "5.addr", "5.tel", "2.intno", "2.outdate", "1.remark", "1.gsbh", "1.dj_j", "1.amount",
            "4.rmark", "4.lmark", "4.nmark", "AMOUNTWORDS"}});
}
TEST_F(FilledLayouts, CustomerList) {
    // The lists bind no header, so dataset 1 is the whole table and docNo keeps its default.
    check({"customer.rmf",
           {{1, "customer"}, {3, "company"}, {4, "config"}},
           Sheet::None,
           {"1.intno", "1.name", "1.tel", "1.fax", "1.movetel", "1.persondeal", "1.addr", "1.email",
            "3.name"}});
}
TEST_F(FilledLayouts, ManufacturerList) {
    check({"provider.rmf",
           {{1, "provider"}, {3, "company"}, {4, "config"}},
           Sheet::None,
           {"1.id", "1.name", "1.tel", "1.tel2", "1.fax", "1.movetel", "1.movetel2", "1.addr", "1.persondeal",
            "1.email", "1.url", "3.name"}});
}
TEST_F(FilledLayouts, SamplePictures) {
    check({"prodpic.rmf",
           {{1, "cproduct"}, {3, "company"}, {4, "config"}},
           Sheet::None,
           {"1.gsbh", "1.sphh", "1.spmc", "1.spmc1", "1.dj"}});
}

// The shipping documents read the words their recalculation stored, and print each figure of the
// carton and quantity line.
TEST_F(FilledLayouts, ShippingDocumentsPrintTheStoredWordsAndTheFiguresOfTheirSayLine) {
    // The stored words are fixed texts, so the prints must take them from config rather than
    // computing them from the totals.
    c.exec(S("update config set endigitje = 'TWO THOUSAND THREE HUNDRED ONLY', endigitsl = 'SIX HUNDRED'"));
    // The header carries 10 cartons, 600 pieces and 2300 in USD. cph is filled in only so that
    // packing.rmf can be shown not to print it.
    c.exec(
        S("insert into outwlist (intno, hbzl, hjss, hjsl, amount, hph, bgport, cph, addr, custaddr) values "
          "('2612000001', 'USD', 10, 600, 2300, 'INV-5531', 'MSC AURORA', 'ZJ-A1234', '9 HARBOR ROAD', '')"));
    c.exec(S("insert into outwdetail (intno, mainintno, djh, sphh, ss, sl_s, sl, dj, amount) values "
             "('0000000001', '2612000001', '1-10', 'HL-1', 10, 60, 600, 3.8333, 2300)"));
    // want lists texts each print must contain; never lists texts it must not contain.
    struct Case {
        const char *layout;
        std::vector<const char *> want, never;
    } cases[] = {
        {"invoice.rmf",
         {"SAY TOTAL USD TWO THOUSAND THREE HUNDRED ONLY", "INV-5531", "9 HARBOR ROAD", "MSC AURORA", "1-10"},
         {}},
        {"packing.rmf",
         {"SAY TOTAL SIX HUNDRED (600) PCS IN 10 CARTONS ONLY", "INV-5531", "9 HARBOR ROAD", "MSC AURORA",
          "1-10"},
         {"ZJ-A1234"}},
        {"customs.rmf", {"INV-5531", "MSC AURORA"}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.layout);
        report::Report r;
        ASSERT_TRUE(r.loadFromFile(reportFilePath(S(k.layout))));
        // One parameter map serves both queries: the lines through mainintno and the header
        // through intno.
        const QVariantMap p{{S("p1"), S("2612000001")}};
        r.data().bind(S("RMDBDataSet1"),
                      report::querySource(c, S("select * from outwdetail where mainintno = :p1"), p));
        r.data().bind(S("RMDBDataSet2"),
                      report::querySource(c, S("select * from outwlist where intno = :p1"), p));
        r.data().bind(S("RMDBDataSet3"), report::querySource(c, S("select * from company")));
        r.data().bind(S("RMDBDataSet4"), report::querySource(c, S("select * from config")));
        // The "say-" prefix keeps these files apart from the ones FilledLayouts prints under the
        // same layout names.
        const QString text = printed(r, S("say-") + QFileInfo(S(k.layout)).completeBaseName());
        if (text == S("<no pdftotext>"))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        const QString got = squeezed(text);
        for (const char *w : k.want)
            EXPECT_TRUE(got.contains(squeezed(S(w)))) << w << " not in\n" << text.toStdString();
        for (const char *w : k.never)
            EXPECT_FALSE(got.contains(squeezed(S(w)))) << w << " in\n" << text.toStdString();
    }
}

} // namespace
