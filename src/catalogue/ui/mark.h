#pragma once
#include "catalogue/marks.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace mx {

class DatasetModel;
class Tfrdm;

// "唛头设置": the shipping-mark templates. From the main menu it keeps them; opened by an order
// sheet (caller code 11 customer sheet, 12 factory sheet) it is the mark picker, whose double
// click writes the template's name into the sheet's mark box Edit5.
class TFrmark : public QWidget {
    Q_OBJECT
public:
    TFrmark(Tfrdm &dm, QWidget *opener, int callerCode = 0);

    // Dialog hooks (tests replace them).
    struct Hooks {
        // the picture dialog: the chosen file, empty on 取消
        std::function<QString(QWidget *parent)> askPicture;
        // the picture editor on a file, started with the path as its argument
        std::function<void(const QString &path)> startEditor;
    };
    static Hooks &hooks();

    void FormShow();
    void DBGrid1CellClick(int row);
    void DBGrid1DblClick();
    void Button1Click();           // 保存
    void Button2Click();           // 添加
    void Button3Click();           // 删除
    void addPicture(bool front);   // 添加图形
    void editPicture(bool front);  // 编辑图片
    void clearPicture(bool front); // 清除图片

    QString loadedKey() const { return m_key; }
    QString frontPicture() const { return m_front; }
    QString innerPicture() const { return m_inner; }

    QLineEdit *Edit1;
    QTableView *DBGrid1;
    QPlainTextEdit *Memo2, *Memo3, *Memo4;
    QLabel *Image1, *Image2;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9,
        *Button10;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void showTemplate(const MarkTemplate &m, bool hideMissingPictures);
    void showPicture(QLabel *box, const QString &path, bool hideMissing);
    void guarded(const std::function<void()> &f);
    // 保存, 添加 and 删除 write the templates
    bool mayWrite() const;

    Tfrdm &m_dm;
    QPointer<QWidget> m_opener;
    int m_callerCode = 0; // its opener's
    DatasetModel *m_model;
    QString m_key;            // the template shown, which 保存 writes
    bool m_adding = false;    // 添加 pressed: 保存 adds a template rather than changing m_key
    MarkTemplate m_loaded;    // ... as it was read, which 保存 compares
    QString m_front, m_inner; // picture paths shown
    QString m_lastPicture;    // the picture dialog's last choice
    bool m_shown = false;
};

} // namespace mx
