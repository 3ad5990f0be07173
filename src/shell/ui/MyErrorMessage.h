#pragma once
#include "shell/errorkinds.h"

#include <QDialog>
#include <exception>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace mx {

class Dataset;
class DatasetModel;

// The run's error window ("异常信息"): names the kind of an exception that reached the event loop, appends
// it to apperror and shows the log modally. The log lives in the program database; when writing it fails
// the window still shows the entry.
class TFrm_ErrorMessage : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_ErrorMessage(QWidget *parent = nullptr);
    ~TFrm_ErrorMessage() override;

    // The handler: name the kind, log the row, show the window (modally, unless it is already showing).
    void MyErrorMessage(const QString &senderClass, const std::exception &e);

    // Whether the last entry reached apperror.
    bool lastEntryLogged() const { return m_logged; }
    // 关闭系统 ends the run through this (replaceable so that it can be watched).
    std::function<void()> terminateApplication;

    QLabel *Label1;
    QLineEdit *Titl, *Name, *Rq, *Mess;
    // The whole message of the current row, line by line and wrapped: the edit above shows one
    // line of it, which cuts a long one.
    QPlainTextEdit *MessText;
    QTableView *DBGrid1;
    QPushButton *Button1, *Button2, *Button3;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    Dataset *log() const;
    void showRow();
    void showEntry(const ErrorLogEntry &entry);
    void closeLog();

    DatasetModel *m_model = nullptr;
    bool m_logged = false;
};

// The error window of the run (null before installErrorWindow()).
TFrm_ErrorMessage *errorWindow();

} // namespace mx
