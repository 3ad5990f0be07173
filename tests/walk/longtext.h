#pragma once
// Included by test_walk.cpp inside its namespace, after desk.h and before untouched.h.
//
// ---- the long-text pass: no box takes more than its column holds
//
// The windows of the untouched pass (every editor and dialog a key opens on a stored row, one of
// each window and caption, to a depth of two), each opened once for every way out it offers
// (its 保存, 刷新, 退回, 返回, 确定 ..., the close box, Esc; a question answered 否, then 是). In
// each round a text longer than any text column (kLength characters, Chinese and Latin, starting
// with the box's own mark "X<n>-") is pasted into every enabled box that takes text on every page
// (line edits, editable lists, text boxes, a date box aside; each left with Tab as a person leaves
// it; digits where a box takes only those; an editor shown read-only first put in edit mode by its
// 修改), and the
// window is left by the way. A box is bound to a column narrower than what it takes when the
// engine refuses the text as longer than its column ("最多能存", "超过了栏目的长度"): the finding
// names the window, the box (by the mark the refused text starts with) and the column:
//   long-text: <box> -> <table>.<column>: <the refusal>
// A text stored longer than its column (a write that went round the engine's check) is a finding
// too, naming the table, the column and the row.

namespace longText {

constexpr int kLength = 300;

// The text pasted into the box with this mark: the mark, then Chinese and Latin to kLength.
QString textFor(const QString &mark) {
    QString t = mark;
    const QString fill = QStringLiteral("长文本测试Ab");
    while (t.size() < kLength)
        t += fill;
    return t.left(kLength);
}

// The boxes of the page shown that take typed text: enabled, editable, not a spin or date box.
QWidget *textTarget(QWidget *b) {
    if (!b || !b->isVisible() || !b->isEnabled())
        return nullptr;
    if (auto *e = qobject_cast<QLineEdit *>(b))
        return e->isReadOnly() ? nullptr : e;
    if (auto *c = qobject_cast<QComboBox *>(b))
        return c->isEditable() && c->lineEdit() && !c->lineEdit()->isReadOnly() ? c->lineEdit() : nullptr;
    if (auto *p = qobject_cast<QPlainTextEdit *>(b))
        return p->isReadOnly() ? nullptr : p;
    if (auto *t = qobject_cast<QTextEdit *>(b))
        return t->isReadOnly() ? nullptr : t;
    return nullptr;
}

// Pastes the long text into every box of every page of the window, as a person pastes it (a click
// into the box, Ctrl+A, Ctrl+V) and leaves it with Tab; `typed` gets each box's mark and name.
void typeIntoEvery(QPointer<QWidget> w, QHash<QString, QString> &typed) {
    QSet<QWidget *> done;
    auto page = [&]() {
        if (!w || !w->isVisible())
            return;
        if (verbose())
            std::fprintf(stdout, "WALK-LONGTEXT-PAGE %s: %d boxes\n", qPrintable(nameOf(w)), int(boxesOf(w).size()));
        for (QWidget *b : boxesOf(w)) {
            if (!w || !w->isVisible())
                return;
            if (done.contains(b))
                continue;
            done.insert(b);
            // a date is typed as a date: any other text is refused as no date, whatever its length
            QPointer<QWidget> to = captionOf(b).endsWith(S("日期")) ? nullptr : textTarget(b);
            if (!to) {
                if (verbose())
                    std::fprintf(stdout, "WALK-LONGTEXT-BOX %s %s: takes no text (enabled %d)\n", qPrintable(boxName(b)),
                                 b->metaObject()->className(), int(b->isEnabled()));
                continue;
            }
            const QString mark = QStringLiteral("X%1-").arg(typed.size() + 1, 2, 10, QLatin1Char('0'));
            const QString name = boxName(b);
            typed.insert(mark, name);
            g.current = QStringLiteral("long text pasted into %1").arg(name);
            QApplication::clipboard()->setText(textFor(mark));
            b->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            if (!to || (QApplication::focusWidget() != to && QApplication::focusWidget() != b)) {
                if (verbose())
                    std::fprintf(stdout, "WALK-LONGTEXT-BOX %s: took no focus\n", qPrintable(name));
                continue;
            }
            QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
            settle(1);
            // a box for figures (a phone, a fax) takes digits only: those, with a mark of digits
            if (to && boxText(b).isEmpty()) {
                const QString digits = QStringLiteral("88%1").arg(typed.size(), 2, 10, QLatin1Char('0'));
                typed.insert(digits, name);
                QString t = digits;
                while (t.size() < kLength)
                    t += QStringLiteral("0123456789");
                QApplication::clipboard()->setText(t.left(kLength));
                QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
                settle(1);
            }
            if (verbose() && to)
                std::fprintf(stdout, "WALK-LONGTEXT-BOX %s: %lld characters taken\n", qPrintable(name),
                             static_cast<long long>(boxText(b).size()));
            // a text box takes Tab as a character: the next box's click leaves it
            if (to && QApplication::focusWidget() == to && !qobject_cast<QPlainTextEdit *>(to.data()) &&
                !qobject_cast<QTextEdit *>(to.data()))
                QTest::keyClick(to, Qt::Key_Tab);
            settle(1);
            // a picker or a date a box opens is closed by its close box, a dialog cancelled
            if (QWidget *popup = QApplication::activePopupWidget(); popup && !qobject_cast<QMenu *>(popup)) {
                QTest::keyClick(popup, Qt::Key_Escape);
                settle(1);
            }
        }
    };
    const auto pages = pagesOf(w);
    if (pages.isEmpty())
        page();
    for (const auto &[t, i] : pages) {
        if (!w || !w->isVisible() || !t)
            break;
        showPage(t, i);
        page();
    }
    if (w && !pages.isEmpty() && pages.first().first)
        showPage(pages.first().first, pages.first().second);
}

// A message heard while a round's window is open: the engine's refusal of a text longer than its
// column, named by the box whose mark the refused text starts with.
void heardInRound(const QString &text, const QHash<QString, QString> &typed) {
    // (a folder or picture path is refused whole with a word of its own: a cut one would name another)
    if (!(text.startsWith(QStringLiteral("数据表 ")) && text.contains(QStringLiteral("最多能存"))) &&
        !text.contains(QStringLiteral("超过了栏目的长度")))
        return;
    static const QRegularExpression column(QStringLiteral("数据表 (\\S+) 的栏目“([^”]+)”最多能存 ([0-9]+)"));
    static const QRegularExpression quoted(QStringLiteral("个字符,“([^”]*)”"));
    const QRegularExpressionMatch c = column.match(text);
    const QString where = c.hasMatch() ? QStringLiteral("%1.%2 (%3)").arg(c.captured(1), c.captured(2), c.captured(3))
                                       : QStringLiteral("?");
    const QString refused = quoted.match(text).captured(1);
    QString box;
    for (auto it = typed.cbegin(); it != typed.cend() && !refused.isEmpty(); ++it)
        if (refused.startsWith(it.key()))
            box = it.value();
    if (box.isEmpty())
        box = QStringLiteral("one of ") + QStringList(typed.values()).join(QStringLiteral(", "));
    finding(g.window, QStringLiteral("long-text"), QStringLiteral("%1 -> %2: %3").arg(box, where, text.left(160)),
            box + QLatin1Char('|') + where);
}

// Every stored text longer than its column: "<table>.<column> (<width>): <n> characters in <row>".
QStringList overlongStored(Connection &c) {
    QStringList out;
    for (const TableDef &t : schemaTables()) {
        QStringList conds;
        for (const ColumnDef &col : t.columns)
            if (qstrcmp(col.kind, "t") == 0 && col.width > 0)
                conds << QStringLiteral("length(%1) > %2").arg(QString::fromLatin1(col.name)).arg(col.width);
        if (conds.isEmpty())
            continue;
        const QString table = QString::fromLatin1(t.name);
        if (c.scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, conds.join(QStringLiteral(" or "))))
                .toInt() == 0)
            continue;
        for (const ColumnDef &col : t.columns) {
            if (qstrcmp(col.kind, "t") != 0 || col.width <= 0)
                continue;
            const QString name = QString::fromLatin1(col.name);
            const int n = c.scalar(QStringLiteral("select max(length(%1)) from %2").arg(name, table)).toInt();
            if (n > col.width)
                out << QStringLiteral("%1.%2 (%3): %4 characters").arg(table, name).arg(col.width).arg(n);
        }
    }
    return out;
}

} // namespace longText
