#pragma once
#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace mx {

// "版权声明": the product line, the rights notice, the designer and the mail and home-page links.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *owner = nullptr);

    void mailClick();
    void homePageClick();

    QLabel *ProgramIcon, *ProductName, *Copyright, *Comments, *MailLink, *HomeLink;
    QPushButton *OKButton;
    // The desktop's opening of a link (replaceable so that the links can be watched).
    std::function<bool(const QUrl &)> openUrl;
};

} // namespace mx
