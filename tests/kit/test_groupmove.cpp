/*
 * Checks moveGroupSamples, which moves every sample under a source group path into one target
 * group and rewrites each sample's pintno and orderid. A fixture builds a four-level group tree in
 * producttv and four catalogue samples. Each test picks a scope (catalogue, provider or customer)
 * and a target from findMoveTarget, then reads the result back through where(). The cases cover a
 * target outside, equal to, below and above the source, the count returned, and refused targets.
 */
#include "kit/groupmove.h"
#include "data/dm.h"
#include "data/errors.h"
#include "catalogue/fixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

// root(1) > S(2) > S3(3) > S4(4); root > T(5)
struct Move : ::testing::Test {
    TestHome home;
    Connection &c = home.dm().ADOCon;

    void SetUp() override {
        // A group's orderid is the six-character intno of each ancestor followed by its own, so S3
        // at depth three has 18 characters.
        addGroupRow(c, "producttv", "000002", "000001", "S", "000001000002");
        addGroupRow(c, "producttv", "000003", "000002", "S3", "000001000002000003");
        addGroupRow(c, "producttv", "000004", "000003", "S4", "000001000002000003000004");
        addGroupRow(c, "producttv", "000005", "000001", "T", "000001000005");
        // The third argument is what scope.providerKey matches: A and C carry 000001 and B carries
        // 000002.
        addSample(c, "0000000001", "A", "000001", "000002", "000001000002");
        addSample(c, "0000000002", "B", "000002", "000003", "000001000002000003");
        addSample(c, "0000000003", "C", "000001", "000004", "000001000002000003000004");
        addSample(c, "0000000004", "D", "000001", "000005", "000001000005");
    }
    // "pintno orderid" of a sample
    QString where(const char *gsbh, const char *table = "product") {
        QSqlQuery q =
            c.exec(QStringLiteral("select pintno, orderid from %1 where gsbh=:p1").arg(QLatin1String(table)),
                   {{QStringLiteral("p1"), QString::fromLatin1(gsbh)}});
        // Reads only the first row with that gsbh, and returns an empty string when there is none.
        return q.next() ? q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() : QString();
    }
    int groups() { return countRows(c, QStringLiteral("select count(*) from producttv")); }
};

} // namespace

TEST_F(Move, TheWholeSubtreeGoesDirectlyIntoTheTarget) {
    const GroupRow t = findMoveTarget(c, QStringLiteral("T"));
    GroupMoveScope scope;
    scope.catalogue = true;
    // 3 counts A, B and C, whose orderid lies under 000001000002; D is already in T and is not
    // counted.
    EXPECT_EQ(moveGroupSamples(c, QStringLiteral("000001000002"), t, scope), 3);
    for (const char *s : {"A", "B", "C", "D"})
        EXPECT_EQ(where(s), QStringLiteral("000005 000001000005")) << s;
    // Five is the root plus the four added groups, so the move neither deletes nor creates groups.
    EXPECT_EQ(groups(), 5);
}

TEST_F(Move, TheSourceItselfAsTargetFlattensItsSubtree) {
    GroupMoveScope scope;
    scope.catalogue = true;
    // With the source as its own target, the samples in S3 and S4 are lifted into S.
    moveGroupSamples(c, QStringLiteral("000001000002"), findMoveTarget(c, QStringLiteral("S")), scope);
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(where(s), QStringLiteral("000002 000001000002")) << s;
    EXPECT_EQ(where("D"), QStringLiteral("000005 000001000005"));
}

TEST_F(Move, ASubgroupOfTheSourceTakesTheWholeSubtree) {
    GroupMoveScope scope;
    scope.catalogue = true;
    moveGroupSamples(c, QStringLiteral("000001000002"), findMoveTarget(c, QStringLiteral("S4")), scope);
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(where(s), QStringLiteral("000004 000001000002000003000004")) << s;
}

TEST_F(Move, TheRootCanBeATarget) {
    GroupMoveScope scope;
    scope.catalogue = true;
    GroupRow root;
    // The root's indexname is read from the table because the fixture never names the root.
    ASSERT_TRUE(findGroupByName(
        c, QStringLiteral("producttv"),
        c.scalar(QStringLiteral("select indexname from producttv where intno='000001'")).toString(), &root));
    // The source is S3's path, so only B in S3 and C in S4 move, and the root's orderid is just
    // its intno, 000001.
    moveGroupSamples(c, QStringLiteral("000001000002000003"), findMoveTarget(c, root.indexname), scope);
    EXPECT_EQ(where("B"), QStringLiteral("000001 000001"));
    EXPECT_EQ(where("C"), QStringLiteral("000001 000001"));
    EXPECT_EQ(where("A"), QStringLiteral("000002 000001000002"));
}

TEST_F(Move, FromTheManufacturerOnlyItsSamplesMove) {
    GroupMoveScope scope;
    scope.provider = true;
    scope.providerKey = QStringLiteral("000001");
    // 2 is A and C, which match provider key 000001; B under S3 has 000002 and stays.
    EXPECT_EQ(
        moveGroupSamples(c, QStringLiteral("000001000002"), findMoveTarget(c, QStringLiteral("T")), scope),
        2);
    EXPECT_EQ(where("A"), QStringLiteral("000005 000001000005"));
    EXPECT_EQ(where("C"), QStringLiteral("000005 000001000005"));
    EXPECT_EQ(where("B"), QStringLiteral("000003 000001000002000003"));
}

TEST_F(Move, FromTheCustomerWindowOnlyThatCustomersSamplesMove) {
    // cuintno picks the customer; both rows sit in S3, under the source path.
    c.exec(QStringLiteral("insert into cproduct (intno, cuintno, gsbh, pintno, orderid) values "
                          "('0000000001', '000007', 'K1', '000003', '000001000002000003')"));
    c.exec(QStringLiteral("insert into cproduct (intno, cuintno, gsbh, pintno, orderid) values "
                          "('0000000002', '000008', 'K2', '000003', '000001000002000003')"));
    GroupMoveScope scope;
    scope.customer = true;
    scope.customerKey = QStringLiteral("000007");
    moveGroupSamples(c, QStringLiteral("000001000002"), findMoveTarget(c, QStringLiteral("T")), scope);
    EXPECT_EQ(where("K1", "cproduct"), QStringLiteral("000005 000001000005"));
    EXPECT_EQ(where("K2", "cproduct"), QStringLiteral("000003 000001000002000003"));
    // the catalogue's samples stay where they were
    EXPECT_EQ(where("B"), QStringLiteral("000003 000001000002000003"));
}

TEST_F(Move, AGoneTargetIsRefusedAndNothingMoves) {
    try {
        // An unknown name makes findMoveTarget throw a Refusal rather than return an empty row.
        findMoveTarget(c, QStringLiteral("不存在"));
        ADD_FAILURE();
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), GroupMoveMsg::TargetGone);
    }
    GroupMoveScope scope;
    scope.catalogue = true;
    // An empty source path matches no sample, so 0 rows move.
    EXPECT_EQ(moveGroupSamples(c, QString(), findMoveTarget(c, QStringLiteral("T")), scope), 0);
    EXPECT_EQ(where("A"), QStringLiteral("000002 000001000002"));
}
