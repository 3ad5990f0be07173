#include "headertyping.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace mx {

QString HeaderTyping::textOf(const QWidget *w) {
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return m->toPlainText();
    return {};
}

void HeaderTyping::watch(const QList<QWidget *> &boxes, const QList<QWidget *> &typedOnly) {
    for (QWidget *w : boxes)
        if (w)
            m_boxes << w;
    auto mark = [this] { m_typed = true; };
    for (QWidget *w : typedOnly) {
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            connect(e, &QLineEdit::textEdited, this, mark);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            connect(c, &QComboBox::activated, this, mark);
            if (c->lineEdit())
                connect(c->lineEdit(), &QLineEdit::textEdited, this, mark);
        }
    }
}

void HeaderTyping::start() {
    m_opened.clear();
    for (const QWidget *w : m_boxes)
        m_opened << textOf(w);
    m_typed = false;
    m_started = true;
}

bool HeaderTyping::typed() const {
    if (!m_started)
        return true; // never started: nothing is known to be untouched
    if (m_typed)
        return true;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (textOf(m_boxes[i]) != m_opened.value(i))
            return true;
    return false;
}

} // namespace mx
