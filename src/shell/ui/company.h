#pragma once
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

namespace mx {

class Tfrdm;

// "Marvix软件产品": the company's brochure text (company.doc), shown while the main window waits.
class TFrcompany : public QWidget {
    Q_OBJECT
public:
    explicit TFrcompany(Tfrdm &dm, QWidget *owner = nullptr);

    QPlainTextEdit *Memo1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    Tfrdm &m_dm;
    QPointer<QWidget> m_owner;
};

} // namespace mx
