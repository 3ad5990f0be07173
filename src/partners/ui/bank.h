#pragma once
#include "kit/ui/masterlist.h"

#include <QDate>
#include <functional>

namespace mx {

namespace report {
class Report;
}

// "现金银行帐": the company's cash and bank accounts, their month and year statements, and the
// account picker of the domestic and money documents and summaries.
class TFrbank : public MasterListWindow {
    Q_OBJECT
public:
    TFrbank(Tfrdm &dm, QWidget *owner);
    // A picker on rows of its own (made by ownRows), which it takes over.
    TFrbank(Tfrdm &dm, QWidget *owner, Dataset *rows, int callerCode = 0);

    void monthClick(); // ToolButton4 月报表
    void yearClick();  // ToolButton5 年报表
    QAction *ToolButton4, *ToolButton5;
    // Shows the prepared statement (tests replace the modal preview), and the day the title names.
    std::function<void(report::Report &r, QWidget *parent)> preview;
    std::function<QDate()> today = [] { return QDate::currentDate(); };

protected:
    MasterEditDialog *createEditor() override;
    PickTarget pickTarget(int callerCode) const override { return bankPick(callerCode); }
    void pickIntoLine() override;
    QStringList fallbackColumns() const override;
    void showEvent(QShowEvent *e) override;

private:
    void applyRights();
    void showStatement(bool month);
};

// "现金银行资料录入修改": every field but the balance always editable.
class Tfrbankedit : public MasterEditDialog {
    Q_OBJECT
public:
    explicit Tfrbankedit(MasterListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QComboBox *ComboBox1;

protected:
    void prepare() override;
    void setDefaults() override;
    void loadShown() override;
};

} // namespace mx
