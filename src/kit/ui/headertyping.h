#pragma once
// Whether the operator put anything into a document's header: a new document nobody typed into
// may go at 退回, one whose header was typed into stays; and which boxes he changed since the
// editor last showed or stored them, the only ones 退回 writes.
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace mx {

class HeaderTyping : public QObject {
public:
    explicit HeaderTyping(QObject *parent) : QObject(parent) {}
    // `boxes`: boxes only the operator changes once the document is open (by typing or through a
    // picker), compared with their text at start(); `typedOnly`: boxes the editor fills too (a
    // lookup's name, contact and currency, a combo box's list), which count only when typed into
    // or chosen from.
    void watch(const QList<QWidget *> &boxes, const QList<QWidget *> &typedOnly);
    // The document's boxes as opened (or as just stored): nothing typed yet.
    void start();
    bool typed() const;
    // Whether the box was typed into or chosen from since start(), or shows another text than it
    // did then (a picker wrote it, or a lookup the operator's own change ran).
    bool changed(const QWidget *box) const;
    // The operator saved something of the document by a command of its own (a page's 确定).
    void markTyped() { m_typed = true; }
    // A box that counts as changed until the next start(): a new document's preset its header
    // does not hold yet.
    void touch(const QWidget *box) { m_typedBoxes.insert(box); }

private:
    static QString textOf(const QWidget *w);
    QList<QWidget *> m_boxes;
    QList<QWidget *> m_all; // m_boxes, then the typedOnly ones
    QStringList m_opened;   // the text of each of m_all at start()
    QSet<const QWidget *> m_typedBoxes;
    bool m_started = false;
    bool m_typed = false;
};

} // namespace mx
