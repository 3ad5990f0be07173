/*
 * Reads and writes shipping-mark rows of the mark table by key or by name. fromQuery turns the
 * first row of a kColumns select into a MarkTemplate, and values binds p1 to p6 for the insert and
 * the update. saveMark uses sameMark to compare the stored row with the copy the window read
 * before it writes over that row.
 */
#include "marks.h"

#include "data/connection.h"
#include "data/numbering.h"

#include <QSqlQuery>

namespace mx {

namespace {

// Only the first row is read, by column position, so the select must list the columns in kColumns
// order; no row gives a template with an empty intno.
MarkTemplate fromQuery(QSqlQuery &q) {
    MarkTemplate m;
    if (!q.next())
        return m;
    m.intno = q.value(0).toString();
    m.mark = q.value(1).toString();
    m.rmark = q.value(2).toString();
    m.lmark = q.value(3).toString();
    m.nmark = q.value(4).toString();
    m.rpicpath = q.value(5).toString().trimmed();
    m.npicpath = q.value(6).toString().trimmed();
    return m;
}

const QString kColumns =
    QStringLiteral("select intno, mark, rmark, lmark, nmark, rpicpath, npicpath from mark ");

QVariantMap values(const MarkTemplate &m) {
    return {{QStringLiteral("p1"), m.mark.trimmed()}, {QStringLiteral("p2"), m.rmark},
            {QStringLiteral("p3"), m.lmark},          {QStringLiteral("p4"), m.nmark},
            {QStringLiteral("p5"), m.rpicpath},       {QStringLiteral("p6"), m.npicpath}};
}

bool sameMark(const MarkTemplate &a, const MarkTemplate &b) {
    return a.intno == b.intno && a.mark == b.mark && a.rmark == b.rmark && a.lmark == b.lmark &&
           a.nmark == b.nmark && a.rpicpath == b.rpicpath && a.npicpath == b.npicpath;
}

} // namespace

MarkTemplate loadMark(Connection &c, const QString &key) {
    QSqlQuery q = c.exec(kColumns + QStringLiteral("where intno=:p0"), {{QStringLiteral("p0"), key}});
    return fromQuery(q);
}

QString addMark(Connection &c, const MarkTemplate &m) {
    QString key;
    c.runTransaction([&] {
        key = drawKey(c, QStringLiteral("mark"));
        QVariantMap p = values(m);
        p.insert(QStringLiteral("p0"), key);
        c.exec(QStringLiteral("insert into mark (intno, mark, rmark, lmark, nmark, rpicpath, npicpath) "
                              "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6)"),
               p);
    });
    return key;
}

bool saveMark(Connection &c, const MarkTemplate &m, const MarkTemplate *read) {
    QVariantMap p = values(m);
    p.insert(QStringLiteral("p0"), m.intno);
    // Stays false on every early return inside the transaction, so the caller learns that nothing
    // was written.
    bool saved = false;
    c.runTransaction([&] {
        saved = false;
        if (read) {
            // the row held for this transaction, then compared with what the window showed
            if (c.exec(QStringLiteral("update mark set intno=intno where intno=:p0"), {{QStringLiteral("p0"), m.intno}})
                    .numRowsAffected() < 1)
                return;
            // Any difference in the seven fields, key included, refuses the save.
            if (!sameMark(loadMark(c, m.intno), *read))
                return;
        }
        // Only a positive row count counts as saved, so a row deleted in the meantime gives false.
        saved = c.exec(QStringLiteral("update mark set mark=:p1, rmark=:p2, lmark=:p3, nmark=:p4, rpicpath=:p5, "
                                      "npicpath=:p6 where intno=:p0"),
                       p)
                    .numRowsAffected() > 0;
    });
    return saved;
}

void deleteMark(Connection &c, const QString &key) {
    c.exec(QStringLiteral("delete from mark where intno=:p0"), {{QStringLiteral("p0"), key}});
}

// Several templates may share a name, and the order by intno makes the one with the lowest key the
// result.
MarkTemplate findMarkByName(Connection &c, const QString &name) {
    QSqlQuery q =
        c.exec(kColumns + QStringLiteral("where mark=:p1 order by intno"), {{QStringLiteral("p1"), name}});
    return fromQuery(q);
}

bool isMarkPictureFile(const QString &path) {
    // Only the last three characters are tested, so "photo.Jpg" passes and so does a name that
    // ends in "bmp" with no dot.
    const QString ext = path.right(3).toUpper();
    return ext == QLatin1String("BMP") || ext == QLatin1String("JPG");
}

} // namespace mx
