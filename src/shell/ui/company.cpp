/*
 * Shows the text of the company dataset's "doc" field in a read-only, styled memo, inside a
 * top-level window that stays on top. The window reads the field on each show, opening the dataset
 * if needed and putting the row into edit. On close it releases the opener and posts a row still
 * in Edit or Insert. It deletes itself when closed.
 */
#include "company.h"

#include "data/dm.h"
#include "data/errors.h"
#include "windowkit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace mx {

// The custom hint with title and close-button hints leaves the window with a title bar and a close
// box only.
TFrcompany::TFrcompany(Tfrdm &dm, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_dm(dm), m_owner(owner) {
    setObjectName(QStringLiteral("Frcompany"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Marvix软件产品"));
    resize(791, 570);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: yellow; background: teal; }"));
    QFont f = Memo1->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    Memo1->setFont(f);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Memo1);

    // Centres on the screen's free area. If the available centre is (959,519) and this 791×570
    // rect's centre is (395,284), the window moves to (564,235).
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TFrcompany::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    Dataset *c = m_dm.ATcompany;
    if (!c->isActive())
        c->open();
    // An empty dataset leaves the memo unchanged and puts nothing into edit.
    if (!c->isEmpty()) {
        Memo1->setPlainText(c->value(QStringLiteral("doc")).toString());
        c->edit();
    }
}

void TFrcompany::closeEvent(QCloseEvent *e) {
    // The QPointer is null once the owner is deleted, so releaseOpener only gets a live owner.
    if (m_owner)
        releaseOpener(m_owner, this);
    // the row goes back as it was read: the memo is not editable here
    Dataset *c = m_dm.ATcompany;
    // A failed post is reported rather than thrown, and the close still goes ahead.
    try {
        if (c->state() == Dataset::Edit || c->state() == Dataset::Insert)
            c->post();
    } catch (const std::exception &ex) {
        reportError(ex, QStringLiteral("TFrcompany"));
    }
    e->accept();
}

} // namespace mx
