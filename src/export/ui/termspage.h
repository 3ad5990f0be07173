#pragma once
// The shipping document's page 出口单证条款: the trade, freight and payment terms of the header;
// 确定 saves them, 取消 goes back to the lines.
#include <QHash>
#include <QSet>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mx {

class ExportEditor;
struct ShippingTermsValues;

class ShippingTermsPage : public QWidget {
    Q_OBJECT
public:
    explicit ShippingTermsPage(ExportEditor *editor);

    void TabSheet2Show(); // the header's terms into the boxes
    void Button1Click();  // 确定
    void Button2Click();  // 取消
    void CbhbzlChange();
    ShippingTermsValues values() const;
    // The date picker into a date box (its double click and its "…" button).
    void pickDate(QLineEdit *box);
    // Read-only: the terms shown, no box, list or date picker changes them, 确定 hidden.
    void setReadOnlyPage(bool readOnly);
    bool readOnlyPage() const { return m_readOnly; }

    // the boxes by name (Eintno ... Eemployee, Cbtrademeans, Cbpaymeans, Cbhjtype, Cbhbzl)
    QLineEdit *box(const QString &name) const { return m_boxes.value(name); }
    QComboBox *Cbtrademeans, *Cbpaymeans, *Cbhjtype, *Cbhbzl;
    QPushButton *Button1, *Button2;
    // the number of boxes on the page
    int boxCount() const { return m_order.size(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    ExportEditor *m_editor;
    QHash<QString, QLineEdit *> m_boxes;
    QList<QWidget *> m_order;
    QList<QLineEdit *> m_typed; // the boxes typed into
    QList<QToolButton *> m_dateButtons; // SpeedButton4/5/6
    bool m_filling = false;
    // the boxes typed into (or chosen from) since the page was last filled, saved or cancelled:
    // shown again, the page keeps them
    QSet<const QWidget *> m_pageTyped;
    // the currency whose rate the page shows: a name left or chosen is looked up when it differs
    QString m_currencyShown;
    bool m_readOnly = false;
};

} // namespace mx
