#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QTableView;
class QPushButton;

namespace mx {

class Dataset;
class DatasetModel;

// "选择报表格式": the print layouts of the current document kind. Everyone may preview; adding,
// deleting, designing and restoring a layout is the administrator's.
class TFrreportlst : public QWidget {
    Q_OBJECT
public:
    // The owner is the editor that prints, billType its document kind; the caller has already
    // pointed the report datasets at its document and opened Aqreportlst.
    explicit TFrreportlst(QWidget *owner = nullptr, const QString &billType = QString());
    ~TFrreportlst() override;

    // The caption texts of this window.
    struct Texts {
        static inline const QString Caption = QStringLiteral("选择报表格式");
        static inline const QString Missing = QStringLiteral("报表文件不存在,请先建立报表文件.");
        static inline const QString NoRight = QStringLiteral("该用户无权使用此功能！");
        static inline const QString AskDelete = QStringLiteral("确实要删除记录吗?");
        static inline const QString AskRestore = QStringLiteral("是否恢复默认报表?");
        static inline const QString Restored = QStringLiteral("默认报表恢复完毕！ ");
        static inline const QString NoFactory = QStringLiteral("请检查本系统的默认报表是否存在！ ");
        static inline const QString Prompt = QStringLiteral("提示！");
    };

    // Message boxes go through these, so that tests can answer them.
    std::function<void(QWidget *parent, const QString &text)> inform;
    std::function<bool(QWidget *parent, const QString &question)> confirm;
    // Previews a layout file with the report datasets as the opener set them; by default the
    // report engine's preview. Returns false when the file could not be loaded.
    std::function<bool(QWidget *parent, const QString &path)> preview;
    // Opens the layout designer on a file (modal); by default the report designer.
    std::function<void(QWidget *parent, const QString &path)> design;

    // The button handlers.
    void okClick();      // 确定, and the grid's double click
    void deleteClick();  // 删除
    void addClick();     // 增加
    void designClick();  // 设计
    void restoreClick(); // 恢复

    QTableView *DBGrid1;
    QPushButton *BitBtnOk, *BitBtnDelete, *BitBtnAdd, *BitBtnDesign, *BitBtnRestore, *BitBtnCancel;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool refuseNonAdministrator();
    QString currentReportFile() const;

    Dataset *m_ds;
    DatasetModel *m_model;
    QPointer<QWidget> m_owner;
    QString m_billType;
};

// The print button of the quotation and export document editors: opens Aqreportlst on the rows
// of the editor's document kind, disables the editor and shows the list, owned by the editor from
// its first showing on, without waiting. The editor is enabled again when the list closes.
TFrreportlst *openReportList(QWidget *editor, const QString &billType);

} // namespace mx
