#pragma once
// Included by test_walk.cpp inside its namespace, before the walk's targets: the boxes of a window
// as a person reads and passes them (captions, texts, the order Tab takes them, the pages).

// A box's caption as the operator reads it: the label that names it as its buddy, else the label
// left of it in its grid row, else the nearest label left of it on its line; its object name after.
QString captionOf(QWidget *box) {
    auto clean = [](QString t) {
        t.remove(QLatin1Char('&'));
        t.remove(QLatin1Char(':'));
        t.remove(QChar(0xff1a));
        t.remove(QLatin1Char(' '));
        return t.trimmed();
    };
    QWidget *w = box->window();
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->buddy() == box && !l->text().trimmed().isEmpty())
            return clean(l->text());
    for (QWidget *x = box; x && x != w; x = x->parentWidget()) {
        QWidget *p = x->parentWidget();
        if (!p)
            break;
        for (QGridLayout *gl : p->findChildren<QGridLayout *>()) {
            if (gl->parentWidget() != p)
                continue;
            const int i = gl->indexOf(x);
            if (i < 0)
                continue;
            int r = 0, col = 0, rs = 0, cs = 0;
            gl->getItemPosition(i, &r, &col, &rs, &cs);
            if (col > 0)
                if (QLayoutItem *it = gl->itemAtPosition(r, col - 1))
                    if (auto *l = qobject_cast<QLabel *>(it->widget()); l && !l->text().trimmed().isEmpty())
                        return clean(l->text());
        }
        if (x != box)
            break;
    }
    QLabel *best = nullptr;
    const QRect at(box->mapTo(w, QPoint(0, 0)), box->size());
    for (QLabel *l : w->findChildren<QLabel *>()) {
        if (l->window() != w || !l->isVisible() || l->text().trimmed().isEmpty())
            continue;
        const QRect lr(l->mapTo(w, QPoint(0, 0)), l->size());
        if (lr.right() > at.left() + 2 || std::abs(lr.center().y() - at.center().y()) > at.height() / 2 + 2)
            continue;
        if (!best || lr.right() > best->mapTo(w, QPoint(0, 0)).x() + best->width())
            best = l;
    }
    return best ? clean(best->text()) : QString();
}

QString boxName(QWidget *box) {
    const QString caption = captionOf(box);
    return caption.isEmpty() ? nameOf(box) : QStringLiteral("%1 (%2)").arg(caption, nameOf(box));
}

// The text a box shows, whatever kind it is.
QString boxText(QWidget *b) {
    if (auto *e = qobject_cast<QLineEdit *>(b))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(b))
        return c->currentText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(b))
        return s->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(b))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(b))
        return t->toPlainText();
    return {};
}

// The boxes of the window a person types into or passes through, in the order Tab takes them:
// line edits (a combo's or spin box's own edit aside), combos, spin and date boxes, text boxes;
// the visible ones of the page shown, outside the grids (a grid's cell editors are its own).
QList<QWidget *> boxesOf(QWidget *w) {
    auto isBox = [w](QWidget *x) {
        if (!x || x->window() != w || !x->isVisible())
            return false;
        for (QWidget *p = x->parentWidget(); p && p != w; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
                return false;
        return qobject_cast<QLineEdit *>(x) || qobject_cast<QComboBox *>(x) || qobject_cast<QAbstractSpinBox *>(x) ||
               qobject_cast<QPlainTextEdit *>(x) || qobject_cast<QTextEdit *>(x);
    };
    QList<QWidget *> out;
    QSet<QWidget *> seen;
    for (QWidget *x = w->nextInFocusChain(); x && x != w && !seen.contains(x); x = x->nextInFocusChain()) {
        seen.insert(x);
        if (isBox(x))
            out << x;
    }
    // boxes out of the focus chain (read-only ones a click still reaches)
    for (QWidget *x : w->findChildren<QWidget *>())
        if (!seen.contains(x) && isBox(x))
            out << x;
    return out;
}

// The pages of the window's page controls, by control and index, that a person can show.
QList<QPair<QPointer<QTabWidget>, int>> pagesOf(QWidget *w) {
    QList<QPair<QPointer<QTabWidget>, int>> out;
    for (QTabWidget *t : w->findChildren<QTabWidget *>())
        if (t->window() == w && t->isVisible())
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->isTabEnabled(i))
                    out << qMakePair(QPointer<QTabWidget>(t), i);
    return out;
}

// Shows a page as a person does, by a click on its tab.
void showPage(QTabWidget *t, int i) {
    if (!t || t->currentIndex() == i || !t->isVisible())
        return;
    QTabBar *bar = t->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    settle();
}

