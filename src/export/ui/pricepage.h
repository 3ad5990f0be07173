#pragma once
// The quotation's page 见客报价: the price for a visiting customer worked out from the current line's
// factory price, packing and carton volume; 选取报价 writes it into the line.
#include "quotepricing.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mx {

class ExportEditor;

class QuotePricePage : public QWidget {
    Q_OBJECT
public:
    explicit QuotePricePage(ExportEditor *editor);

    void showPage();       // takes the quotation's currency and rate and the current line
    void calculateClick(); // 计算报价
    void pickClick();      // 选取报价
    void currencyChanged();
    // The typed currency name, when the box is left or Enter pressed: in other letter case it is the
    // list's name; looked up once.
    void currencyTyped();
    void containerChanged();
    QuotePricingInput input() const;

    QComboBox *cbhbzl, *Cbhjtype, *cbsprate, *cbyjl;
    QLineEdit *ehbhl, *etjunit, *epctj, *epcyh, *epcbgh, *epcbsh, *epcqth, *epchyhj;
    QLineEdit *edj_j, *esl_s, *esptj;
    QLineEdit *Esphyr, *esphyw, *espcbjr, *espcbjw, *espdjr, *espdjw, *epcscbjr, *epcscbjw, *epccbjr,
        *epccbjw, *epcdjr, *epcdjw, *epcss;
    QLineEdit *Edit18, *Edit19, *Edit20, *Edit21, *Edit22, *Edit23, *Edit24, *Edit25, *Edit26;
    QPushButton *calcButton, *pickButton;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool posted() const;
    QList<QLineEdit *> resultBoxes() const;
    ExportEditor *m_editor;
    bool m_filling = false;
    QString m_currencyLookedUp; // the name last looked up or taken from the quotation
};

} // namespace mx
