/*
 * Exports the marked samples to an .xlsx workbook. exportColumns is the fixed list of exportable
 * columns: rebuildExportChoices fills the export table from it, chosenExportFields reads the
 * ticked rows back and keeps only names on the list, and exportSql turns those fields into the
 * statement. writeSamplesWorkbook checks the fields against the list again, streams the rows
 * through libxlsxwriter into a temporary file beside the target, and renames that file over the
 * target once it is complete. markedSampleCount uses the same join and szbj condition as the
 * export, so its total matches the rows written.
 */
#include "excelexport.h"

#include "data/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace mx {

const QVector<ExportColumn> &exportColumns() {
    // Built once, on the first call; the function-local static makes that initialisation happen
    // only once.
    static const QVector<ExportColumn> cols = [] {
        const char *t[][2] = {
            {"gsbh", "公司编号"},     {"sphh", "货号"},       {"spmc", "品名"},
            {"name", "厂名"},         {"tel", "电话1"},       {"movetel", "手机1"},
            {"tel2", "电话2"},        {"movetel2", "手机2"},  {"fax", "传真"},
            {"persondeal", "联系人"}, {"spbzxh", "包装方式"}, {"splb", "类别"},
            {"units", "单位"},        {"dj_j", "厂价"},       {"dj", "销售价"},
            {"l", "外箱长"},          {"w", "外箱宽"},        {"h", "外箱高"},
            {"l1", "产品长"},         {"w1", "产品宽"},       {"h1", "产品高"},
            {"spnh", "内盒个数"},     {"sl_s", "每箱装量"},   {"spds", "PCS/DOZ"},
            {"spmz", "毛重"},         {"spzz", "净重"},       {"sptj", "材积"},
            {"barcode", "条形码"},    {"spmc1", "英文品名"},  {"spbzxh1", "英文包装方式"},
            {"splb1", "英文类别"},
        };
        QVector<ExportColumn> v;
        for (const auto &r : t)
            v.push_back({QString::fromLatin1(r[0]), QString::fromUtf8(r[1])});
        return v;
    }();
    return cols;
}

QString exportCaption(const QString &field) {
    // Matching ignores case and outer spaces, so " GSBH " gives 公司编号; an unknown field comes back
    // exactly as passed, untrimmed.
    const QString f = field.trimmed().toLower();
    for (const ExportColumn &c : exportColumns())
        if (c.field == f)
            return c.caption;
    if (f == QLatin1String("remark"))
        return QStringLiteral("备注");
    return field;
}

int markedSampleCount(Connection &c) {
    // A sample whose manufacturer row is missing is not counted, just as it is not exported.
    return c
        .scalar(
            QStringLiteral("select count(*) from product a,provider b where a.pvintno=b.intno and szbj=:p1"),
            {{QStringLiteral("p1"), true}})
        .toInt();
}

void rebuildExportChoices(Connection &c) {
    // The delete and every insert run inside one runTransaction call.
    c.runTransaction([&] {
        c.exec(QStringLiteral("delete from export"));
        // The pre-increment numbers the rows 1 to 31, in the order of exportColumns.
        int id = 0;
        for (const ExportColumn &col : exportColumns())
            c.exec(
                QStringLiteral(
                    "insert into export (intid, szbj, fieldnameen, fieldnamecn) values (:p1, :p2, :p3, :p4)"),
                {{QStringLiteral("p1"), ++id},
                 {QStringLiteral("p2"), false},
                 {QStringLiteral("p3"), col.field},
                 {QStringLiteral("p4"), col.caption}});
    });
}

void setAllExportChoices(Connection &c, bool chosen) {
    c.exec(QStringLiteral("update export set szbj=:p1"), {{QStringLiteral("p1"), chosen}});
}

QStringList chosenExportFields(Connection &c) {
    // gsbh always comes first; a ticked gsbh row is then skipped by the contains check, so it
    // never appears twice.
    QStringList fields{QStringLiteral("gsbh")};
    QSqlQuery q = c.exec(QStringLiteral("select fieldnameen from export where szbj=:p1 order by intid"),
                         {{QStringLiteral("p1"), true}});
    while (q.next()) {
        // Stored names are trimmed and lowered before the comparison, so "GSBH " in the table
        // matches gsbh.
        const QString f = q.value(0).toString().trimmed().toLower();
        if (fields.contains(f))
            continue;
        for (const ExportColumn &col : exportColumns())
            if (col.field == f)
                fields << f;
    }
    return fields;
}

QString exportSql(const QStringList &fields) {
    // The field names go into the statement as they are; the callers here pass only names found in
    // exportColumns. Rows come in sptime order, with null times first, then by gsbh.
    return QStringLiteral("SELECT ") + fields.join(QLatin1Char(',')) +
           QStringLiteral(
               " from product a,provider b where a.pvintno=b.intno and szbj=:p1 "
               "order by sptime nulls first, gsbh nulls first");
}

QString workbookFileName(const QString &typed) {
    // "book.XLS" becomes "book.XLSx", "book" becomes "book.xlsx", and an empty name becomes
    // ".xlsx".
    QString n = typed.trimmed();
    if (n.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return n;
    if (n.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return n + QLatin1Char('x');
    return n + QStringLiteral(".xlsx");
}

QString excelFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("excel"));
}

namespace {

// Written as text whatever they hold: codes and numbers with leading zeros.
bool isTextColumn(const QString &f) {
    static const QStringList t{QStringLiteral("tel"),      QStringLiteral("tel2"),  QStringLiteral("movetel"),
                               QStringLiteral("movetel2"), QStringLiteral("fax"),   QStringLiteral("barcode"),
                               QStringLiteral("splb"),     QStringLiteral("units"), QStringLiteral("gsbh"),
                               QStringLiteral("sphh")};
    return t.contains(f);
}

bool isNumber(const QVariant &v) {
    // Only these numeric types count as numbers; strings, dates and booleans are written as text.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QString writeSamplesWorkbook(Connection &c, const QStringList &fields, const QString &path,
                             const std::function<void(int, int)> &progress) {
    // only known columns reach the statement
    for (const QString &f : fields) {
        // The comparison here is exact and case-sensitive, unlike exportCaption, so "GSBH" is
        // refused.
        bool known = false;
        for (const ExportColumn &col : exportColumns())
            known = known || col.field == f;
        if (!known)
            return QStringLiteral("未知栏目: %1").arg(f);
    }
    const QFileInfo target(path);
    // Missing folders of the target are created before anything is written.
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("无法写入文件: %1").arg(path);
    // The total is counted before the rows are read, and is used only for progress reports.
    const int total = markedSampleCount(c);
    QSqlQuery q = c.exec(exportSql(fields), {{QStringLiteral("p1"), true}});

    // the workbook goes beside the target under a name of its own and replaces it once complete
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    // Opening the temporary file reserves its name in the target folder; it is closed again so
    // libxlsxwriter can open that path itself.
    if (!part.open())
        return QStringLiteral("无法写入文件: %1").arg(path);
    const QString partName = part.fileName();
    part.close();

    lxw_workbook_options options{};
    // Constant-memory mode requires rows to be written top to bottom and cells in column order,
    // which the loops below keep.
    options.constant_memory = 1; // rows in order: the sheet never sits in memory
    const QByteArray file = QFile::encodeName(partName);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return QStringLiteral("无法写入文件: %1").arg(path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    worksheet_gridlines(ws, LXW_SHOW_ALL_GRIDLINES);
    // Only three columns get a width; the rest keep the sheet's default.
    for (int i = 0; i < fields.size(); ++i) {
        double width = 0;
        if (fields[i] == QLatin1String("spmc"))
            width = 18;
        else if (fields[i] == QLatin1String("units"))
            width = 4;
        else if (fields[i] == QLatin1String("movetel"))
            width = 12;
        if (width > 0)
            worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), width, nullptr);
    }
    worksheet_set_row(ws, 0, 28, nullptr);
    lxw_error err = LXW_NO_ERROR;
    // The first failed write stops this loop and the row loop below, and is the error reported.
    for (int i = 0; i < fields.size() && err == LXW_NO_ERROR; ++i)
        err = worksheet_write_string(ws, 0, lxw_col_t(i), exportCaption(fields[i]).toUtf8().constData(),
                                     nullptr);
    int row = 0;
    // The header is row 0, so the first sample goes into row 1 and row ends equal to the number of
    // samples written.
    while (err == LXW_NO_ERROR && q.next()) {
        ++row;
        for (int i = 0; i < fields.size() && err == LXW_NO_ERROR; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                continue;
            // A value in a text column is written as a string even when the query returns it as a
            // number, so a code keeps its exact text.
            if (!isTextColumn(fields[i]) && isNumber(v))
                err = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(i), v.toDouble(), nullptr);
            else if (!v.toString().isEmpty())
                // a string is a string: "=1+1" stays the text it is
                err = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(i),
                                             v.toString().toUtf8().constData(), nullptr);
        }
        // Progress is reported after every 500th row, and once more with the final count after the
        // rename.
        if (progress && row % 500 == 0)
            progress(row, total);
    }
    // The workbook is closed even after a write error; its own result is reported only when all
    // writes succeeded.
    const lxw_error closed = workbook_close(wb);
    const lxw_error rc = err != LXW_NO_ERROR ? err : closed;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(partName);
        return QStringLiteral("无法写入文件: %1 (%2)").arg(path, QString::fromUtf8(lxw_strerror(rc)));
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
    QFile::remove(path);
    if (!QFile::rename(partName, path)) {
        QFile::remove(partName);
        return QStringLiteral("无法写入文件: %1").arg(path);
    }
    if (progress)
        progress(row, total);
    // An empty string means the workbook was written and renamed into place.
    return {};
}

} // namespace mx
