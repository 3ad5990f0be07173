#pragma once
// The list windows of the three export documents: one design over the kind's header dataset. The
// order list is also the reminder list, and puts orders on it or takes them off.
#include "export/exportdocs.h"
#include "shell/protocols.h"

#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class DatasetModel;
class Tfrdm;

class ExportListWindow : public QWidget {
    Q_OBJECT
public:
    ExportListWindow(Tfrdm &dm, ExportKind kind, QWidget *owner);
    ~ExportListWindow() override;

    ExportKind kind() const { return m_kind; }
    Dataset *dataset() const { return m_ds; }
    DatasetModel *model() const { return m_model; }

    void FormShow();
    void findbillClick();
    void ComboBox1Select();
    void Edit12DblClick();
    void detailClick();
    void ToolButton5Click();
    void quit1Click();
    void N1Click(); // 加入提醒订货单
    void N2Click(); // 取消提醒订货单
    // The reminder list: its own caption, no 新开单.
    void setReminderMode();
    QMenu *makePopup();

    QString selectStatement() const;

    // The input box of 加入提醒订货单 (caption, prompt): the typed text, "" for Cancel.
    std::function<QString(const QString &, const QString &)> inputBox;

    QToolBar *ToolBar1;
    QComboBox *ComboBox1;
    QLineEdit *Edit12;
    QAction *findbill, *ToolButton5, *detail, *quit;
    QTableView *DBGrid1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void guarded(const std::function<void()> &f);
    void openEditor(const OpenRequest &request);
    bool isDateCriterion(const QString &c) const;

    Tfrdm &m_dm;
    ExportKind m_kind;
    Dataset *m_ds;
    DatasetModel *m_model;
    QWidget *m_owner;
    bool m_closing = false;
    bool m_searching = false;
    // the list rights, tested by the handlers whatever started them (button, double click)
    bool m_mayOpen = true; // r
    bool m_mayAdd = true;  // a and w
};

// Text right-aligned in ten zeros (a longer text keeps its last ten characters).
QString padExportNumber(const QString &trimmed);

// The list window of a kind, owned by the main window.
ExportListWindow *createExportList(Tfrdm &dm, ExportKind kind, QWidget *owner);

} // namespace mx
