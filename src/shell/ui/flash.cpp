/*
 * Shows a frameless, fixed-size splash dialog: an SVG picture rendered onto a white pixmap, with a
 * shadowed caption on top. Both children let mouse events through, so a left click anywhere
 * reaches the dialog. Each show centres the dialog on a visible parent and starts a single
 * 3-second timer that accepts the dialog. A click asks a question; a "no" answer writes false to
 * flashbj. m_asking and m_timeUp make sure the dialog does not close while the question is open,
 * but closes as soon as it is answered if time ran out meanwhile.
 */
#include "flash.h"

#include "prompts.h"

#include "shell/startup.h"

#include <QFont>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QScreen>
#include <QTimer>

namespace mx {

TFrflash::TFrflash(Tfrdm &dm, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(dm) {
    setObjectName(QStringLiteral("Frflash"));
    setFixedSize(330, 252);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    {
        // The pixmap matches the dialog's size. The white fill shows wherever the SVG leaves a
        // part transparent.
        QPixmap pm(330, 252);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(QStringLiteral(":/mainwin/pictures/splash.svg")).render(&p, QRectF(0, 0, 330, 252));
        p.end();
        Image1->setPixmap(pm);
    }
    // Without this flag the picture, which covers the whole dialog, would take the clicks before
    // mouseReleaseEvent could see them.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label1 = new QLabel(QStringLiteral("欢迎使用"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setPointSize(34);
    f.setBold(true);
    f.setItalic(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: #ffe082; background: transparent;"));
    Label1->setAlignment(Qt::AlignCenter);
    // The caption fills a full-width band from y 48 to y 128.
    Label1->setGeometry(0, 48, 330, 80);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *shadow = new QGraphicsDropShadowEffect(Label1);
    shadow->setBlurRadius(8);
    shadow->setOffset(2, 2);
    shadow->setColor(QColor(0, 0, 0, 180));
    Label1->setGraphicsEffect(shadow);

    Timer1 = new QTimer(this);
    Timer1->setInterval(3000);
    // The timer is single-shot, so it fires once per start, and showEvent starts it again on each
    // show.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFrflash::Timer1Timer);
}

void TFrflash::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // centred on the main window
    if (QWidget *w = parentWidget(); w && w->isVisible())
        move(w->frameGeometry().center() - rect().center());
    Timer1->start();
}

void TFrflash::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        Image1Click();
}

void TFrflash::Image1Click() {
    // the click only asks; the timer still closes the window, once the question is answered
    m_asking = true;
    // If the timer fires before the question returns, Timer1Timer only records m_timeUp.
    const bool again = Prompts::current().question(this, QStringLiteral("提示"), askText());
    m_asking = false;
    // Only a "no" answer writes anything; a "yes" leaves the config untouched.
    if (!again)
        writeConfig(m_dm, QStringLiteral("flashbj"), false);
    // The time ran out while asking, so the dialog closes now. Otherwise the pending timer closes
    // it later.
    if (m_timeUp)
        accept();
}

void TFrflash::Timer1Timer() {
    // m_timeUp is set before the check, so a question that ends afterwards sees it and closes the
    // dialog.
    m_timeUp = true;
    if (!m_asking)
        accept();
}

} // namespace mx
