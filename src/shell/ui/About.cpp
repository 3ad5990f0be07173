/*
 * Builds the about dialog: the program icon on the left, and on the right a column with a bold,
 * enlarged product line, two notice lines and two link lines, with one OK button centred below.
 * Each link is a local LinkLabel whose click calls mailClick() or homePageClick(). Those build a
 * URL from the label's own text, pass it to openUrl and then close the dialog with accept().
 * openUrl defaults to QDesktopServices::openUrl, and it can be replaced after construction.
 */
#include "About.h"

#include "mainwidgets.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace mx {

namespace {
// A link line: underlined, blue, the hand cursor; a click runs the action.
class LinkLabel : public QLabel {
public:
    // The action is moved in and held for the label's lifetime, and the style sheet gives the
    // label its link look.
    LinkLabel(const QString &text, std::function<void()> action, QWidget *parent)
        : QLabel(text, parent), m_action(std::move(action)) {
        setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The action runs on release, not on press, and only for the left button. It also runs only if
    // the release point is still inside the label, so pressing and dragging off the label cancels
    // the click.
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_action();
    }

private:
    std::function<void()> m_action;
};
} // namespace

TAboutBox::TAboutBox(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("版权声明"));
    // The default opener's bool result is ignored by both click handlers.
    openUrl = [](const QUrl &u) { return QDesktopServices::openUrl(u); };

    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(mainPicture(QStringLiteral("app"), 64));
    ProgramIcon->setAlignment(Qt::AlignTop);
    ProductName = new QLabel(QStringLiteral("Marvix样品贸易管理(V2009)"), this);
    QFont f = ProductName->font();
    f.setBold(true);
    // The font is scaled from the inherited size, so a 9 pt default becomes 11.7 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    ProductName->setFont(f);
    Copyright = new QLabel(QStringLiteral("版权所有 (C) Marvix软件，保留一切权利。"), this);
    Comments = new QLabel(QStringLiteral("设计：Marvix软件工作室"), this);
    // The lambda captures this. The label is a child of the dialog, so it and its callback go away
    // with the dialog.
    MailLink = new LinkLabel(QStringLiteral("marvix@example.com"), [this] { mailClick(); }, this);
    MailLink->setObjectName(QStringLiteral("MailLink"));
    HomeLink = new LinkLabel(QStringLiteral("http://www.example.com/marvix"), [this] { homePageClick(); }, this);
    HomeLink->setObjectName(QStringLiteral("HomeLink"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(8);
    for (QLabel *l : {ProductName, Copyright, Comments})
        lines->addWidget(l);
    auto *mail = new QHBoxLayout;
    mail->addWidget(new QLabel(QStringLiteral("电子邮件："), this));
    mail->addWidget(MailLink);
    // The stretch takes the spare width, so the link label stays near its text's width and clicks
    // far to its right miss it.
    mail->addStretch(1);
    auto *home = new QHBoxLayout;
    home->addWidget(new QLabel(QStringLiteral("主页："), this));
    home->addWidget(HomeLink);
    home->addStretch(1);
    lines->addLayout(mail);
    lines->addLayout(home);

    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon);
    top->addSpacing(14);
    // A stretch factor of 1 gives the text column all of the extra width, while the icon keeps its
    // pixmap's size.
    top->addLayout(lines, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 14);
    v->addLayout(top);
    v->addSpacing(10);
    v->addLayout(buttons);
}

void TAboutBox::mailClick() {
    // The target is read from the shown text, so changing the label's text changes where the mail
    // goes.
    openUrl(QUrl(QStringLiteral("mailto:") + MailLink->text()));
    // The dialog closes whether or not openUrl succeeded.
    accept();
}

void TAboutBox::homePageClick() {
    // The label's text is used unchanged as the URL.
    openUrl(QUrl(HomeLink->text()));
    accept();
}

} // namespace mx
