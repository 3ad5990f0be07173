#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace mx {

// "数据整理": purges blank rows and rebuilds the database; stays open and can run again.
class Tfrpack : public QWidget {
    Q_OBJECT
public:
    explicit Tfrpack(QWidget *owner = nullptr);
    ~Tfrpack() override;

    struct Texts {
        static inline const QString Caption = QStringLiteral("数据整理");
        static inline const QString Ready = QStringLiteral("准备数据整理……");
        static inline const QString Running = QStringLiteral("正在整理数据...");
        static inline const QString OthersOpen = QStringLiteral("还有程序未退出,是否整理数据?");
    };

    // Message boxes go through these, so that tests can answer them.
    std::function<bool(QWidget *parent, const QString &question)> confirm; // OK/Cancel titled "提示?"
    std::function<void(QWidget *parent, const QString &text)> failure;     // error box titled "提示"

    void ToolButton1Click(); // 压缩整理
    void ToolButton7Click(); // 退回

    QLabel *Label1;
    QToolButton *ToolButton1, *ToolButton7;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QPointer<QWidget> m_owner;
    bool m_centred = false;
};

} // namespace mx
