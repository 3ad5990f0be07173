// The last question before 系统初始化 and 年终处理 clear every document starts on 取消: an operator
// pressing Enter through the notices after the password stops there, and nothing is cleared.
#include "admin/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace mx;

class DestructiveQuestions : public QObject {
    Q_OBJECT
private slots:
    void enterStopsAtTheLastQuestion_data();
    void enterStopsAtTheLastQuestion();
};

void DestructiveQuestions::enterStopsAtTheLastQuestion_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("question");
    // run is the menu key that gets triggered; question is the exact text of the box whose default
    // button is checked.
    QTest::newRow("系统初始化") << "M13" << "初始化将清除所有试用单据,保留所有基本资料,请再次确认是否初始化?";
    QTest::newRow("年终处理") << "M84" << "年终处理将清除所有单据,请再次确认是否年终处理?";
}

void DestructiveQuestions::enterStopsAtTheLastQuestion() {
    QFETCH(QString, run);
    QFETCH(QString, question);
    test::TestHome home;
    session().reset();
    Tfrdm &dm = home.dm();
    // One export-order row to clear: a count still at 1 at the end shows nothing was cleared.
    dm.ADOCon.exec(QStringLiteral("insert into bjlist (intno) values ('0000000001')"));
    Tfrmain w(dm);
    registerAdminCommands();
    w.hooks().terminate = [] {};
    // Takes the place of modal exec: the login dialog gets operator and password 473 and reports
    // its own result, and every other dialog counts as accepted.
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

    // the password typed, then Enter on every box that comes, as a hurried operator does
    QStringList seen;
    QString defaultAtQuestion;
    QTimer answer;
    // Polls while trigger() below runs the command; the boxes' own event loops let the timer fire
    // in the meantime.
    connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The password re-entry dialog is answered with the same password, not with Enter.
        if (modal->objectName() == QLatin1String("InputQueryps")) {
            modal->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("473"));
            modal->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!box->isVisible())
                return; // Enter reaches a box once it shows
            // The timer visits the same box many times; the property makes each box be recorded
            // only once.
            if (!box->property("seen").toBool()) {
                box->setProperty("seen", true);
                seen << box->text();
            }
            if (box->text() == question) {
                // Reads the default button, which is what the Enter on the line below presses.
                defaultAtQuestion = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty() && seen.count(question) == 1)
                    box->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/question_") + run + QStringLiteral(".png"));
            }
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(20);
    w.menuItem(run)->trigger();
    answer.stop();

    QVERIFY2(seen.contains(question), qPrintable(seen.join(QLatin1Char('|'))));
    QCOMPARE(defaultAtQuestion, QStringLiteral("取消"));
    // Still the one row inserted above, because Enter at the question cancelled.
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from bjlist")).toInt(), 1);
}

QTEST_MAIN(DestructiveQuestions)
#include "test_destructivequestions.moc"
