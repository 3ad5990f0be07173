// The period work's questions and notices open above the window the operator left open: a box
// parented to the main window would open behind 数据整理 or 数据备份恢复, which stay on top of
// it, and the program would look frozen.
#include "admin/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace mx;

namespace {

// Records the window each box was asked from; answers 是/确定.
struct WhereAsked : Prompts {
    QList<QPair<QString, QPointer<QWidget>>> boxes; // text, parent
    void message(QWidget *parent, Kind, const QString &, const QString &text) override { boxes.append({text, parent}); }
    bool question(QWidget *parent, const QString &, const QString &text) override {
        boxes.append({text, parent});
        return true;
    }
    bool confirm(QWidget *parent, const QString &, const QString &text) override {
        boxes.append({text, parent});
        return true;
    }
};

} // namespace

class MaintenanceBoxes : public QObject {
    Q_OBJECT
private slots:
    void boxesOpenAboveTheWindowLeftOpen_data();
    void boxesOpenAboveTheWindowLeftOpen();
};

void MaintenanceBoxes::boxesOpenAboveTheWindowLeftOpen_data() {
    QTest::addColumn<QString>("open");    // the maintenance window left open, by its menu key
    QTest::addColumn<QString>("run");     // the period work started from the menu
    QTest::addColumn<QString>("expected"); // a box that must be among those asked
    QTest::newRow("年度数据备份 over 数据整理") << "M81" << "M85" << "年度数据备份以备今后查数,请确认是否备份?";
    QTest::newRow("年度数据备份 over 数据备份恢复") << "M82" << "M85" << "年度数据备份以备今后查数,请确认是否备份?";
    QTest::newRow("月结 over 数据整理") << "M81" << "M83" << "";
    QTest::newRow("年结 over 数据备份恢复") << "M82" << "M84" << "";
    QTest::newRow("更新库存量 over 数据整理") << "M81" << "M74" << "";
    QTest::newRow("系统初始化 over 数据备份恢复") << "M82" << "M13" << "";
}

void MaintenanceBoxes::boxesOpenAboveTheWindowLeftOpen() {
    QFETCH(QString, open);
    QFETCH(QString, run);
    QFETCH(QString, expected);
    test::TestHome home;
    WhereAsked prompts;
    Prompts::install(&prompts);
    session().reset();
    {
        Tfrmain w(home.dm());
        registerAdminCommands();
        w.hooks().terminate = [] {};
        w.hooks().execModal = [](QDialog &d) {
            if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                login->ComboBox1->setEditText(QStringLiteral("473"));
                login->Edit1->setText(QStringLiteral("473"));
                login->BokClick();
                return d.result();
            }
            return int(QDialog::Accepted);
        };
        QVERIFY(w.FormShow());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        w.menuItem(open)->trigger();
        QWidget *left = nullptr;
        QTRY_VERIFY((left = [&]() -> QWidget * {
            for (QWidget *c : QApplication::topLevelWidgets() + w.findChildren<QWidget *>())
                if (c != &w && c->isWindow() && c->isVisible() && c->windowType() != Qt::Popup &&
                    c->windowType() != Qt::ToolTip)
                    return c;
            return nullptr;
        }()));
        QVERIFY(w.isEnabled()); // both windows leave the menu usable

        // the password re-entry is a dialog of its own: typed into where it opened
        QPointer<QWidget> passwordParent;
        bool passwordSeen = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || dlg->objectName() != QLatin1String("InputQueryps"))
                return;
            passwordSeen = true;
            passwordParent = dlg->parentWidget();
            dlg->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("473"));
            dlg->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
        });
        answer.start(20);
        w.menuItem(run)->trigger();
        answer.stop();

        QVERIFY(!prompts.boxes.isEmpty() || passwordSeen);
        if (passwordSeen)
            QVERIFY2(passwordParent == left, "the password box opened under the window left open");
        for (const auto &[text, parent] : prompts.boxes)
            QVERIFY2(parent == left, qPrintable(text + QStringLiteral(": asked from ") +
                                                (parent ? parent->objectName() : QStringLiteral("nothing"))));
        if (!expected.isEmpty()) {
            bool seen = false;
            for (const auto &box : prompts.boxes)
                seen = seen || box.first == expected;
            QVERIFY(seen);
        }
        left->close();
    }
    Prompts::install(nullptr);
}

QTEST_MAIN(MaintenanceBoxes)
#include "test_maintenanceboxes.moc"
