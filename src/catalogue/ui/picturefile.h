#pragma once
// Sample pictures as the windows read them: by their content, whatever the file is called, so a
// picture saved as PNG under the ".jpg" name still shows and a text file with that name does not.
#include <QImage>
#include <QString>

namespace mx {

class Dataset;

// The picture in the file, recognised by content; a null image when the file holds none.
QImage readPicture(const QString &path);
// The local picture file of the list's current row (empty when the list is empty or the row has no
// usable company code).
QString currentSamplePictureFile(const Dataset &list);
// The placeholder picture "1.jpg" in the program folder.
QString placeholderPictureFile();

} // namespace mx

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace mx {

// A small borderless picture of the current sample of a list, above its opener: the catalogue's
// and the manufacturer's and customer's floating picture windows. It reloads at each activation;
// a double click closes it.
class FloatingPicture : public QWidget {
    Q_OBJECT
public:
    FloatingPicture(Dataset *list, QWidget *owner, const QString &objectName);
    // The current row's picture: shown when its file holds one, hidden otherwise; a row without a
    // company code leaves what is shown.
    void reload();
    bool pictureShown() const;
    QImage picture() const { return m_image; }
    QLabel *Image1;
    // Run when the window closes (the opener puts its grid back on the name column).
    std::function<void()> onClosed;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<Dataset> m_list;
    QImage m_image;
};

} // namespace mx
