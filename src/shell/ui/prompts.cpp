#include "prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace mx {

namespace {
Prompts g_boxes;
Prompts *g_current = nullptr;
} // namespace

void Prompts::message(QWidget *parent, Kind kind, const QString &title, const QString &text) {
    switch (kind) {
    case Information:
        QMessageBox::information(parent, title, text);
        break;
    case Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case Error:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

bool Prompts::question(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QAbstractButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(yes));
    box.exec();
    return box.clickedButton() == yes;
}

bool Prompts::confirm(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QAbstractButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QAbstractButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(ok));
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok;
}

Prompts &Prompts::current() {
    return g_current ? *g_current : g_boxes;
}

void Prompts::install(Prompts *p) {
    g_current = p;
}

void inform(QWidget *parent, const QString &text) {
    Prompts::current().message(parent, Prompts::Information, QApplication::applicationName(), text);
}

void warn(QWidget *parent, const QString &text) {
    Prompts::current().message(parent, Prompts::Warning, QApplication::applicationName(), text);
}

} // namespace mx
