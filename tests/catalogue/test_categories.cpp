/*
 * Google Test cases for the category lookups: name lists in table order, lookups by code, name or
 * English name, and sub-category names. addCategory empties the new office's own 00 category
 * first, so each test's list holds only what it adds. Failed lookups are expected to throw Refusal
 * with a CategoryMsg text.
 */
#include "catalogue/categories.h"
#include "data/dm.h"
#include "data/errors.h"
#include "fixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {
void addCategory(Connection &c, const QString &intno, const QString &id, const QString &name,
                 const QString &name1) {
    // the categories a test adds are the office's whole list: the new office's own 00 goes first,
    // as an operator may delete it
    c.exec(QStringLiteral("delete from ptype where id = '00'"));
    c.exec(QStringLiteral("insert into ptype (intno, id, name, name1) values (:p1, :p2, :p3, :p4)"),
           {{QStringLiteral("p1"), intno},
            {QStringLiteral("p2"), id},
            {QStringLiteral("p3"), name},
            {QStringLiteral("p4"), name1}});
}
} // namespace

TEST(Categories, NamesInTableOrder) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCategory(c, "0000000002", "B1", "文具 ", "Stationery");
    addCategory(c, "0000000001", "A1", "玩具", "Toys ");
    // Ordered by intno, not by insertion: 玩具 (0000000001) before 文具 (0000000002); without true the
    // trailing space stays.
    EXPECT_EQ(categoryNames(c), (QStringList{QStringLiteral("玩具"), QStringLiteral("文具 ")}));
    EXPECT_EQ(categoryNames(c, true), (QStringList{QStringLiteral("玩具"), QStringLiteral("文具")}));
    EXPECT_EQ(categoryEnglishNames(c, true),
              (QStringList{QStringLiteral("Toys"), QStringLiteral("Stationery")}));
}

TEST(Categories, LookUpByCodeOrName) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCategory(c, "0000000001", "A1", "玩具", "Toys");
    // The code is trimmed before the lookup, so " A1 " finds A1.
    const Category byCode = categoryByCode(c, QStringLiteral(" A1 "));
    EXPECT_EQ(byCode.name, QStringLiteral("玩具"));
    EXPECT_EQ(byCode.name1, QStringLiteral("Toys"));
    EXPECT_EQ(categoryByName(c, QStringLiteral("玩具")).id, QStringLiteral("A1"));
    EXPECT_EQ(categoryByEnglishName(c, QStringLiteral("Toys")).id, QStringLiteral("A1"));

    struct Case {
        std::function<void()> f;
        QString message;
    } cases[] = {
        {[&] { categoryByCode(c, QStringLiteral("Z9")); }, CategoryMsg::NoSuchCode},
        {[&] { categoryByName(c, QStringLiteral("文具")); }, CategoryMsg::NoSuchName},
        {[&] { categoryByEnglishName(c, QStringLiteral("Pens")); }, CategoryMsg::NoSuchName},
    };
    // Each lookup must throw Refusal; returning normally fails the case with its expected message.
    for (const Case &k : cases) {
        try {
            k.f();
            ADD_FAILURE() << "no refusal for " << k.message.toStdString();
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), k.message);
        }
    }
}

TEST(Categories, SamplesKeepTheirCopiesWhenACategoryIsRenamed) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCategory(c, "0000000001", "A1", "玩具", "Toys");
    c.exec(QStringLiteral(
        "insert into product (intno, splbh, splb, splb1) values ('0000000001', 'A1', '玩具', 'Toys')"));
    c.exec(QStringLiteral("update ptype set name='儿童玩具' where id='A1'"));
    // The sample keeps its own copy of the category name, so renaming the category does not change
    // it.
    EXPECT_EQ(c.scalar(QStringLiteral("select splb from product")).toString(), QStringLiteral("玩具"));
}

TEST(Categories, SubCategoryNamesTrimmed) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    EXPECT_TRUE(subCategoryNames(c).isEmpty());
    c.exec(QStringLiteral(
        "insert into subtype (intno1, intno, id, name) values ('0000000002', '0000000001', 'x', ' 塑料 ')"));
    c.exec(QStringLiteral(
        "insert into subtype (intno1, intno, id, name) values ('0000000001', '0000000001', 'y', '木制')"));
    // Ordered by intno1, so 木制 comes first, and 塑料 loses its spaces.
    EXPECT_EQ(subCategoryNames(c), (QStringList{QStringLiteral("木制"), QStringLiteral("塑料")}));
}
