// The walk's test for English from Qt, SQLite or PostgreSQL in a message box or the error window:
// the engines' own texts are caught, the program's own Latin is not.
#include "support/englishtext.h"

#include <gtest/gtest.h>

using mx::test::engineEnglish;

namespace {

// U turns each UTF-8 literal into a QString, so the Chinese texts reach engineEnglish as the
// program's own strings.
QString U(const char *s) { return QString::fromUtf8(s); }

// Every text here must give a non-empty result from engineEnglish, including those wrapped in a
// Chinese prefix such as 保存失败 or 数据库错误, so a message the program passes on is still caught.
TEST(EnglishText, EngineAndLibraryTextsAreCaught) {
    const char *texts[] = {
        "'' is not a valid date",
        "'2' is not a valid date",
        "保存失败: UNIQUE constraint failed: customer.id",
        "NOT NULL constraint failed: product.intno",
        "no such table: custtotal1",
        "no such column: dj_x",
        "near \"where\": syntax error",
        "database is locked",
        "attempt to write a readonly database",
        "ERROR:  duplicate key value violates unique constraint \"customer_pkey\"",
        "ERROR:  invalid input syntax for type numeric: \"\"",
        "ERROR:  value too long for type character varying(10)",
        "ERROR:  column \"abc\" does not exist LINE 1: select abc from bank",
        "current transaction is aborted, commands ignored until end of transaction block",
        "server closed the connection unexpectedly",
        "Driver not loaded",
        "Unable to fetch row",
        "Parameter count mismatch",
        "QSqlQuery::value: not positioned on a valid record",
        "could not connect to server: Connection refused",
        "数据库错误: SQLITE_BUSY",
        "std::bad_alloc",
        "No such file or directory",
        "Permission denied",
        "Unknown error",
    };
    // The text is streamed into the failure message, so the entry that slipped through is named.
    for (const char *t : texts)
        EXPECT_FALSE(engineEnglish(U(t)).isEmpty()) << t;
}

// Chinese messages carrying the program's own Latin (currency codes, file paths, picture formats,
// key names, engine settings, product codes and an English company name) must give an empty
// result.
TEST(EnglishText, ProgramLatinIsLetThrough) {
    const char *texts[] = {
        "查无此货币名,请重新录入！",
        "货币 USD 的汇率是 6.5, RMB 是 1",
        "EUR 汇率 7.90",
        "数据库到Excel的数据传输完毕!",
        "不是BMP图片",
        "必须选择BMP或JPG图片!",
        "文件 fake.bmp 不是BMP图片",
        "/tmp/marvix/report/bjdetail.rmf 不存在",
        "报表格式只能以文件名保存在报表文件夹(report)中",
        "engine 的值“x”不对,只能是 postgres(数据库服务器)或 sqlite(本机文件)。",
        "项目“host”必须写在 [database] 段中。",
        "发E-mail",
        "双击计算FOB销售价",
        "货号 A-001 已存在",
        "CONFIRMED BY 艾比西进口公司 ABC Imports I",
        "样品 HX2024 已存在, 是否继续?",
        "外箱规格(cm) 60 x 40 x 30",
        "请按 Enter 或 Tab 离开, Esc 退回",
        "数据保存完毕！",
        "",
    };
    // On failure it prints the text and what engineEnglish picked out of it, showing which words
    // were taken for engine English.
    for (const char *t : texts)
        EXPECT_TRUE(engineEnglish(U(t)).isEmpty()) << t << " -> " << engineEnglish(U(t)).toStdString();
}

} // namespace
