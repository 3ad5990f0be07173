#include "samplesave.h"

#include "admin/rights.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/samplerules.h"
#include "data/codelock.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "shell/session.h"
#include "shell/sharedfuncs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

namespace mx {

namespace {

int wholeNumber(const QString &text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' 不是有效的整数").arg(text));
    return v;
}

QVariant dateValue(const QDate &d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// A stored date and time as either engine hands it back.
QDateTime storedDateTime(const QVariant &v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString text = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

// Whether writing `next` over the stored `stored` would change nothing: an empty text or a 0 over
// an empty column is no change (both read as nothing everywhere).
bool sameAsStored(const QVariant &stored, const QVariant &next) {
    if (stored.isNull())
        return next.isNull() || (next.typeId() == QMetaType::QString && next.toString().isEmpty()) ||
               (next.typeId() == QMetaType::Double && next.toDouble() == 0);
    if (next.isNull())
        return false;
    switch (next.typeId()) {
    case QMetaType::Double:
        return stored.toDouble() == next.toDouble();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return storedDateTime(stored) == storedDateTime(next);
    default:
        return stored.toString() == next.toString();
    }
}

// One picture change planned before the rows are written and carried out after they are.
struct PictureStep {
    QString temp; // a scaled copy waiting to replace target
    QString from; // a stored picture to move to target
    QString target;
};

// the row an update was meant for is no longer there
struct RowGone {};

void dropTemps(const QList<PictureStep> &steps) {
    for (const PictureStep &s : steps)
        if (!s.temp.isEmpty())
            QFile::remove(s.temp);
}

} // namespace

QString safePictureFile(const QString &folder, const QString &splbh, const QString &gsbh) {
    if (folder.trimmed().isEmpty() || !isSafePictureName(gsbh.trimmed()) ||
        !isSafePictureName(splbh.trimmed()))
        return {};
    const QString file = samplePictureFile(folder, splbh, gsbh);
    if (file.isEmpty())
        return {};
    // whatever the names hold, the file stays below its folder
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (!path.startsWith(root + QLatin1Char('/')))
        return {};
    return path;
}

namespace {
// the columns the save writes: of the sample, and of its manufacturer's contact block
const QStringList kSampleColumns{
    QStringLiteral("gsbh"),  QStringLiteral("barcode"), QStringLiteral("spbs"),   QStringLiteral("sphh"),
    QStringLiteral("spmc"),  QStringLiteral("spmc1"),   QStringLiteral("units"),  QStringLiteral("spbzxh"),
    QStringLiteral("spbzxh1"), QStringLiteral("splbh"), QStringLiteral("splb"),   QStringLiteral("splb1"),
    QStringLiteral("l"),     QStringLiteral("w"),       QStringLiteral("h"),      QStringLiteral("sptj"),
    QStringLiteral("spds"),  QStringLiteral("spzs"),    QStringLiteral("spnh"),   QStringLiteral("sl_s"),
    QStringLiteral("spmz"),  QStringLiteral("spzz"),    QStringLiteral("dj_j"),   QStringLiteral("dj"),
    QStringLiteral("remark"), QStringLiteral("l1"),     QStringLiteral("w1"),     QStringLiteral("h1"),
    QStringLiteral("spdate"), QStringLiteral("xgdate"), QStringLiteral("opname"), QStringLiteral("pintno"),
    QStringLiteral("orderid"), QStringLiteral("pvintno")};
const QStringList kProviderColumns{QStringLiteral("id"),       QStringLiteral("name"),  QStringLiteral("tel"),
                                   QStringLiteral("movetel"),  QStringLiteral("tel2"),  QStringLiteral("movetel2"),
                                   QStringLiteral("persondeal"), QStringLiteral("fax"), QStringLiteral("email"),
                                   QStringLiteral("addr"),     QStringLiteral("url")};
} // namespace

void readForSave(Connection &c, SampleSaveState &st) {
    st.sampleRead = st.rowKey.isEmpty() ? RowRead() : readRow(c, QStringLiteral("product"), st.rowKey, kSampleColumns);
    st.providerRead =
        st.providerKey.isEmpty() ? RowRead() : readRow(c, QStringLiteral("provider"), st.providerKey, kProviderColumns);
}

SampleSaveResult saveSample(Connection &c, const SampleForm &f, SampleSaveState &st, const SampleSaveUi &ui) {
    SampleSaveResult res;
    auto refuse = [&res](const QString &message, const QString &focus) {
        res.refusal = message;
        res.focus = focus;
        return res;
    };
    // a new manufacturer is a provider row: its add right holds whichever window saves it
    if (st.newProvider)
        requireRight(c, session().OperatorNo, QStringLiteral("provider"), Right::Add);
    const QString code = f.gsbh.trimmed();
    const QString article = f.sphh.trimmed();
    const QString category = f.splbh.trimmed();

    // 1. the size and quality of a stored picture
    const int width = wholeNumber(st.width);
    const int height = wholeNumber(st.height);
    const int quality = wholeNumber(st.quality);

    // 2. the group
    QString groupKey, groupPath;
    {
        QSqlQuery q = c.exec(QStringLiteral("select distinct * from producttv where indexname=:Parms"),
                             {{QStringLiteral("Parms"), f.group}});
        if (!q.next())
            return refuse(SampleSaveMsg::NoGroup, QStringLiteral("ComboBox4"));
        groupKey = q.value(QStringLiteral("intno")).toString();
        groupPath = q.value(QStringLiteral("orderid")).toString();
    }

    // the codes name the picture files
    if (!isSafePictureName(code))
        return refuse(SampleSaveMsg::UnsafeName, QStringLiteral("Edit2"));
    if (!isSafePictureName(category))
        return refuse(SampleSaveMsg::UnsafeName, QStringLiteral("Edit14"));

    // 3. a read-only picture of the shown sample would block its replacement
    if (!st.listRowCode.isEmpty()) {
        const QString shown = safePictureFile(st.localFolder, f.splbh, st.listRowCode);
        if (!shown.isEmpty() && QFileInfo::exists(shown) && !QFileInfo(shown).isWritable()) {
            if (!QFile::setPermissions(shown, QFile::permissions(shown) | QFileDevice::WriteOwner |
                                                  QFileDevice::WriteUser))
                ui.notify(SampleSaveMsg::ReadOnlyPicture);
        }
    }

    auto articleTaken = [&](const QString &sql, QVariantMap p) {
        p.insert(QStringLiteral("p1"), article);
        p.insert(QStringLiteral("p2"), st.providerKey);
        return c.exec(sql, p).next();
    };
    if (st.newRecord) {
        // 4. a new sample
        if (c.exec(QStringLiteral("SELECT intno from product WHERE (gsbh=:p1)"),
                   {{QStringLiteral("p1"), code}})
                .next())
            return refuse(SampleSaveMsg::CodeUsed, QStringLiteral("Edit2"));
        if (articleTaken(QStringLiteral("SELECT intno from product WHERE (sphh=:p1) and (pvintno=:p2)"),
                         {}) &&
            !ui.ask(SampleSaveMsg::Title, SampleSaveMsg::ArticleAsk)) {
            res.focus = QStringLiteral("Edit7");
            return res;
        }
    }
    // a manufacturer row is never written without its number
    if ((st.newProvider || st.mayWriteProvider) && f.id.trimmed().isEmpty())
        return refuse(SampleMsg::EmptyProviderNo, QStringLiteral("Edit25"));
    if (st.newProvider) {
        // 5. a new manufacturer's number
        QSqlQuery q =
            c.exec(QStringLiteral("SELECT id from provider where id=:p1"), {{QStringLiteral("p1"), f.id}});
        if (q.next() && q.value(0).toString() == f.id)
            return refuse(SampleSaveMsg::ProviderUsed, QString());
    }
    if (!st.newRecord) {
        // 6. an existing sample: the codes of the others
        if (c.exec(QStringLiteral("SELECT intno from product WHERE (gsbh=:p1) and intno<>:p2"),
                   {{QStringLiteral("p1"), code}, {QStringLiteral("p2"), st.rowKey}})
                .next())
            return refuse(SampleSaveMsg::CodeUsed, QStringLiteral("Edit2"));
        if (articleTaken(QStringLiteral("SELECT intno from product WHERE (sphh=:p1) and (pvintno=:p2) and "
                                        "intno<>:p3"),
                         {{QStringLiteral("p3"), st.rowKey}}) &&
            !ui.ask(SampleSaveMsg::Title, SampleSaveMsg::ArticleAsk)) {
            res.focus = QStringLiteral("Edit7");
            return res;
        }
    }

    // the numbers of the row, converted before anything is written
    auto shown = [&f](const char *column) {
        const auto it = f.shown.constFind(QString::fromLatin1(column));
        return it == f.shown.cend() ? nullptr : &*it;
    };
    auto shownNumber = [&shown](const char *column, const QString &text) {
        return numberToStore(text, shown(column));
    };
    auto asShown = [&shown](const char *column, const QString &text) {
        const ShownNumber *s = shown(column);
        return s && s->text == text;
    };
    // a stored sample's volume is worked out again only when a carton side or the volume changed
    const bool volumeAsShown = !st.newRecord && asShown("l", f.l) && asShown("w", f.w) && asShown("h", f.h) &&
                               asShown("sptj", f.sptj);
    const double sptj =
        volumeAsShown ? shown("sptj")->stored : volumeAtSave(f.l, f.w, f.h, f.sptj, shown("sptj"));
    // a date box still showing its date keeps the stored value, its time of day or its emptiness
    auto dateToStore = [&f](const char *column, const QDate &d) {
        const auto it = f.shownDates.constFind(QString::fromLatin1(column));
        return it != f.shownDates.cend() && it->date == d ? it->stored : dateValue(d);
    };
    QVariantMap values{
        {QStringLiteral("gsbh"), code},
        {QStringLiteral("barcode"), f.barcode},
        {QStringLiteral("spbs"), f.spbs},
        {QStringLiteral("sphh"), article},
        {QStringLiteral("spmc"), f.spmc},
        {QStringLiteral("spmc1"), f.spmc1},
        {QStringLiteral("units"), f.units},
        {QStringLiteral("spbzxh"), f.spbzxh},
        {QStringLiteral("spbzxh1"), f.spbzxh1},
        {QStringLiteral("splbh"), f.splbh},
        {QStringLiteral("splb"), f.splb},
        {QStringLiteral("splb1"), f.splb1},
        {QStringLiteral("l"), shownNumber("l", f.l)},
        {QStringLiteral("w"), shownNumber("w", f.w)},
        {QStringLiteral("h"), shownNumber("h", f.h)},
        {QStringLiteral("sptj"), sptj},
        {QStringLiteral("spds"), f.spds},
        {QStringLiteral("spzs"), fieldNumber(f.spzs)},
        {QStringLiteral("spnh"), fieldNumber(f.spnh)},
        {QStringLiteral("sl_s"), fieldNumber(f.sl_s)},
        {QStringLiteral("spmz"), shownNumber("spmz", f.spmz)},
        {QStringLiteral("spzz"), shownNumber("spzz", f.spzz)},
        {QStringLiteral("dj_j"), shownNumber("dj_j", f.dj_j)},
        {QStringLiteral("dj"), shownNumber("dj", f.dj)},
        {QStringLiteral("remark"), f.remark},
        {QStringLiteral("l1"), fieldNumber(f.l1)},
        {QStringLiteral("w1"), fieldNumber(f.w1)},
        {QStringLiteral("h1"), fieldNumber(f.h1)},
        {QStringLiteral("spdate"), dateToStore("spdate", f.spdate)},
        {QStringLiteral("xgdate"), dateToStore("xgdate", f.xgdate)},
        {QStringLiteral("opname"), f.opname},
        {QStringLiteral("pintno"), groupKey},
        {QStringLiteral("orderid"), groupPath},
    };
    const QVariantMap contact{{QStringLiteral("id"), f.id},
                              {QStringLiteral("name"), f.name},
                              {QStringLiteral("tel"), f.tel},
                              {QStringLiteral("movetel"), f.movetel},
                              {QStringLiteral("tel2"), f.tel2},
                              {QStringLiteral("movetel2"), f.movetel2},
                              {QStringLiteral("persondeal"), f.persondeal},
                              {QStringLiteral("fax"), f.fax},
                              {QStringLiteral("email"), f.email},
                              {QStringLiteral("addr"), f.addr},
                              {QStringLiteral("url"), f.url}};

    // 8. the pictures, prepared: a chosen picture is scaled beside its place, a stored one is
    // moved only once the rows are written
    QList<PictureStep> steps;
    bool pictureFailed = false;
    const bool moved = f.splbh != st.loadedCategory || f.gsbh != st.loadedCode;
    // the host folder may be this PC's own picture folder: the local pass has done its work there,
    // and a second pass would find the moved picture gone
    auto sameFolder = [](const QString &a, const QString &b) {
        const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
        if (!ca.isEmpty() && !cb.isEmpty())
            return ca == cb;
        return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
    };
    for (const bool host : {false, true}) {
        const QString &folder = host ? st.hostFolder : st.localFolder;
        if (folder.trimmed().isEmpty())
            continue;
        if (host && !st.localFolder.trimmed().isEmpty() && sameFolder(st.localFolder, folder))
            continue;
        // the host folder is another PC's share: one that is gone is never made here, where the
        // other PCs would not see what goes into it
        if (host && !QFileInfo(folder).isDir()) {
            if (!st.chosenPicture.isEmpty())
                pictureFailed = true;
            continue;
        }
        const QString target = safePictureFile(folder, category, code);
        if (!st.chosenPicture.isEmpty()) {
            if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath())) {
                pictureFailed = true;
                continue;
            }
            const QString temp =
                target + QStringLiteral(".%1.part").arg(QUuid::createUuid().toString(QUuid::Id128));
            if (!JResize(st.chosenPicture, temp, width, height, quality)) {
                QFile::remove(temp);
                pictureFailed = true;
                continue;
            }
            steps.push_back({temp, {}, target});
        } else if (moved) {
            const QString from = safePictureFile(folder, st.loadedCategory, st.loadedCode);
            if (from.isEmpty() || !QFileInfo::exists(from) || from == target)
                continue;
            if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath())) {
                pictureFailed = true;
                continue;
            }
            steps.push_back({{}, from, target});
        }
    }

    // the manufacturer's block is the save's only with the right to change manufacturers
    const bool writeBlock =
        st.newProvider || (st.mayWriteProvider && allowed(c, session().OperatorNo, QStringLiteral("provider"),
                                                          Right::Modify));

    // 7, 9, 10. the rows, all or none. The sample's own right allows the save; the customers' copies
    // and the manufacturer's row are written on the sample's behalf, in that right's scope, as a
    // posting moves stock in its own.
    QString rowKey = st.rowKey;
    QString providerKey = st.providerKey;
    try {
        const RightScope scope(c, st.newRecord ? QStringLiteral("product.a") : QStringLiteral("product.w"));
        c.runTransaction([&] {
            providerKey = st.providerKey;
            // the codes another PC stored since the checks above, under the locks of their tables
            if (st.newProvider) {
                holdCodes(c, QStringLiteral("provider"));
                if (codeTaken(c, QStringLiteral("provider"), QStringLiteral("id"), f.id))
                    throw Refusal(SampleSaveMsg::ProviderUsed);
            }
            holdCodes(c, QStringLiteral("product"), code);
            if (codeTaken(c, QStringLiteral("product"), QStringLiteral("gsbh"), code, st.newRecord ? QString() : st.rowKey))
                throw Refusal(SampleSaveMsg::CodeUsed);
            if (st.newProvider) {
                // the manufacturer first, so that the sample takes the key it is stored under
                providerKey = drawKey(c, QStringLiteral("provider"));
                c.exec(QStringLiteral("insert into provider (intno) values (:p1)"),
                       {{QStringLiteral("p1"), providerKey}});
            }
            QVariantMap p = values;
            p.insert(QStringLiteral("pvintno"), providerKey);
            QStringList cols = p.keys();
            if (st.newRecord) {
                rowKey = drawKey(c, QStringLiteral("product"));
                p.insert(QStringLiteral("intno"), rowKey);
                p.insert(QStringLiteral("ss"), 0.0);
                cols = p.keys();
                QStringList names;
                for (const QString &col : cols)
                    names << QLatin1Char(':') + col;
                c.exec(QStringLiteral("insert into product (%1) values (%2)")
                           .arg(cols.join(','), names.join(',')),
                       p);
            } else {
                rowKey = st.rowKey;
                // only what differs from the sample as read is written
                const bool readThis = st.sampleRead.found && st.sampleRead.key == rowKey && !rowKey.isEmpty();
                QStringList sets;
                for (const QString &col : cols)
                    if (!readThis || !sameAsStored(st.sampleRead.values.value(col), p.value(col)))
                        sets << col + QStringLiteral("=:") + col;
                p.insert(QStringLiteral("key"), rowKey);
                if (sets.isEmpty()) {
                    // nothing to store; a sample deleted on another PC meanwhile is not stored as saved
                    if (!c.exec(QStringLiteral("select intno from product where intno=:key"),
                                {{QStringLiteral("key"), rowKey}})
                             .next())
                        throw RowGone();
                } else {
                    // another PC's save since this editor read the sample is not undone
                    if (st.sampleRead.key == rowKey && !rowKey.isEmpty())
                        checkRowUnchanged(c, st.sampleRead);
                    // a sample deleted on another PC meanwhile is not stored as saved
                    if (c.exec(QStringLiteral("update product set %1 where intno=:key").arg(sets.join(',')),
                               p)
                            .numRowsAffected() < 1)
                        throw RowGone();
                    // the customers' copies follow the sample
                    c.exec(QStringLiteral(
                               "update cproduct set pvintno=:p1,gsbh=:p2,splbh=:p3,splb=:p4,splb1=:p5,"
                               "pintno=:p6,orderid=:p7 ,sphh=:p8,spmc=:p9,dj_j=:p10 where spintno=:p0"),
                           {{QStringLiteral("p0"), rowKey},
                            {QStringLiteral("p1"), providerKey},
                            {QStringLiteral("p2"), code},
                            {QStringLiteral("p3"), f.splbh},
                            {QStringLiteral("p4"), f.splb},
                            {QStringLiteral("p5"), f.splb1},
                            {QStringLiteral("p6"), groupKey},
                            {QStringLiteral("p7"), groupPath},
                            {QStringLiteral("p8"), article},
                            {QStringLiteral("p9"), f.spmc},
                            {QStringLiteral("p10"), values.value(QStringLiteral("dj_j"))}});
                }
            }
            // the manufacturer's block likewise: only what differs from it as read
            const bool providerReadThis = !st.newProvider && st.providerRead.found &&
                                          st.providerRead.key == providerKey && !providerKey.isEmpty();
            QStringList providerSets;
            for (const QString &col : kProviderColumns)
                if (!providerReadThis || !sameAsStored(st.providerRead.values.value(col), contact.value(col)))
                    providerSets << col + QStringLiteral("=:") + col;
            if (writeBlock && !providerSets.isEmpty()) {
                if (!st.newProvider && st.providerRead.key == providerKey && !providerKey.isEmpty())
                    checkRowUnchanged(c, st.providerRead);
                QVariantMap pv = contact;
                pv.insert(QStringLiteral("key"), providerKey);
                if (c.exec(QStringLiteral("update provider set %1 where intno=:key")
                               .arg(providerSets.join(',')),
                           pv)
                        .numRowsAffected() < 1)
                    throw RowGone();
            }
        });
    } catch (const RowGone &) {
        // rolled back: no picture moves either
        dropTemps(steps);
        return refuse(QString::fromUtf8(kRowChangedByOthers), QString());
    } catch (const Refusal &r) {
        // changed by another PC since it was read, or its code stored by another PC since the
        // checks: rolled back, no picture moves
        dropTemps(steps);
        return refuse(r.message(), r.message() == SampleSaveMsg::CodeUsed ? QStringLiteral("Edit2") : QString());
    } catch (...) {
        dropTemps(steps);
        throw;
    }

    // the rows are stored: the files follow
    for (const PictureStep &s : steps) {
        if (!s.temp.isEmpty()) {
            if (QFileInfo::exists(s.target))
                QFile::remove(s.target);
            if (!QFile::rename(s.temp, s.target)) {
                QFile::remove(s.temp);
                pictureFailed = true;
            }
        } else if (!QFile::rename(s.from, s.target)) {
            pictureFailed = true;
        }
    }
    if (pictureFailed)
        ui.notify(SampleSaveMsg::PictureFailed);

    st.loadedCode = code;
    st.loadedCategory = f.splbh;
    st.rowKey = rowKey;
    st.providerKey = providerKey;
    st.newRecord = false;
    st.newProvider = false;
    st.chosenPicture.clear();
    // a second save of this editor compares with what it wrote
    readForSave(c, st);
    res.saved = true;
    return res;
}

} // namespace mx
