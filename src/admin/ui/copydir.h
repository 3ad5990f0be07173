#pragma once
#include "admin/backup.h"
#include "admin/period.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QFileSystemModel;

namespace mx {

// "数据备份恢复-请慎重选择!": backup of the database to a chosen folder and restore from it.
class Tfrcopydir : public QWidget {
    Q_OBJECT
public:
    explicit Tfrcopydir(QWidget *owner = nullptr);
    ~Tfrcopydir() override;

    struct Texts {
        static inline const QString Caption = QStringLiteral("数据备份恢复-请慎重选择!");
        static inline const QString Chosen = QStringLiteral("你选择的数据备份位置是:");
        static inline const QString AskBackup = QStringLiteral("是否进行备份数据?");
        static inline const QString AskRestore = QStringLiteral("是否进行数据恢复?");
        static inline const QString Status = QStringLiteral("将数据复制到备份位置或从备份位置复制到工作位置。");
        static inline const QString Restoring = QStringLiteral("正在恢复数据,请稍候……");
        static inline const QString BackingUp = QStringLiteral("正在备份数据,请稍候……");
        // the restored data is in place but its options could not be read to apply them
        static inline const QString RestartForOptions =
            QStringLiteral("恢复的数据中的系统选项(日期格式、数字格式、条码等)没有生效,请重新启动本系统。");
        // a restore on the server replaces what every PC works on
        // and the other PCs' open windows would go on showing and saving the old data
        static inline const QString AskServerRestore =
            QStringLiteral("恢复将替换数据库服务器上的全部数据,所有电脑看到的都将是所选备份中的数据。\n"
                           "请先关闭其他所有电脑上的本系统,它们打开的窗口仍是原来的数据。\n"
                           "其他电脑都已关闭,是否进行数据恢复?");
    };

    // Message boxes go through these, so that tests can answer them.
    OperatorPrompts prompts;

    // The chosen folder (the folder list's current folder).
    QString folder() const;
    void setFolder(const QString &folder);

    void FormShow();      // the folder list at the program folder's backup folder
    void Button1Click();  // 开始备份
    void Button2Click();  // 开始恢复
    void Button4Click();  // 取消

    QComboBox *DriveComboBox1;
    QTreeView *DirectoryListBox1;
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2, *Button4;
    QLabel *StatusBar1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void DirectoryListBox1Change();
    void revealFolder();
    void showResult(const QString &message, const QString &detail, const QString &engine);
    void showOutcome(const MaintenanceResult &r);
    // Opens ATcompany again after a backup or restore: "" or why it could not (the server gone).
    QString reopenCompany();
    // The file a restore from the chosen folder reads: on the server the folder's dump, else an
    // office's SQLite file carried over.
    QString restoreSource() const;
    void followFolder();

    QFileSystemModel *m_dirs;
    QString m_folder;
    QPointer<QWidget> m_owner;
    bool m_shown = false;
    bool m_followed = false; // the operator chose a folder himself: the list no longer follows m_folder
};

} // namespace mx
