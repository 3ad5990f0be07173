/*
 * Implements the run's single date picker and the double-click protocol for date fields.
 * Tfrpickdate hides the calendar's own navigation bar and steps the selected date by years or
 * months through its four buttons, keeping the title label in step with the selection. frpickdate
 * creates one parentless picker on first use and reuses it; releasePickdate deletes it.
 * pickDateInto presets the picker from a field's text, runs it modally and writes the chosen date
 * back. attachDatePicker installs a filter that turns a double click on an editable, enabled field
 * into that call.
 */
#include "pickdate.h"

#include "shell/dateformat.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mx {

Tfrpickdate::Tfrpickdate(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frpickdate"));
    setWindowTitle(QStringLiteral("选择日期"));
    setModal(true);

    auto makeStep = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    PrevMonthBtn = makeStep("PrevMonthBtn", QStringLiteral("<<"), QStringLiteral("上一年"));
    SpeedButton1 = makeStep("SpeedButton1", QStringLiteral("<"), QStringLiteral("上一月"));
    SpeedButton2 = makeStep("SpeedButton2", QStringLiteral(">"), QStringLiteral("下一月"));
    NextMonthBtn = makeStep("NextMonthBtn", QStringLiteral(">>"), QStringLiteral("下一年"));
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setAlignment(Qt::AlignCenter);

    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    // A Chinese locale makes the day and month names follow it, and weeks start on Sunday.
    Calendar1->setLocale(QLocale(QLocale::Chinese, QLocale::China)); // day names as the operators read them
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setNavigationBarVisible(false); // the buttons above step the date
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    OkBtn = new QPushButton(QStringLiteral("确定&O"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消&C"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *top = new QHBoxLayout;
    top->addWidget(PrevMonthBtn);
    top->addWidget(SpeedButton1);
    top->addWidget(TitleLabel, 1);
    top->addWidget(SpeedButton2);
    top->addWidget(NextMonthBtn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Calendar1);
    lay->addLayout(buttons);

    connect(PrevMonthBtn, &QToolButton::clicked, this, [this] { step(-1, 0); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { step(0, -1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { step(0, 1); });
    connect(NextMonthBtn, &QToolButton::clicked, this, [this] { step(1, 0); });
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &Tfrpickdate::showTitle);
    // activated is emitted on a double click or on Enter in the grid, and either one closes the
    // picker with OK.
    connect(Calendar1, &QCalendarWidget::activated, this, &QDialog::accept); // double click
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    showTitle();
}

void Tfrpickdate::SetDate(const QDate &d) {
    // An invalid date leaves the picker unchanged, so a step that yields no valid date, or an
    // invalid preset, keeps the date already shown.
    if (!d.isValid())
        return;
    Calendar1->setSelectedDate(d);
    // The month page is set explicitly because, with the navigation bar hidden, the step buttons
    // are the only way to move between months.
    Calendar1->setCurrentPage(d.year(), d.month());
    showTitle();
}

QDate Tfrpickdate::GetDate() const {
    return Calendar1->selectedDate();
}

void Tfrpickdate::step(int years, int months) {
    // Each step starts from the currently selected date, so two clicks on ">" move it two months
    // forward.
    SetDate(stepPickerDate(GetDate(), years, months));
}

void Tfrpickdate::showTitle() {
    TitleLabel->setText(pickerTitle(GetDate()));
}

// QPointer becomes null when the picker is deleted, including through releasePickdate, so the next
// frpickdate call builds a new one instead of returning a dangling pointer.
static QPointer<Tfrpickdate> g_picker;

Tfrpickdate *frpickdate() {
    if (!g_picker)
        g_picker = new Tfrpickdate;
    return g_picker;
}

void releasePickdate() {
    delete g_picker;
}

bool pickDateInto(QLineEdit *field) {
    if (!field)
        return false;
    Tfrpickdate *p = frpickdate();
    // If dateFieldStart throws, the picker is never shown and the field is left as it was.
    p->SetDate(dateFieldStart(field->text()));
    // On 取消 the field is untouched, but the picker keeps the preset date until the next call
    // overwrites it.
    if (p->exec() != QDialog::Accepted)
        return false;
    field->setText(dateToText(p->GetDate()));
    return true;
}

namespace {
class DatePickerFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *field = qobject_cast<QLineEdit *>(o);
        // Double clicks on a disabled or read-only field, or on any object that is not a line
        // edit, pass through unchanged.
        if (!field || !field->isEnabled() || field->isReadOnly())
            return false;
        pickDateInto(field);
        // Returning true consumes the double click, so the field does not also run its own
        // double-click handling.
        return true;
    }
};
} // namespace

void attachDatePicker(QLineEdit *field) {
    // The filter is parented to the field, so it is deleted with the field. Attaching it twice
    // installs two filters.
    if (field)
        field->installEventFilter(new DatePickerFilter(field));
}

} // namespace mx
