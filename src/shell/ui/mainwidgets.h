#pragma once
#include <QLabel>
#include <QPixmap>
#include <QWidget>

class QMenu;

namespace mx {

// The drawn pictures of the main window (SVG resources) and their hover versions.
QPixmap mainPicture(const QString &name, int size);
QPixmap hoverPicture(const QPixmap &normal);
QPixmap disabledPicture(const QPixmap &normal);
QIcon mainIcon(const QString &name, int size = 32);

// A navigator entry: a picture with its caption, and the hover picture that carries the click.
class NavPicture : public QWidget {
    Q_OBJECT
public:
    NavPicture(const QString &pictureName, const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    bool isHovered() const { return m_hover; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QString m_caption;
    QPixmap m_normal, m_hoverPm, m_disabled;
    bool m_hover = false;
};

// A group selector of the navigator column: drawn as a tab when its group is shown, as a flat
// button otherwise.
class NavSelector : public QWidget {
    Q_OBJECT
public:
    NavSelector(const QString &pictureName, const QString &caption, QWidget *parent = nullptr);
    void setTabStyle(bool tab);
    bool isTabStyle() const { return m_tab; }
    QString caption() const { return m_caption; }
    bool isHovered() const { return m_hover; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString m_caption;
    QPixmap m_normal, m_hoverPm;
    bool m_tab = false;
    bool m_hover = false;
};

// A line under the entry pictures: red while the mouse is over it; a line with a command is
// clickable.
class NavLine : public QLabel {
    Q_OBJECT
public:
    NavLine(const QString &text, bool clickable, QWidget *parent = nullptr);
    bool isClickable() const { return m_clickable; }
    bool isRed() const { return m_red; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void paintColour();
    bool m_clickable;
    bool m_red = false;
};

// The navigator column: the five group selectors on a deep blue ground.
class NavColumn : public QWidget {
    Q_OBJECT
public:
    explicit NavColumn(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A group page: its banner, entry pictures and lines on a light card, the background picture
// showing around it.
class GroupPage : public QWidget {
    Q_OBJECT
public:
    explicit GroupPage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The background picture behind the group pages, stretched over the whole client area.
class BackgroundPicture : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPicture(QWidget *parent = nullptr);
    void setPicture(const QPixmap &pm);
    QPixmap picture() const { return m_picture; }
    void setDesignPicture();

signals:
    void setPictureRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    QPixmap m_picture;
};

} // namespace mx
