#pragma once
// The list windows of the money documents: receipts, payments and transfers, on the design of
// the goods lists. The grid shows the shared header dataset AQoutlist; 明细单 and 新开单 open the
// kind's editor with the list as owner, handing it the chosen number or a new document.
#include "domestic/ui/outlist.h"

namespace mx {

class MoneyListWindow : public DocumentListWindow {
    Q_OBJECT
public:
    MoneyListWindow(Tfrdm &dm, DocKind kind, QWidget *owner);
    ~MoneyListWindow() override;

    void findbillClick() override;

protected:
    QWidget *createEditor(const OpenRequest &request) override;
    void releaseOnClose() override;
    bool enterSearches() const override;
};

class Tfrgetlist : public MoneyListWindow {
    Q_OBJECT
public:
    Tfrgetlist(Tfrdm &dm, QWidget *owner) : MoneyListWindow(dm, DocKind::Receipt, owner) {}
};
class Tfrputlist : public MoneyListWindow {
    Q_OBJECT
public:
    Tfrputlist(Tfrdm &dm, QWidget *owner) : MoneyListWindow(dm, DocKind::Payment, owner) {}
};
class Tfrtranlist : public MoneyListWindow {
    Q_OBJECT
public:
    Tfrtranlist(Tfrdm &dm, QWidget *owner) : MoneyListWindow(dm, DocKind::Transfer, owner) {}
};

// The list window of a money kind, owned by the main window.
MoneyListWindow *createMoneyList(Tfrdm &dm, DocKind kind, QWidget *owner);

} // namespace mx
