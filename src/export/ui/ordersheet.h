#pragma once
// The customer order sheet 客户订货单 (TFrplandetail2) and the factory order sheet 厂家定货单
// (TFrplandetail3) of an export order: one line's sample, its party, the shipping marks and
// pictures, the note and the delivery date, and the print through "plandetail2.rmf" /
// "plandetail3.rmf". The factory sheet prints one manufacturer's lines at factory prices; the
// stored order keeps its own figures.
#include "export/exportprint.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mx {

class Dataset;
class ExportEditor;

class OrderSheet : public QDialog {
    Q_OBJECT
public:
    OrderSheet(ExportEditor *editor, bool factory, const QString &pvid);
    ~OrderSheet() override;

    bool isFactory() const { return m_factory; }
    QString lineKey() const { return m_data.lastLine; }
    QString frontPicture() const { return m_rpic; }
    QString innerPicture() const { return m_npic; }

    // Dialogs and programs, replaceable by tests.
    static inline std::function<QString(QWidget *parent)> askPicture;    // 添加图形; empty for Cancel
    static inline std::function<QString(QWidget *parent)> askMark;       // the mark picker; empty for Cancel
    static inline std::function<bool(const QString &program, const QStringList &args)> startProgram;

    void FormShow();
    void Edit5DblClick();             // the mark picker
    void Edit5Exit();                 // takes the template's marks
    void Edit4DblClick();             // 交货日期
    void addPicture(bool front);      // 添加图形
    void clearPicture(bool front);    // 清除图片
    void editPicture(bool front);     // 编辑图片
    void printClick();                // 打印订单 / 打印定单
    void returnClick();               // 返回

    QLineEdit *Edit18, *Edit1, *Edit2, *Edpvtel, *Edpvfax, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9,
        *Edit10, *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit16, *Edit17;
    QPlainTextEdit *Memo1, *Memo2, *Memo3, *Memo4;
    QLabel *Image1, *Image2;
    QPushButton *PrintButton, *Button3;

    // A handler's error goes to the error window, as the buttons' do.
    void guarded(const std::function<void()> &f);

private:
    SheetStore collect(bool toOptions) const;
    // Stores what the sheet changed since it showed it; another PC's store since is said and the
    // sheet closes, nothing written. Whether it was stored.
    bool storeChanged(SheetStore s);
    void showPicture(QLabel *box, const QString &path);
    bool mayStore() const;
    void storeLineMarks();

    QPointer<ExportEditor> m_editor;
    bool m_factory;
    QString m_pvid;
    OrderSheetData m_data;
    QString m_rpic, m_npic;
    QObject *m_markFilter = nullptr;
    SheetStore m_shown; // the marks, note and delivery date as shown or last stored
    Dataset *m_party = nullptr; // the customer or manufacturer printed with the sheet
};

class TFrplandetail2 : public OrderSheet {
    Q_OBJECT
public:
    explicit TFrplandetail2(ExportEditor *editor) : OrderSheet(editor, false, {}) {}
};

class TFrplandetail3 : public OrderSheet {
    Q_OBJECT
public:
    TFrplandetail3(ExportEditor *editor, const QString &pvid) : OrderSheet(editor, true, pvid) {}
};

// 客户订单 / 厂家定单 of the order editor: checks the current line, recalculates, shows the sheet
// modally (returns the sheet's result; tests may set onOpen to act on the sheet before it shows).
int openOrderSheet(ExportEditor *editor, bool factory);
inline std::function<void(OrderSheet *)> onOrderSheetOpen;

} // namespace mx
