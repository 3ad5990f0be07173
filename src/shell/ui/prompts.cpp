/*
 * Shows the shell's notices and questions as modal QMessageBoxes, each widened by fitBoxToTitle
 * before it runs. Every caller that goes through Prompts::current reaches either an installed
 * Prompts subclass or the file's default instance, so one install call swaps all boxes at once.
 * install takes no ownership: the installed object must outlive its use, or be uninstalled with
 * nullptr.
 */
#include "prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace mx {

namespace {
// The default instance that current falls back to; it uses the base-class boxes.
Prompts g_boxes;
// Set only by install and not owned; nullptr means the default instance is used.
Prompts *g_current = nullptr;
} // namespace

void fitBoxToTitle(QMessageBox &box) {
    // a short text makes a box narrower than its caption, which the title bar then cuts off
    QFont f = box.font();
    f.setBold(true);
    // The width is the title measured in the box's font made bold, plus the kTitleBarButtons
    // allowance.
    const int wanted = QFontMetrics(f).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // The spacer takes a new row that spans every column, and its Minimum policy keeps the grid
    // from shrinking below that width. A box whose layout is not a grid is left unchanged.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

void Prompts::message(QWidget *parent, Kind kind, const QString &title, const QString &text) {
    // Error, and any other Kind, maps to the Critical icon.
    const QMessageBox::Icon icon = kind == Information ? QMessageBox::Information
                                   : kind == Warning   ? QMessageBox::Warning
                                                       : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    fitBoxToTitle(box);
    box.exec();
}

bool Prompts::question(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QAbstractButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(yes));
    fitBoxToTitle(box);
    box.exec();
    // True only when 是 was clicked; 否 or any other way out of the box returns false.
    return box.clickedButton() == yes;
}

bool Prompts::confirm(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QAbstractButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QAbstractButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // a destructive action starts on 取消: Enter pressed on through the boxes before it does nothing
    box.setDefaultButton(qobject_cast<QPushButton *>(cancel));
    // Escape and the window's close button also count as 取消, so they return false.
    box.setEscapeButton(cancel);
    fitBoxToTitle(box);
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
