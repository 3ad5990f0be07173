/*
 * Tfrpack is a top-level dialog that stays on top, has no parent and is deleted when closed. It
 * compacts the database each time 压缩整理 is pressed. Before compacting it asks for confirmation if
 * any data window is still open. It then closes ATcompany, runs compactDatabase and reopens
 * ATcompany if the connection survived, and shows the result in Label1. On failure it writes the
 * engine's text to the error log and shows the message through failure. The confirm and failure
 * hooks can be replaced.
 */
#include "pack.h"

#include "admin/backup.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/errorkinds.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mx {

// The owner is not the Qt parent; it is kept only to release the opener on close, and the QPointer
// becomes null if the owner is deleted first.
Tfrpack::Tfrpack(QWidget *owner) : QWidget(nullptr, Qt::Dialog), m_owner(owner) {
    setObjectName(QStringLiteral("frpack"));
    setWindowTitle(Texts::Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // This call replaces the flags passed to the constructor, so the window has only a title bar
    // and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    confirm = [](QWidget *parent, const QString &q) { return Prompts::current().confirm(parent, QStringLiteral("提示?"), q); };
    failure = [](QWidget *parent, const QString &text) {
        // the message breaks its line with a carriage return, which a label does not show as a break
        Prompts::current().message(parent, Prompts::Error, QStringLiteral("提示"),
                                   QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    };

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this, bar](const QString &text, const QString &hint, const char *name) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(false);
        b->setMinimumWidth(72);
        bar->addWidget(b);
        return b;
    };
    ToolButton1 = tool(QStringLiteral("压缩整理"), QStringLiteral("开始整理"), "ToolButton1");
    ToolButton7 = tool(QStringLiteral("退回"), QString(), "ToolButton7");

    Label1 = new QLabel(Texts::Ready, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    Label1->setFrameShape(QFrame::StyledPanel);
    Label1->setFrameShadow(QFrame::Sunken);
    Label1->setMargin(12);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(line);
    layout->addWidget(Label1, 1);
    resize(360, 180);

    // Wraps a member handler so that a std::exception is reported under "Tfrpack"; other exception
    // types are not caught here.
    auto guarded = [this](void (Tfrpack::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                reportError(e, QStringLiteral("Tfrpack"));
            }
        };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guarded(&Tfrpack::ToolButton1Click));
    connect(ToolButton7, &QToolButton::clicked, this, guarded(&Tfrpack::ToolButton7Click));
}

Tfrpack::~Tfrpack() = default;

void Tfrpack::ToolButton1Click() {
    Tfrdm *dm = frdm();
    // a window of customers, manufacturers, the catalogue or documents is still open
    bool othersOpen = false;
    // Once one dataset is found active, the short-circuit skips isActive on the others.
    for (Dataset *d : {dm->Aqcustomer, dm->AQprovider, dm->Aqkcsp, dm->AQoutlist, dm->AQplanlist})
        othersOpen = othersOpen || d->isActive();
    // the catalogue reads rows of its own
    othersOpen = othersOpen || WindowRegistry::instance().isOpen(QStringLiteral("TFrkcsp"));
    // With no confirm hook the compaction runs without asking; Cancel returns before anything
    // changes.
    if (othersOpen && confirm && !confirm(this, Texts::OthersOpen))
        return;
    Label1->setText(Texts::Running);
    // The repaint draws the text at once, because the compaction below runs without returning to
    // the event loop.
    Label1->repaint();
    // ATcompany is closed for the compaction and reopened only if the connection is still open
    // afterwards.
    dm->ATcompany->close();
    const MaintenanceResult r = compactDatabase(dm->ADOCon);
    if (dm->ADOCon.isOpen())
        dm->ATcompany->open();
    if (r.ok) {
        Label1->setText(r.message);
        return;
    }
    // Carriage returns are replaced so that the label breaks the line.
    Label1->setText(QString(r.message).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // the engine's own words go to the error log; the operator reads the cause in his
    if (!r.engine.isEmpty() && dm->ADOCon.isOpen()) {
        // Only Exception is swallowed here; any other exception from the log write reaches the
        // guarded wrapper.
        try {
            appendErrorLog(dm->ADOCon, {QStringLiteral("提示"), windowTitle(), QStringLiteral("Tfrpack"),
                                        QDateTime::currentDateTime(), r.engine});
        } catch (const Exception &) {
            // the log is a courtesy
        }
    }
    // When there is a detail, it is added on a new line after the message.
    if (failure)
        failure(this, r.detail.isEmpty() ? r.message : r.message + QLatin1Char('\n') + r.detail);
}

void Tfrpack::ToolButton7Click() { close(); }

void Tfrpack::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The window is centred on the current screen's available area only on its first show; later
    // shows keep where the user put it.
    if (!m_centred) {
        m_centred = true;
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
}

void Tfrpack::closeEvent(QCloseEvent *e) {
    if (m_owner)
        releaseOpener(m_owner, this);
    e->accept();
}

} // namespace mx
