#pragma once
// Helpers of the window tests: answering modal boxes and recording the shell's prompts.
#include "shell/ui/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace mx::test {

// The watches of onModal that have not run yet.
inline QList<QPointer<QTimer>> &modalWatches() {
    static QList<QPointer<QTimer>> watches;
    return watches;
}

// Runs f on the next modal window that is not `skip`, once it shows (gives up after five seconds).
inline void onModal(std::function<void(QWidget *)> f, QWidget *skip = nullptr) {
    auto *t = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(t, &QTimer::timeout, [t, clock, f, skip] {
        QWidget *m = QApplication::activeModalWidget();
        if ((m && m != skip && m->isVisible()) || clock->elapsed() > 5000) {
            t->stop();
            t->deleteLater();
            if (m && m != skip)
                f(m);
        }
    });
    modalWatches().removeAll(nullptr);
    modalWatches() << t;
    t->start(5);
}

// Ends the watches of onModal still waiting: a test that no longer expects a modal window drops
// them, so that none answers a window of the next test.
inline void dropModalWatches() {
    for (const QPointer<QTimer> &t : modalWatches())
        if (t) {
            t->stop();
            t->deleteLater();
        }
    modalWatches().clear();
}

// Records the message boxes and answers every question and OK/Cancel box: the queued `answers`
// first, then `answer`.
struct RecordingPrompts : Prompts {
    QStringList messages;
    QStringList questions;
    QList<bool> answers;
    bool answer = true;
    void message(QWidget *, Kind, const QString &, const QString &text) override { messages << text; }
    bool question(QWidget *, const QString &, const QString &text) override { return next(text); }
    bool confirm(QWidget *, const QString &, const QString &text) override { return next(text); }

private:
    bool next(const QString &text) {
        questions << text;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
};

// Types a password into the masked box; a wrong one also closes the warning and keeps its text.
inline void typePassword(const QString &typed, QString *warning) {
    onModal([typed, warning](QWidget *input) {
        QTest::keyClicks(input->findChild<QLineEdit *>(QStringLiteral("Edit")), typed);
        onModal(
            [warning](QWidget *box) {
                if (auto *mb = qobject_cast<QMessageBox *>(box)) {
                    *warning = mb->text();
                    mb->button(QMessageBox::Ok)->click();
                }
            },
            input);
        input->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
    });
}

} // namespace mx::test
