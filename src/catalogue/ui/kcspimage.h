#pragma once
#include <QCache>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QListView;

namespace mx {

class Dataset;
class Tfrdm;

// "浏览样品图片": the catalogue's list as picture cards, three across; 选取 marks a card's sample.
// Missing local pictures are copied once from the host folder; a card without a picture shows the
// placeholder, or nothing.
class Tfrkcspimage : public QWidget {
    Q_OBJECT
public:
    Tfrkcspimage(Tfrdm &dm, QWidget *catalogue);
    ~Tfrkcspimage() override;
    // the catalogue's rows it shows
    Dataset *list() const { return m_list; }

    QListView *DBCtrlGrid1;
    // The picture a card shows (placeholder or null when the sample has none); copies the host
    // file first when needed.
    QImage cardPicture(int row);
    void toggleCard(int row); // 选取
    void DBCtrlGrid1DblClick();
    // What the kept card pictures take now (bounded like the report engine's picture cache).
    qint64 cachedPictureBytes() const { return qint64(m_cache.totalCost()) * 1024; }
    // messages waiting to be shown once, after painting
    QStringList pendingMessages() const { return m_pending; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void noteOnce(const QString &message);
    void flushMessages();

    Tfrdm &m_dm;
    QPointer<QWidget> m_catalogue;
    Dataset *m_list;
    QString m_local, m_host;
    // by picture file, scaled to the card's picture box; cost in KB
    QCache<QString, QImage> m_cache;
    QImage m_placeholder;
    QStringList m_pending;
    QSet<QString> m_told;
    QSet<QString> m_fetched; // host copies tried, so a picture dropped from the cache is not fetched again
    bool m_flushQueued = false;
};

} // namespace mx
