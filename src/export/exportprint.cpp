/*
 * Gathers what export documents need for printing and spreadsheets: sample pictures copied from a
 * host folder, an .xlsx workbook of a document's lines, report option rows with amounts in words
 * and a bank account, customer and factory order sheets with totals, and the saving of a sheet's
 * marks, note and date. Most functions run a parameterised query through Connection and return
 * plain values or build report::TableSource tables. The workbook is written to a ".part" file and
 * renamed over the target only after it closes without error. storeSheet writes inside one
 * transaction and abandons it when a stored value no longer matches what the sheet showed.
 */
#include "export/exportprint.h"
#include "admin/rights.h"

#include "catalogue/cataloguelist.h"
#include "data/connection.h"
#include "report/report.h"
#include "report/reportfiles.h"
#include "shell/sharedfuncs.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <xlsxwriter.h>

#include <tuple>

namespace mx {

namespace {
// Every SQL text and caption here goes through S, so the Chinese captions are read as UTF-8.
QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

// ---------------------------------------------------------------- pictures

QStringList copyHostPictures(const QString &localFolder, const QString &hostFolder,
                             const QVector<SamplePictureRow> &rows) {
    QStringList failed;
    for (const SamplePictureRow &r : rows) {
        // Only a CopyFailed outcome is reported; any other result counts as done, and an empty row
        // list gives an empty list.
        const HostPicture got = fetchHostPicture(localFolder, hostFolder, r.splbh, r.gsbh, true);
        if (got == HostPicture::CopyFailed)
            failed << r.gsbh;
    }
    return failed;
}

QVector<SamplePictureRow> quotationPictureRows(Connection &c, const QString &docNo) {
    QVector<SamplePictureRow> rows;
    // Ordering by intno keeps the pictures in the quotation's line order.
    QSqlQuery q = c.exec(S("select splbh, gsbh from bjdetail where mainintno = :p1 order by intno"),
                         {{S("p1"), docNo}});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

// ---------------------------------------------------------------- Excel

QVector<ExcelColumn> excelColumns(ExportKind kind, bool mayAmounts) {
    // The order of the appends is the workbook's column order. Only a quotation gets the product
    // dimensions and remark, and it captions l/w/h as carton sizes. For example, an Order without
    // amounts has 4 + 13 + 2 = 19 columns, and a Quotation with amounts has 4 + 3 + 13 + 3 + 1 =
    // 24.
    const bool q = kind == ExportKind::Quotation;
    QVector<ExcelColumn> cols{{S("gsbh"), S("编号")}, {S("sphh"), S("货号")}, {S("spmc"), S("中文品名")},
                              {S("spmc1"), S("英文品名")}};
    if (q)
        cols << ExcelColumn{S("l1"), S("产品长")} << ExcelColumn{S("w1"), S("产品宽")}
             << ExcelColumn{S("h1"), S("产品高")};
    cols << ExcelColumn{S("spbzxh"), S("中文包装形式")} << ExcelColumn{S("spbzxh1"), S("英文包装形式")}
         << ExcelColumn{S("l"), q ? S("外箱长") : S("长")} << ExcelColumn{S("w"), q ? S("外箱宽") : S("宽")}
         << ExcelColumn{S("h"), q ? S("外箱高") : S("高")} << ExcelColumn{S("spnh"), S("内盒个数")}
         << ExcelColumn{S("sl_s"), S("数量/箱")} << ExcelColumn{S("spds"), S("PCS/DOZ")}
         << ExcelColumn{S("ss"), S("箱数")} << ExcelColumn{S("sl"), S("sl")} << ExcelColumn{S("spmz"), S("毛重")}
         << ExcelColumn{S("spzz"), S("净重")} << ExcelColumn{S("sptj"), S("尺码")};
    if (mayAmounts)
        cols << ExcelColumn{S("dj"), S("销售价")} << ExcelColumn{S("amount"), S("金额")}
             << ExcelColumn{S("dj_j"), S("厂价")};
    if (q)
        cols << ExcelColumn{S("remark"), S("备注")};
    if (kind == ExportKind::Order)
        cols << ExcelColumn{S("css"), S("存货箱数")} << ExcelColumn{S("csl"), S("存货数量")};
    return cols;
}

// Examples: " a.xls " gives "a.xlsx", "a" gives "a.xlsx", "a.XLSX" is kept as is, and an empty or
// all-blank name stays empty.
QString excelFileName(const QString &chosen) {
    QString f = chosen.trimmed();
    if (f.isEmpty())
        return f;
    if (f.endsWith(S(".xlsx"), Qt::CaseInsensitive))
        return f;
    if (f.endsWith(S(".xls"), Qt::CaseInsensitive))
        return f + QLatin1Char('x');
    return f + S(".xlsx");
}

bool exportLinesToExcel(Connection &c, ExportKind kind, const QString &docNo, const QString &path, bool mayAmounts,
                        QString *error, const QStringList &leftOut) {
    // Stores the message only when the caller passed a place for it, and returns false so each
    // check can end with return fail(...).
    auto fail = [error](const QString &m) {
        if (error)
            *error = m;
        return false;
    };
    if (path.trimmed().isEmpty())
        return fail(S("没有文件名"));
    // A non-empty text from protectedPathRefusal is the reason, and it is passed on unchanged.
    const QString refusal = protectedPathRefusal(path);
    if (!refusal.isEmpty())
        return fail(refusal);
    QVector<ExcelColumn> cols = excelColumns(kind, mayAmounts);
    // the workbook leaves out what the editor's grid hides without the amounts right
    QStringList hidden = leftOut;
    if (!mayAmounts)
        hidden += amountsHiddenFields(exportEditorRights(kind));
    // Columns are removed before the field list is built, so the SELECT lists exactly the
    // remaining columns in order and q.value(i) always belongs under caption i.
    cols.removeIf([&hidden](const ExcelColumn &col) { return hidden.contains(col.field, Qt::CaseInsensitive); });
    QStringList fields;
    for (const ExcelColumn &col : cols)
        fields << col.field;
    // the column names are ours, never typed
    QSqlQuery q = c.exec(S("SELECT %1 from %2 WHERE (mainintno=:p1) order by intno")
                             .arg(fields.join(QLatin1Char(',')), exportKind(kind).lineTable),
                         {{S("p1"), docNo}});

    // written beside the target first, so that a failure leaves an earlier file as it was
    const QString temp = path + S(".part");
    // Clears a leftover from an earlier failed run before the workbook is created at that name.
    QFile::remove(temp);
    const QByteArray file = QFile::encodeName(temp);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb)
        return fail(S("无法写入文件: %1").arg(path));
    // Row 0 holds the captions. Each loop below stops at the first library error, and rc carries
    // that error to the end.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_error rc = LXW_NO_ERROR;
    for (int i = 0; i < cols.size() && rc == LXW_NO_ERROR; ++i)
        rc = worksheet_write_string(ws, 0, lxw_col_t(i), cols[i].caption.toUtf8().constData(), nullptr);
    lxw_row_t row = 1;
    while (rc == LXW_NO_ERROR && q.next()) {
        for (int i = 0; i < cols.size() && rc == LXW_NO_ERROR; ++i) {
            const QVariant v = q.value(i);
            // Null cells and empty texts stay blank. Integer and floating types become numeric
            // cells, and any other type is written as its text.
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                rc = worksheet_write_number(ws, row, lxw_col_t(i), v.toDouble(), nullptr);
                break;
            default: {
                const QString t = v.toString();
                if (!t.isEmpty())
                    rc = worksheet_write_string(ws, row, lxw_col_t(i), t.toUtf8().constData(), nullptr);
            }
            }
        }
        ++row;
    }
    // The workbook is closed even after a write error so that it is released. The first write
    // error wins over the close result.
    const lxw_error closed = workbook_close(wb);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(temp);
        return fail(S("无法写入文件: %1 (%2)").arg(path, QString::fromUtf8(lxw_strerror(rc))));
    }
    // The old file is removed only once the new one is complete, because QFile::rename does not
    // replace an existing file.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(temp);
        return fail(S("无法写入文件: %1").arg(path));
    }
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(S("无法写入文件: %1").arg(path));
    }
    return true;
}

// ---------------------------------------------------------------- words

QString amountInWords(double amount) { return wordsOf(amount, true); }

// Copies every config row, replaces the endigitje and endigitsl values with the amount and
// quantity in words, and appends the bank name and account columns. If the header row is missing,
// both words stay empty.
std::shared_ptr<report::TableSource> optionsWithWords(Connection &c, ExportKind kind, const QString &docNo) {
    auto stored = report::querySource(c, S("select * from config"));
    QString amount, quantity;
    if (kind == ExportKind::Shipping) {
        const ShippingWords w = shippingWords(c, docNo);
        amount = w.amount;
        quantity = w.quantity;
    } else {
        QSqlQuery q = c.exec(S("select amount, hjsl from %1 where intno = :p1").arg(exportKind(kind).headerTable),
                             {{S("p1"), docNo}});
        if (q.next()) {
            amount = wordsOf(q.value(0).toDouble(), true).left(120);
            // The quantity is first rounded to a whole number, so 12.6 is spelled as 13. The
            // amount text is cut to 120 characters and the quantity text to 100.
            quantity = wordsOf(QString::number(q.value(1).toDouble(), 'f', 0).toDouble(), false).left(100);
        }
    }
    // the bank the buyer pays into: one of the company's own accounts, the document's currency first
    QString bankName, bankAccount;
    if (kind == ExportKind::Shipping) {
        const QVariant currency =
            c.scalar(S("select hbzl from outwlist where intno = :p1"), {{S("p1"), docNo}}).toString().trimmed();
        // The first account in intno order is kept as a fallback, and the first whose currency
        // matches replaces it and ends the search. With USD then EUR accounts, a EUR document gets
        // the EUR account and a GBP document gets the USD account. Other kinds get empty bank
        // values.
        QSqlQuery b = c.exec(S("select name, accno, hbzl from bank where accno <> '' order by intno"));
        while (b.next()) {
            const bool same = b.value(2).toString().trimmed() == currency.toString();
            if (bankName.isEmpty() || same) {
                bankName = b.value(0).toString().trimmed();
                bankAccount = b.value(1).toString().trimmed();
            }
            if (same)
                break;
        }
    }
    QStringList fields = stored->fieldNames();
    fields << kOptionsBankName << kOptionsBankAccount;
    auto options = std::make_shared<report::TableSource>(fields);
    // An index is -1 when config has no such field; that column then keeps its stored value.
    const int je = stored->fieldIndex(S("endigitje")), sl = stored->fieldIndex(S("endigitsl"));
    for (int r = 0; r < stored->rowCount(); ++r) {
        QVector<QVariant> row;
        for (int f = 0; f < stored->fieldNames().size(); ++f)
            row << stored->value(r, f);
        if (je >= 0)
            row[je] = amount;
        if (sl >= 0)
            row[sl] = quantity;
        row << bankName << bankAccount;
        options->addRow(row);
    }
    return options;
}

void setAmountWords(report::Report &r, double amount) { r.setVariable(S("AMOUNTWORDS"), amountInWords(amount)); }

// ---------------------------------------------------------------- order sheets

namespace {

// A null pvid gives the customer sheet of all lines as stored. A pvid gives one factory's lines
// with recomputed figures and a header whose totals are replaced.
OrderSheetData sheetData(Connection &c, const QString &docNo, const QString *pvid) {
    OrderSheetData d;
    d.header = report::querySource(c, S("select * from planlist where intno = :p1"), {{S("p1"), docNo}});
    QString sql = S("SELECT * from plandetail WHERE (mainintno=:p1)");
    QVariantMap p{{S("p1"), docNo}};
    if (pvid) {
        sql += S(" and (pvid=:p2)");
        p.insert(S("p2"), *pvid);
    }
    // the blank line comes first on either engine, so the sheet's line is the last filled one
    sql += S(" order by pvid nulls first, gsbh nulls first, intno");
    auto stored = report::querySource(c, sql, p);
    auto lines = std::make_shared<report::TableSource>(stored->fieldNames());
    const auto col = [&](const char *f) { return stored->fieldIndex(S(f)); };
    const int iss = col("ss"), isls = col("sl_s"), idjj = col("dj_j"), iamount = col("amount"), isl = col("sl"),
              icss = col("css"), icsl = col("csl"), itj = col("sptj"), imz = col("spmz"), izz = col("spzz"),
              iintno = col("intno");
    SheetTotals &t = d.totals;
    for (int r = 0; r < stored->rowCount(); ++r) {
        QVector<QVariant> row;
        for (int f = 0; f < stored->fieldNames().size(); ++f)
            row << stored->value(r, f);
        const double ss = row[iss].toDouble(), sls = row[isls].toDouble();
        // The factory figures are worked out from cartons and units per carton. For example, ss =
        // 10, sl_s = 12 and dj_j = 2.5 give amount 300, sl 120, css 10 and csl 120. When ss is 0,
        // the stored amount is kept.
        if (pvid) {
            // factory figures: no dozen factor, at factory price
            if (ss != 0)
                row[iamount] = ss * sls * row[idjj].toDouble();
            row[isl] = ss * sls;
            row[icss] = ss;
            row[icsl] = ss * sls;
        }
        // Volume and weights are per carton, so they are multiplied by the carton count. The
        // customer quantity total uses the stored sl, and the factory total uses the recomputed
        // one.
        t.amount += row[iamount].toDouble();
        t.hjss += ss;
        t.hjsl += pvid ? ss * sls : row[isl].toDouble();
        t.hjtj += ss * row[itj].toDouble();
        t.hjmz += ss * row[imz].toDouble();
        t.hjzz += ss * row[izz].toDouble();
        d.lastLine = row[iintno].toString();
        lines->addRow(row);
    }
    // The last line becomes the current row and supplies lastLine. With no lines, the current row
    // is -1 and lastLine stays empty.
    lines->setCurrentRow(lines->rowCount() - 1);
    d.lines = lines;
    // Only the first header row is copied, with each total that has a matching header field
    // replaced. The customer sheet keeps the stored header.
    if (pvid && d.header->rowCount() > 0) {
        const report::TableSource &h = *d.header;
        auto header = std::make_shared<report::TableSource>(h.fieldNames());
        QVector<QVariant> row;
        for (int f = 0; f < h.fieldNames().size(); ++f)
            row << h.value(0, f);
        const std::pair<const char *, double> totals[] = {{"amount", t.amount}, {"hjss", t.hjss}, {"hjsl", t.hjsl},
                                                           {"hjtj", t.hjtj},     {"hjmz", t.hjmz}, {"hjzz", t.hjzz}};
        for (const auto &[f, v] : totals) {
            const int i = h.fieldIndex(S(f));
            if (i >= 0)
                row[i] = v;
        }
        header->addRow(row);
        d.header = header;
    }
    return d;
}

} // namespace

OrderSheetData customerSheetData(Connection &c, const QString &docNo) { return sheetData(c, docNo, nullptr); }

OrderSheetData factorySheetData(Connection &c, const QString &docNo, const QString &pvid) {
    return sheetData(c, docNo, &pvid);
}

// For an unknown mark, only the trimmed name is filled and the rest stay empty. Picture paths are
// trimmed, but the mark texts are not.
SheetMarks markTemplate(Connection &c, const QString &name) {
    SheetMarks m;
    m.mark = name.trimmed();
    QSqlQuery q = c.exec(S("select rmark, lmark, nmark, rpicpath, npicpath from mark where mark = :p1"),
                         {{S("p1"), m.mark}});
    if (q.next()) {
        m.rmark = q.value(0).toString();
        m.lmark = q.value(1).toString();
        m.nmark = q.value(2).toString();
        m.rpicpath = q.value(3).toString().trimmed();
        m.npicpath = q.value(4).toString().trimmed();
    }
    return m;
}

bool storeSheet(Connection &c, const SheetStore &s) {
    // column, value to store, value shown
    using Column = std::tuple<QString, QVariant, QVariant>;
    QList<Column> line = {{S("mark"), s.marks.mark, s.shownMarks.mark},
                          {S("rmark"), s.marks.rmark, s.shownMarks.rmark},
                          {S("lmark"), s.marks.lmark, s.shownMarks.lmark},
                          {S("nmark"), s.marks.nmark, s.shownMarks.nmark},
                          {S("rpicpath"), s.marks.rpicpath, s.shownMarks.rpicpath},
                          {S("npicpath"), s.marks.npicpath, s.shownMarks.npicpath}};
    // A factory sheet keeps its note in the line's remark. A customer sheet keeps it in the
    // header's remark1, and only when toHeader is set.
    if (s.factory)
        line.append({S("remark"), s.note, s.shownNote});
    // An invalid date is stored as a null, which clears outdate.
    auto day = [](const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); };
    QList<Column> header;
    if (s.toHeader) {
        header.append({S("outdate"), day(s.outDate), day(s.shownOutDate)});
        if (!s.factory)
            header.append({S("remark1"), s.note, s.shownNote});
    }
    // a value as the sheet shows it: a null as an empty text, a date by its day
    auto same = [](const QString &column, const QVariant &a, const QVariant &b) {
        // Other columns compare as text, so a null and an empty text count as the same.
        if (column != QLatin1String("outdate"))
            return a.toString() == b.toString();
        auto day = [](const QVariant &v) {
            if (v.isNull())
                return QDate();
            if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                return v.toDate();
            return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        };
        return day(a) == day(b);
    };
    auto changed = [&s, &same](const Column &col) {
        // Without asShown, every column is written. With it, only the columns whose new value
        // differs from the shown one are written.
        return !s.asShown || !same(std::get<0>(col), std::get<1>(col), std::get<2>(col));
    };
    auto asShown = [&same](const QString &column, const QVariant &stored, const QVariant &shown) {
        return same(column, stored, shown);
    };
    // writes the changed columns of one row, after checking, under the row's lock, that each still
    // holds what the sheet showed; false when one does not
    auto write = [&](const QString &table, const QString &key, const QList<Column> &cols) {
        QList<Column> out;
        for (const Column &col : cols)
            if (changed(col))
                out << col;
        // Nothing to write, or no row key, counts as success, and that table is left alone.
        if (out.isEmpty() || key.isEmpty())
            return true;
        QStringList names;
        for (const Column &col : out)
            names << std::get<0>(col);
        if (s.asShown) {
            // The row lock clause is added only on Postgres; on the other engine the select has no
            // lock.
            const QString forUpdate = c.isPostgres() ? S(" for update") : QString();
            QSqlQuery q = c.exec(S("select %1 from %2 where intno = :p1%3").arg(names.join(S(", ")), table, forUpdate),
                                 {{S("p1"), key}});
            if (!q.next())
                return false;
            // q.value(i) follows the order of names, which is the order of out, so each stored
            // value meets its own shown value.
            for (int i = 0; i < out.size(); ++i)
                if (!asShown(std::get<0>(out[i]), q.value(i), std::get<2>(out[i])))
                    return false;
            // Finishing the select releases its result before the update runs on the same
            // connection.
            q.finish();
        }
        QStringList sets;
        QVariantMap p{{S("p1"), key}};
        for (int i = 0; i < out.size(); ++i) {
            // Each value gets its own placeholder v0, v1 and so on, with p1 kept for the key.
            sets << S("%1 = :v%2").arg(std::get<0>(out[i])).arg(i);
            p.insert(S("v%1").arg(i), std::get<1>(out[i]));
        }
        c.exec(S("update %1 set %2 where intno = :p1").arg(table, sets.join(S(", "))), p);
        return true;
    };
    // nothing of the sheet goes over another PC's store: the transaction is undone
    struct NotAsShown {};
    try {
        c.runTransaction([&] {
            // The line row is handled first. Because of the short-circuit, a failed line check
            // means the header is never examined.
            if (!write(S("plandetail"), s.lineKey, line) || !write(S("planlist"), s.docNo, header))
                throw NotAsShown{};
            // The mark name itself is not compared, only the three texts and two picture paths.
            // The config update has no WHERE clause, so it applies to every config row.
            const bool marksChanged = !s.asShown || s.marks.rmark != s.shownMarks.rmark ||
                                      s.marks.lmark != s.shownMarks.lmark || s.marks.nmark != s.shownMarks.nmark ||
                                      s.marks.rpicpath != s.shownMarks.rpicpath ||
                                      s.marks.npicpath != s.shownMarks.npicpath;
            if (s.toOptions && marksChanged)
                c.exec(S("update config set rmark = :p1, lmark = :p2, nmark = :p3, rpicpath = :p4, npicpath = :p5"),
                       {{S("p1"), s.marks.rmark},
                        {S("p2"), s.marks.lmark},
                        {S("p3"), s.marks.nmark},
                        {S("p4"), s.marks.rpicpath},
                        {S("p5"), s.marks.npicpath}});
        });
    } catch (const NotAsShown &) {
        // False means only that a stored value no longer matched the sheet. Any other exception
        // from the connection passes on to the caller.
        return false;
    }
    return true;
}

bool acceptableMarkPicture(const QString &path) {
    // The test is only on the extension, case-insensitive, so ".jpeg" and ".png" are refused and
    // blank paths are refused too.
    const QString t = path.trimmed();
    return !t.isEmpty() && (t.endsWith(S(".bmp"), Qt::CaseInsensitive) || t.endsWith(S(".jpg"), Qt::CaseInsensitive));
}

} // namespace mx
