#pragma once
// The watch every document editor keeps over its own document while other PCs may post, reverse,
// void or change it. While the editor may change the document, every transaction its handlers and
// its line and header datasets begin holds the document first (dochold.h): stored, unposted and at
// the version the editor read, or nothing is written. A handler that finds the document no longer
// as read says so once and closes the editor instead of running; so does a write the hold refused.
#include "data/dochold.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace mx {

// Said once when another PC voided or deleted the document under an open editor, which then closes.
inline const QString kDocumentGone = QStringLiteral("该单据已被其他用户作废或删除");
// ... posted, reversed or saved it meanwhile.
inline const QString kDocumentPosted = QStringLiteral("该单据已被其他用户过帐");
inline const QString kDocumentReversed = QStringLiteral("该单据已被其他用户冲数");
inline const QString kDocumentChanged = QStringLiteral("该单据已被其他用户修改");

class Connection;
class Dataset;

class DocumentWatch : public WriteHold {
public:
    // What the watch asks of its editor.
    struct Editor {
        QWidget *window = nullptr;
        QString editorClass;               // the registry's class name, for the error log
        std::function<QString()> docNo;    // empty for no document yet
        std::function<bool()> stored;      // whether the document is still stored, asked by key
        std::function<bool()> closing;     // the closing's own work runs whatever became of it
        std::function<void()> commitCell;  // the cell being typed goes in before a handler
        std::function<void()> cancelEdits; // the edits the engine refused, posted by nothing later
        std::function<void()> close;       // the editor's own close
        Connection *connection = nullptr;  // where the editor writes
        QString headerTable;               // where its document's header is stored
    };
    explicit DocumentWatch(Editor editor);

    // the document went under the editor: nothing more is written
    bool gone = false;

    void guarded(const std::function<void()> &f);
    // Whether the document is gone or no longer as read, said and closed when it is.
    bool goneUnder();
    // Said once, closed, nothing written. `later` when called from inside a write of the line
    // dataset, which must unwind first.
    void documentGone(bool later = false) { lost(DocumentFate::Gone, later); }
    // What became of the document, when it is still to be said (found inside a write, to be said
    // once the write unwinds): said now. The editor's closing calls it, so that no path of closing
    // first leaves it unsaid. Whether anything was said.
    bool sayUnsaid();
    // The lines' and the header's writes hold the document first.
    void watchLines(Dataset *lines);
    void watchHeader(Dataset *header);
    void unwatch(Dataset *ds);

    // The editor has read its document at this version and may change it: from now on every write
    // holds it. -1 (a read-only editor, or none yet) holds nothing.
    void readAt(qint64 version);
    // Reads the stored version now (after the editor's own read of the header).
    void readNow();
    // The editor has read its document into `header` and may change it: the version of the very
    // row the boxes show is held, and the header's and the lines' writes hold the document.
    void holdAsRead(Dataset *header, Dataset *lines);
    // Whether the writes hold the editor's document: read at a version, and still the same number
    // (a copy becomes the editor's document only when it is read).
    bool holding() const;

    // WriteHold
    void begun(Connection &c) override;
    void committing(Connection &c, bool wrote) override;
    void committed() override;
    void rolledBack() override;

private:
    void lost(DocumentFate fate, bool later);

    Editor m_editor;
    qint64 m_version = -1;
    qint64 m_pending = -1;
    bool m_held = false; // the open transaction holds the document
    QByteArray m_digest; // what the document stored as the open transaction began
    QString m_unsaid;    // what became of the document, not said yet
    QString m_heldDoc; // the number the version was read for
    OpenDocument m_open; // the document as held open, for the compaction to leave alone
};

// What the operator is told when the document is no longer as the editor read it.
QString documentFateMessage(DocumentFate fate);

} // namespace mx
