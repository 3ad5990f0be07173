#pragma once
// Whether the operator put anything into a new document's header: a new document nobody typed
// into may go at 退回, one whose header was typed into stays.
#include <QList>
#include <QObject>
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
    // The document's boxes as opened: nothing typed yet.
    void start();
    bool typed() const;
    // The operator saved something of the document by a command of its own (a page's 确定).
    void markTyped() { m_typed = true; }

private:
    static QString textOf(const QWidget *w);
    QList<QWidget *> m_boxes;
    QStringList m_opened;
    bool m_started = false;
    bool m_typed = false;
};

} // namespace mx
