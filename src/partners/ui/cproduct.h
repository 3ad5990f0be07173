#pragma once
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace mx {

class Dataset;
class Tfrdm;

// "客户历史报价": the customers the operator may see and the samples kept for each; from the menu
// it keeps them (delete one, delete all of a customer), opened by the quotation editor (caller
// code 18) a double click writes the chosen sample into the quotation's current line.
class TFrcproduct : public QWidget {
    Q_OBJECT
public:
    // The opener hands over its caller code and has disabled itself (the main window in menu mode).
    TFrcproduct(Tfrdm &dm, QWidget *opener, int callerCode = 0);

    void DBGrid1CellClick(); // the clicked customer's samples
    void Button7Click();     // customer find
    void Button6Click();     // sample find
    void Button3Click();     // 删除
    void N1Click();          // 删除该客户的全部商品表
    void DBGrid2DblClick();  // the pick
    Dataset *customers() const;
    Dataset *samples() const;

    QTableView *DBGrid1, *DBGrid2;
    QComboBox *ComboBox2, *ComboBox1;
    QLineEdit *Edit2, *Edit1;
    QRadioButton *RadioButton1, *RadioButton2; // 快速 模糊
    QPushButton *Button7, *Button6, *Button3, *Button1;
    QMenu *PopupMenu1;
    QAction *N1;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void guarded(const std::function<void()> &f);
    bool mayDelete() const;
    bool refuseDelete(); // says so when the operator may not delete
    void openCustomers();
    Tfrdm &m_dm;
    QPointer<QWidget> m_opener;
    int m_callerCode = 0;
    // the samples its opener shows (an editor's history page), else the data module's list
    Dataset *m_samples;
};

} // namespace mx
