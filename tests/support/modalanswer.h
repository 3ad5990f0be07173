#pragma once
// Answering the modal windows that open while a test drives every control of the program (the
// walk, the attack test): called on a short timer, it finds the modal window in front, lets the
// test walk its own controls first where the test wants that, then answers it (a file dialog is
// cancelled, a message box gets 是/确定 or 否, a password is typed, OK is clicked) and ends a window
// that stays, each step ten ticks after the last. What each test hears and answers are parameters.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace mx::test {

inline void clickLater(QAbstractButton *b) {
    QPointer<QAbstractButton> p(b);
    QTimer::singleShot(0, b, [p] {
        if (p)
            p->click();
    });
}

// The button that answers a box: in a message box the 是/确定 (yes) or 否/取消 (no) button, else
// `fallback` (the only button, or the first); in a dialog its OK button.
enum class Fallback { OnlyButton, FirstButton };
inline QAbstractButton *answerButton(QWidget *dlg, bool yes, Fallback fallback) {
    if (auto *mb = qobject_cast<QMessageBox *>(dlg)) {
        const QList<QMessageBox::ButtonRole> roles = yes ? QList{QMessageBox::YesRole, QMessageBox::AcceptRole}
                                                         : QList{QMessageBox::NoRole, QMessageBox::RejectRole};
        for (auto role : roles)
            for (QAbstractButton *b : mb->buttons())
                if (mb->buttonRole(b) == role)
                    return b;
        if (fallback == Fallback::FirstButton || mb->buttons().size() == 1)
            return mb->buttons().value(0);
        return nullptr;
    }
    for (QDialogButtonBox *box : dlg->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole || box->buttonRole(b) == QDialogButtonBox::YesRole)
                return b;
    for (QPushButton *b : dlg->findChildren<QPushButton *>())
        if (b->isVisible() && b->isEnabled() &&
            (b->isDefault() || b->objectName().contains(QStringLiteral("Ok"), Qt::CaseInsensitive) ||
             b->text().contains(QString::fromUtf8("确定")) || b->text().contains(QString::fromUtf8("是"))))
            return b;
    return nullptr;
}

struct ModalAnswers {
    // walks a modal window's own controls before it is answered, for the windows `walks` names
    std::function<void(QWidget *)> walk;
    std::function<bool(QWidget *)> walks;
    // told once of each modal window but a file dialog, before it is answered
    std::function<void(QWidget *)> look;
    // closes a modal window but a message box its own way first (the walk's Esc); true when it went
    std::function<bool(QWidget *)> close;
    // told of a file dialog, which is cancelled
    std::function<void()> fileDialog;
    // told once of each message box; answered by yes()
    std::function<void(QMessageBox *)> message;
    std::function<bool()> yes = [] { return true; };
    Fallback fallback = Fallback::OnlyButton;
    // typed into masked edits and empty input boxes; told of each
    std::function<QString()> password;
    std::function<void()> typed;
    // a window that keeps refusing to go: also ended without its own say (done, then hidden)
    bool endHard = false;

    // walks the windows `which` names with whatever `walker` holds when one comes up (none while empty)
    void walkWith(const std::function<void(QWidget *)> &walker, bool (*which)(QWidget *)) {
        walks = [&walker, which](QWidget *w) { return walker && which(w); };
        walk = [&walker](QWidget *w) {
            if (walker)
                walker(w);
        };
    }
};

// One tick of the timer.
inline void answerModal(const ModalAnswers &a) {
    QWidget *m = QApplication::activeModalWidget();
    if (!m || !m->isVisible() || qobject_cast<QMenu *>(m) || m->property("answerWalking").toBool())
        return;
    if (a.walk && a.walks && a.walks(m) && !m->property("answerWalked").toBool()) {
        m->setProperty("answerWalked", true);
        m->setProperty("answerWalking", true);
        QPointer<QWidget> p(m);
        const auto walk = a.walk;
        QTimer::singleShot(0, m, [p, walk] {
            walk(p);
            if (p) {
                p->setProperty("answerWalking", false);
                p->setProperty("answerTicks", 0);
            }
        });
        return;
    }
    // the count lives on the box itself: a later box may take a closed one's address
    const int tick = m->property("answerTicks").toInt();
    m->setProperty("answerTicks", tick + 1);
    if (tick % 10 != 0)
        return;
    const int attempt = tick / 10;
    if (auto *fd = qobject_cast<QFileDialog *>(m)) {
        if (a.fileDialog)
            a.fileDialog();
        QTimer::singleShot(0, fd, &QDialog::reject);
        return;
    }
    if (attempt == 0 && a.look)
        a.look(m);
    if (attempt == 0 && a.close && !qobject_cast<QMessageBox *>(m) && a.close(m))
        return;
    if (auto *mb = qobject_cast<QMessageBox *>(m)) {
        if (attempt == 0 && a.message)
            a.message(mb);
        QAbstractButton *b = answerButton(mb, a.yes(), a.fallback);
        if (b && attempt < 2)
            clickLater(b);
        else
            QTimer::singleShot(0, mb, &QWidget::close);
        return;
    }
    if (attempt == 0) {
        const bool input = qobject_cast<QInputDialog *>(m) != nullptr;
        for (QLineEdit *e : m->findChildren<QLineEdit *>())
            if (e->isVisible() && !e->isReadOnly() && (e->echoMode() != QLineEdit::Normal || (input && e->text().isEmpty()))) {
                e->setText(a.password ? a.password() : QString());
                if (a.typed)
                    a.typed();
            }
        if (QAbstractButton *b = answerButton(m, true, a.fallback)) {
            clickLater(b);
            return;
        }
    }
    QPointer<QWidget> p(m);
    auto *d = qobject_cast<QDialog *>(m);
    if (d && attempt <= 1)
        QTimer::singleShot(0, d, &QDialog::reject);
    else if (!a.endHard || attempt <= 2)
        QTimer::singleShot(0, m, &QWidget::close);
    else if (d && attempt <= 3)
        QTimer::singleShot(0, d, [d] { d->done(QDialog::Rejected); });
    else
        QTimer::singleShot(0, m, [p] {
            if (p)
                p->hide();
        });
}

} // namespace mx::test
