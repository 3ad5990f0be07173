/*
 * Tracks whether the operator touched a document's header since start(). Watched widgets fall into
 * two kinds. Boxes are judged by comparing their current text with the text recorded at start().
 * typedOnly widgets are judged only by signals that follow user action: textEdited, activated, or
 * a memo's document becoming modified. typed() answers for the whole header and changed() for one
 * widget. start() records the texts of the widgets watched so far, so watch() has to come first.
 */
#include "headertyping.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace mx {

// Any other widget type gives empty text.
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
        if (w) {
            m_boxes << w;
            m_all << w;
        }
    for (QWidget *w : typedOnly)
        if (w)
            m_all << w;
    for (QWidget *w : std::as_const(m_all)) {
        // For a box, a signal only records it in m_typedBoxes. For a typedOnly widget the signal
        // also sets m_typed, because the program may change its text, so only such a signal shows
        // that the operator did.
        const bool counts = !m_boxes.contains(w);
        auto mark = [this, w, counts] {
            m_typedBoxes.insert(w);
            if (counts)
                m_typed = true;
        };
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            connect(e, &QLineEdit::textEdited, this, mark);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // activated follows a user choice only; the program setting the index does not emit
            // it.
            connect(c, &QComboBox::activated, this, mark);
            if (c->lineEdit())
                connect(c->lineEdit(), &QLineEdit::textEdited, this, mark);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            // set by the program, the memo's document is unmodified; typed into, modified
            connect(m->document(), &QTextDocument::modificationChanged, this, [mark](bool on) {
                if (on)
                    mark();
            });
        }
    }
}

void HeaderTyping::start() {
    m_opened.clear();
    for (const QWidget *w : std::as_const(m_all))
        m_opened << textOf(w);
    m_typedBoxes.clear();
    // Memos are reset to unmodified, so the operator's next typing raises
    // modificationChanged(true) again.
    for (QWidget *w : std::as_const(m_all))
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->document()->setModified(false);
    m_typed = false;
    m_started = true;
}

bool HeaderTyping::typed() const {
    if (!m_started)
        return true; // never started: nothing is known to be untouched
    if (m_typed)
        return true;
    // Relies on m_all listing the boxes first, as watch() appends them before the typedOnly ones,
    // so index i of m_opened is box i's opening text.
    for (int i = 0; i < m_boxes.size(); ++i)
        if (textOf(m_boxes[i]) != m_opened.value(i))
            return true;
    return false;
}

bool HeaderTyping::changed(const QWidget *box) const {
    const int i = m_all.indexOf(const_cast<QWidget *>(box));
    if (i < 0 || !m_started)
        return true; // not watched: nothing is known to be untouched
    // Either a user signal since start() or text that differs from what was recorded then counts
    // as changed.
    return m_typedBoxes.contains(box) || textOf(box) != m_opened.value(i);
}

} // namespace mx
