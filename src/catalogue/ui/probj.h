#pragma once
#include <QDialog>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace mx {

class Tfrdm;

// "报价计算": the FOB selling price of the sample being edited, from its factory price, carton and
// the cost of a container. 确定 writes the result into the editor's selling price.
class TFrprobj : public QDialog {
    Q_OBJECT
public:
    // editor: the sample editor whose 出厂价, 外箱装量, 体积 and 销售价 (Edit17, Edit13, Esptj,
    // Edit18) it reads, and whose 销售价 it writes.
    TFrprobj(Tfrdm &dm, QWidget *editor);

    void FormShow();
    void Button2Click();   // 计算报价
    void Button1Click();   // 确定
    void cbhbzlChange();   // the currency chosen or typed
    void CbhjtypeChange(); // the container type

    QLineEdit *edj_j, *esl_s, *Esptj, *epctj, *epchy, *ehbhl, *espdjw;
    QComboBox *Cbhjtype, *cbsprate, *cbhbzl, *cbloadport;
    QPushButton *Button1, *Button2;

private:
    QLineEdit *editorField(const char *name) const;
    Tfrdm &m_dm;
    QWidget *m_editor;
    QFormLayout *m_form = nullptr;
    bool m_writeBack = true; // 确定 writes the editor's 销售价
};

} // namespace mx
