#pragma once
#include "catalogue/samplesearch.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mx {

class Dataset;
class Tfrdm;

// The rows of a sample search dialog (box, comparison, edit), its two comparison modes and its two
// buttons. The dialog stays open over its opener; closing only hides it.
class SampleSearchDialog : public QDialog {
    Q_OBJECT
public:
    SampleSearchDialog(Tfrdm &dm, QWidget *owner, const QString &title);
    std::array<QCheckBox *, 15> CheckBox{};
    std::array<QLineEdit *, 15> Edit{};
    QComboBox *ComboBox2 = nullptr;
    QRadioButton *RadioButton1, *RadioButton2;
    QPushButton *Button1, *Button2;

    SearchInput input() const;
    virtual void Button1Click() = 0;
    void EditDblClick(int row); // the date rows' picker

protected:
    void addRow(int row, const QString &caption, const QString &comparison);
    // Rows the operator's rights keep out of the search: unticked and disabled.
    void withholdRows(const QList<int> &rows);
    // The 厂价 range rows, where the catalogue hides 厂价.
    void withholdFactoryPrice();
    void addCategoryRow(int row, const QString &caption);
    // Shows the refusal of a build and says whether the search may go on.
    bool accepted(const SearchBuild &b);
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    Tfrdm &m_dm;
    QGridLayout *m_rows;
    int m_nextLine = 0;
};

// "多功能查找": samples by several fields at once, into the list of the catalogue that opened it.
class Tfrfind : public SampleSearchDialog {
    Q_OBJECT
public:
    Tfrfind(Tfrdm &dm, Dataset *openerList, QWidget *owner);
    void Button1Click() override;

private:
    QPointer<Dataset> m_list;
};

} // namespace mx
