#pragma once
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mx {

// The modal date picker ("选择日期"), one for the whole run; it keeps its last date between uses.
class Tfrpickdate : public QDialog {
    Q_OBJECT
public:
    explicit Tfrpickdate(QWidget *parent = nullptr);

    void SetDate(const QDate &d);
    QDate GetDate() const;

    QLabel *TitleLabel;
    QToolButton *PrevMonthBtn; // one year back
    QToolButton *SpeedButton1; // one month back
    QToolButton *SpeedButton2; // one month forward
    QToolButton *NextMonthBtn; // one year forward
    QCalendarWidget *Calendar1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

private:
    void step(int years, int months);
    void showTitle();
};

// The run's picker, created at the first use.
Tfrpickdate *frpickdate();
// Deletes the run's picker (at the end of the run).
void releasePickdate();

// The date fields' protocol: preset the picker with the field's date (today when the field is empty or
// holds only its mask), show it, and on OK write the date back in the short date format. A field holding
// no date throws ConvertError. Returns true when a date was written.
bool pickDateInto(QLineEdit *field);
// Gives a date field that protocol on its double click.
void attachDatePicker(QLineEdit *field);

} // namespace mx
