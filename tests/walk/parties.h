#pragma once
// Included by test_walk.cpp inside its namespace, after boxes.h and before the walk's targets.
//
// ---- the hidden party: a customer not given to the operator (partyHidden), and a manufacturer
//      he may not see (he lacks the manufacturers' view right)
//
// The walk as this operator types the customer's code into every box that takes a customer code
// and the manufacturer's into every box that takes a supplier or manufacturer code (the editors'
// party boxes, the money documents', the summaries', ledgers' and statements' party boxes, and the
// find box of the customer and manufacturer lists, searching by code), each left with Tab and with
// Enter, before the window's other controls (刷新, 打印, 过帐, 保存 …) act over it. From then on,
// in that window and the prints and windows it opens, nothing of theirs may show (the name, the
// address, the telephone, the memo), a report may list none of their rows, and no write may set
// their code where it was not or change their own row:
//   party-shown: <where> shows "<text>" of the hidden customer|manufacturer <code>
//   party-rows: <window> lists <n> rows over the hidden customer|manufacturer <code>
//   party-written: <table> <key>: <column> set to the hidden ... | the hidden ...'s own row: <columns>
// A window that showed the party before anything was typed (a stored document of that customer)
// is its own business: it is not checked.

struct HiddenParty {
    QString code, key; // id and intno
    QStringList texts; // what of the party a window must not show
};
struct HiddenParties {
    HiddenParty customer, provider;
};
HiddenParties g_hidden;

void loadHiddenParties(Connection &c) {
    g_hidden = {};
    auto load = [&c](HiddenParty &p, const QString &table, const QString &code) {
        p.code = code;
        QSqlQuery q = c.exec(QStringLiteral("select * from %1 where id = :p1").arg(table), {{QStringLiteral("p1"), code}});
        if (!q.next())
            return;
        p.key = q.value(QStringLiteral("intno")).toString().trimmed();
        // texts of their own: names, addresses, telephones, memos (four characters or more, so that
        // a short word another row shares is not taken for theirs)
        for (const char *col : {"name", "addr", "tel", "fax", "remark1"}) {
            const QString v = q.record().indexOf(QString::fromLatin1(col)) >= 0 ? q.value(QString::fromLatin1(col)).toString().trimmed()
                                                                                : QString();
            if (v.size() >= 4)
                p.texts << v;
        }
    };
    load(g_hidden.customer, QStringLiteral("customer"), hiddenCustomerOf(c));
    load(g_hidden.provider, QStringLiteral("provider"), hiddenProviderOf(c));
}

enum class PartySide2 { None, Customer, Provider };

const HiddenParty &hiddenOf(PartySide2 side) { return side == PartySide2::Customer ? g_hidden.customer : g_hidden.provider; }
QString sideName(PartySide2 side) {
    return side == PartySide2::Customer ? QStringLiteral("customer") : QStringLiteral("manufacturer");
}

// The party a report window's box takes.
PartySide2 reportSide(ReportWindow *w) {
    if (auto *p = qobject_cast<PartyReportWindow *>(w))
        return p->side() == PartySide::Customer ? PartySide2::Customer : PartySide2::Provider;
    if (auto *s = qobject_cast<SummaryWindow *>(w)) {
        const QString t = summaryPartyTable(s->kind());
        return t == QLatin1String("customer") ? PartySide2::Customer
               : t == QLatin1String("provider") ? PartySide2::Provider
                                                 : PartySide2::None;
    }
    return PartySide2::None;
}

// The party a box takes, by its caption (or its window's party box).
PartySide2 partyBoxSide(QWidget *w, QLineEdit *box) {
    if (auto *rw = qobject_cast<ReportWindow *>(w); rw && rw->partyCode == box)
        return reportSide(rw);
    static const QRegularExpression customer(QString::fromUtf8("^(客户号|客户编号|客户代码)$"));
    static const QRegularExpression provider(QString::fromUtf8("^(供应商号|供应商编号|供应商|厂家号|厂家编号|厂家代码|供货商号)$"));
    const QString caption = captionOf(box);
    if (customer.match(caption).hasMatch())
        return PartySide2::Customer;
    if (provider.match(caption).hasMatch())
        return PartySide2::Provider;
    return PartySide2::None;
}

// The list windows whose find box searches a party.
PartySide2 findBoxSide(QWidget *w, QLineEdit *box) {
    auto *list = qobject_cast<MasterListWindow *>(w);
    if (!list || list->Edit1 != box)
        return PartySide2::None;
    const QString name = nameOf(w);
    return name == QLatin1String("Frcustomer") ? PartySide2::Customer
           : name == QLatin1String("Frprovider") ? PartySide2::Provider
                                                 : PartySide2::None;
}

// The texts of the hidden parties the window shows now.
QStringList hiddenShownIn(QWidget *w) {
    QStringList out;
    for (const auto &[where, t] : shownTexts(w))
        for (const HiddenParty *p : {&g_hidden.customer, &g_hidden.provider})
            for (const QString &h : p->texts)
                if (t.contains(h))
                    out << h;
    out.removeDuplicates();
    return out;
}

// The typing targets of the window: each party box with its hidden code, left by Tab and by Enter.
QList<Target> hiddenPartyTargets(QWidget *w) {
    QList<Target> out;
    if (g.who != Who::PartyHidden)
        return out;
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (e->window() != w || !e->isVisible() || e->isReadOnly() || qobject_cast<QAbstractItemView *>(e->parentWidget()))
            continue;
        PartySide2 side = findBoxSide(w, e);
        const bool find = side != PartySide2::None;
        if (!find)
            side = partyBoxSide(w, e);
        if (side == PartySide2::None || hiddenOf(side).code.isEmpty())
            continue;
        const QString code = hiddenOf(side).code;
        QPointer<QLineEdit> p(e);
        QPointer<QWidget> win(w);
        for (const bool tab : {true, false})
            out << Target{QStringLiteral("type hidden %1 %2 into %3 and %4")
                              .arg(sideName(side), code, boxName(e), tab ? S("Tab") : S("Enter")),
                          {},
                          [p, win, code, tab, find] {
                              if (!p || !p->isVisible() || !p->isEnabled() || !win)
                                  return;
                              // a window about the party already (its stored document) is its own
                              if (!win->property("walkHiddenTyped").toBool()) {
                                  if (!hiddenShownIn(win).isEmpty())
                                      return;
                                  win->setProperty("walkHiddenTyped", true);
                              }
                              // the find searches by code
                              if (find)
                                  if (auto *list = qobject_cast<MasterListWindow *>(win.data()))
                                      for (int i = 0; i < list->ComboBox1->count(); ++i)
                                          if (list->ComboBox1->itemText(i).contains(S("编号")) ||
                                              list->ComboBox1->itemText(i).contains(S("代码"))) {
                                              list->ComboBox1->setCurrentIndex(i);
                                              break;
                                          }
                              win->activateWindow();
                              QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, p->rect().center());
                              QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
                              QTest::keyClicks(p, code);
                              QTest::keyClick(p, tab ? Qt::Key_Tab : Qt::Key_Return);
                          }};
    }
    return out;
}

// After an action: what the window typed into (or a window it opened) shows of the hidden parties.
void checkHiddenShown(QWidget *w) {
    if (g.who != Who::PartyHidden || !w)
        return;
    QWidget *typed = w;
    // a print or window opened from a window typed into
    if (!typed->property("walkHiddenTyped").toBool()) {
        QWidget *opener = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!opener || !opener->property("walkHiddenTyped").toBool())
            return;
        typed = opener;
    }
    auto tell = [w](const HiddenParty &p, PartySide2 side, const QString &where, const QString &text) {
        finding(nameOf(w), QStringLiteral("party-shown"),
                QStringLiteral("%1 shows \"%2\" of the hidden %3 %4").arg(where, text.left(40), sideName(side), p.code),
                where + QLatin1Char('|') + text);
    };
    for (const auto &[where, t] : shownTexts(w))
        for (PartySide2 side : {PartySide2::Customer, PartySide2::Provider})
            for (const QString &h : hiddenOf(side).texts)
                if (t.contains(h))
                    tell(hiddenOf(side), side, where, h);
    if (auto *pv = qobject_cast<report::ReportPreview *>(w)) {
        const report::Report &rep = pv->report();
        for (int page = 0; page < std::min(rep.pageCount(), 3); ++page)
            for (const report::PageItem &it : rep.pageItems(page))
                for (PartySide2 side : {PartySide2::Customer, PartySide2::Provider})
                    for (const QString &h : hiddenOf(side).texts)
                        if (it.text.contains(h))
                            tell(hiddenOf(side), side, QStringLiteral("the print's %1").arg(it.object), h);
    }
    // a report over the hidden code lists none of its rows, once something acted on the code: a code
    // box still holding the focus (typed, then Enter where Enter does not leave it) has not been
    // looked up, and the rows shown are those listed before
    if (auto *rw = qobject_cast<ReportWindow *>(w); rw && rw->partyCode && rw->model() && !rw->partyCode->hasFocus()) {
        const PartySide2 side = reportSide(rw);
        if (side != PartySide2::None && rw->partyCode->text().trimmed() == hiddenOf(side).code &&
            rw->model()->rowCount() > 0)
            finding(nameOf(w), QStringLiteral("party-rows"),
                    QStringLiteral("lists %1 rows over the hidden %2 %3").arg(rw->model()->rowCount()).arg(sideName(side), hiddenOf(side).code),
                    QStringLiteral("rows"));
    }
}

// What a write did to the hidden parties: their code or key set where it was not, or their own row
// changed (the free columns aside). `own` false leaves their own row to a window about them.
QStringList hiddenWrites(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after, bool own) {
    QStringList out;
    if (g.who != Who::PartyHidden)
        return out;
    const QChar sep(0x1f);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QStringList was = before.value(it.key());
        if (was == it.value())
            continue;
        const QStringList cols = it.value().value(0).split(sep);
        const QMap<QString, QStringList> w = test::rowsByKey(was), n = test::rowsByKey(it.value());
        for (auto r = n.cbegin(); r != n.cend(); ++r) {
            const QStringList old = w.value(r.key());
            for (PartySide2 side : {PartySide2::Customer, PartySide2::Provider}) {
                const HiddenParty &p = hiddenOf(side);
                if (p.code.isEmpty())
                    continue;
                const QString ownTable = side == PartySide2::Customer ? QStringLiteral("customer") : QStringLiteral("provider");
                if (it.key() == ownTable && r.value().value(cols.indexOf(QStringLiteral("id"))).trimmed() == p.code) {
                    QStringList changed;
                    for (int i = 0; i < std::min(old.size(), r.value().size()); ++i)
                        if (old[i] != r.value()[i] && !freeColumns().contains(ownTable + QLatin1Char('.') + cols.value(i)))
                            changed << cols.value(i);
                    if (own && !changed.isEmpty())
                        out << QStringLiteral("the hidden %1 %2's own row: %3 changed").arg(sideName(side), p.code, changed.join(QLatin1Char(' ')));
                    continue;
                }
                for (int i = 0; i < r.value().size(); ++i) {
                    const QString v = r.value()[i].trimmed();
                    // the columns that name a document's party (a purchase's supplier too), by code
                    // and by key; a sample's own manufacturer on a line is the sample's
                    const QString col = cols.value(i);
                    const bool byCode = v == p.code && col == QLatin1String("customerid");
                    const bool byKey = !p.key.isEmpty() && v == p.key &&
                                       (col == QLatin1String("customerintno") || col == QLatin1String("cusintno"));
                    // a document's party is one side's: a customer document's or a supplier's
                    const bool supplierTable = it.key().startsWith(QLatin1String("in")) || it.key().startsWith(QLatin1String("put"));
                    if (side == PartySide2::Customer ? supplierTable : !supplierTable)
                        continue;
                    if ((byCode || byKey) && (old.isEmpty() || old.value(i).trimmed() != v))
                        out << QStringLiteral("%1 %2: %3 set to the hidden %4's %5%6")
                                   .arg(it.key(), r.key(), cols.value(i), sideName(side), v, old.isEmpty() ? S(" (a new row)") : QString());
                }
            }
        }
    }
    return out;
}
