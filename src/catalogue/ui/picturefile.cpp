/*
 * Finds a sample's picture file from its category and company numbers and reads it; also provides
 * FloatingPicture, a frameless window kept on top that shows the picture for a dataset's current
 * row. readPicture returns a null image for a missing, unopenable or undecodable file, so callers
 * test isNull. FloatingPicture reloads when shown and each time it becomes active, so it follows
 * the dataset's current row. A double click on the window or its picture closes it, and closing
 * runs onClosed.
 */
#include "picturefile.h"

#include "catalogue/cataloguelist.h"
#include "data/connection.h"
#include "data/dataset.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace mx {

QImage readPicture(const QString &path) {
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // the reader is given the device without a name, so the format comes from the bytes alone
    QImageReader reader(&f);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.read();
}

// A closed or empty dataset gives an empty path; otherwise the current row's splbh and gsbh are
// used with the local picture folder.
QString currentSamplePictureFile(const Dataset &list) {
    if (!list.isActive() || list.isEmpty())
        return {};
    return samplePictureFile(localPictureFolder(), list.value(QStringLiteral("splbh")).toString(),
                             list.value(QStringLiteral("gsbh")).toString());
}

QString placeholderPictureFile() {
    // The placeholder sits in the program folder.
    return QDir(programFolder()).filePath(QStringLiteral("1.jpg"));
}

} // namespace mx

#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace mx {

FloatingPicture::FloatingPicture(Dataset *list, QWidget *owner, const QString &objectName)
    : QWidget(owner, Qt::Window), m_list(list) {
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    ownWindow(this, owner);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("图片"));
    setToolTip(QStringLiteral("双击返回"));
    resize(283, 195);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture stretches to the window, which starts at 283x195.
    Image1->setScaledContents(true);
    Image1->setToolTip(QStringLiteral("双击返回"));
    Image1->installEventFilter(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Image1);
}

void FloatingPicture::reload() {
    if (!m_list || !m_list->isActive() || m_list->isEmpty())
        return;
    // A row without gsbh leaves whatever is already shown.
    if (m_list->value(QStringLiteral("gsbh")).toString().isEmpty())
        return;
    m_image = readPicture(currentSamplePictureFile(*m_list));
    // With no readable picture the label is hidden, so pictureShown reports false.
    if (m_image.isNull()) {
        Image1->clear();
        Image1->hide();
    } else {
        Image1->setPixmap(QPixmap::fromImage(m_image));
        Image1->show();
    }
}

bool FloatingPicture::pictureShown() const {
    return !Image1->isHidden() && !m_image.isNull();
}

void FloatingPicture::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // over the middle of the main window: the window at the top of the chain of openers
    QWidget *top = parentWidget() ? parentWidget()->window() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    centreFrameOn(this, top);
    reload();
}

void FloatingPicture::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // Each time the window becomes active it reloads, so it catches a current row that changed
    // while it was in the background.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        reload();
}

void FloatingPicture::closeEvent(QCloseEvent *e) {
    // onClosed runs before the close is accepted.
    if (onClosed)
        onClosed();
    e->accept();
}

void FloatingPicture::mouseDoubleClickEvent(QMouseEvent *) {
    close();
}

bool FloatingPicture::eventFilter(QObject *o, QEvent *e) {
    if (o == Image1 && e->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace mx
