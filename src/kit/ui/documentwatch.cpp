#include "documentwatch.h"

#include "admin/ui/admindialogs.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QPointer>
#include <QWidget>
#include <utility>

namespace mx {

QString documentFateMessage(DocumentFate fate) {
    switch (fate) {
    case DocumentFate::Gone:
        return kDocumentGone;
    case DocumentFate::Posted:
        return kDocumentPosted;
    case DocumentFate::Reversed:
        return kDocumentReversed;
    case DocumentFate::Changed:
        return kDocumentChanged;
    case DocumentFate::AsRead:
        break;
    }
    return {};
}

DocumentWatch::DocumentWatch(Editor editor) : m_editor(std::move(editor)) {}

void DocumentWatch::guarded(const std::function<void()> &f) {
    if (gone)
        return; // closing: said already
    runGuarded(m_editor.window, m_editor.editorClass.toLatin1().constData(), [this, &f] {
        if (!m_editor.closing() && goneUnder())
            return;
        // every transaction of the handler holds the document first
        const HoldScope held(*m_editor.connection, this);
        try {
            m_editor.commitCell();
            f();
        } catch (const Refusal &) {
            // a write that reached no row: the document may have gone since the check
            if (!m_editor.closing() && goneUnder())
                return;
            throw;
        }
    });
}

bool DocumentWatch::goneUnder() {
    if (gone)
        return true;
    if (m_editor.docNo().isEmpty())
        return false;
    if (holding()) {
        const DocumentFate f = documentFate(*m_editor.connection, m_editor.headerTable, m_editor.docNo(), m_version);
        if (f == DocumentFate::AsRead)
            return false;
        lost(f, false);
        return true;
    }
    if (m_editor.stored())
        return false;
    documentGone();
    return true;
}

void DocumentWatch::readAt(qint64 version) {
    m_version = version;
    m_heldDoc = m_editor.docNo();
    // held open while the editor may change it
    if (version >= 0)
        m_open.hold(*m_editor.connection, m_editor.headerTable, m_heldDoc);
    else
        m_open.release();
}

void DocumentWatch::readNow() {
    readAt(documentVersion(*m_editor.connection, m_editor.headerTable, m_editor.docNo()));
}

void DocumentWatch::holdAsRead(Dataset *header, Dataset *lines) {
    if (header->isActive() && header->hasField(kVersionColumn) &&
        header->value(QStringLiteral("intno")).toString() == m_editor.docNo())
        readAt(header->value(kVersionColumn).toLongLong());
    else
        readNow();
    watchLines(lines);
    watchHeader(header);
}

bool DocumentWatch::holding() const {
    return m_version >= 0 && !m_heldDoc.isEmpty() && m_heldDoc == m_editor.docNo();
}

void DocumentWatch::lost(DocumentFate fate, bool later) {
    if (gone && !later)
        return;
    const bool saidAlready = gone;
    gone = true;
    m_version = -1;
    m_open.release();
    if (saidAlready)
        return;
    // kept until said: an editor that closes by another path before the queued call says it then
    m_unsaid = documentFateMessage(fate);
    auto sayAndClose = [this] {
        if (sayUnsaid())
            m_editor.close();
    };
    if (later)
        QMetaObject::invokeMethod(m_editor.window, sayAndClose, Qt::QueuedConnection);
    else
        sayAndClose();
}

bool DocumentWatch::sayUnsaid() {
    if (m_unsaid.isEmpty())
        return false;
    const QString message = std::exchange(m_unsaid, {});
    m_editor.cancelEdits();
    inform(m_editor.window, message);
    return true;
}

void DocumentWatch::begun(Connection &c) {
    if (gone)
        throw Abort();
    if (!holding() || m_editor.docNo().isEmpty())
        return;
    const DocumentFate f = holdDocument(c, m_editor.headerTable, m_editor.docNo(), m_version);
    if (f == DocumentFate::AsRead) {
        m_held = true;
        // what the document stores as the transaction begins: at commit the version moves only
        // when a row of it differs
        m_digest = documentDigest(c, m_editor.headerTable, m_editor.docNo());
        return;
    }
    // the closing's own tidying is left undone without a word; anything else is said once
    if (m_editor.closing()) {
        gone = true;
        m_version = -1;
        m_open.release();
    } else {
        lost(f, true);
    }
    throw Abort();
}

void DocumentWatch::committing(Connection &c, bool wrote) {
    // a transaction that changed nothing leaves the version, so that other PCs' editors go on
    if (!m_held || !wrote || !holding())
        return;
    if (documentDigest(c, m_editor.headerTable, m_editor.docNo()) == m_digest)
        return;
    m_pending = moveDocumentOn(c, m_editor.headerTable, m_editor.docNo());
}

void DocumentWatch::committed() {
    if (m_pending >= 0 && holding())
        m_version = m_pending;
    m_pending = -1;
    m_held = false;
    m_digest.clear();
}

void DocumentWatch::rolledBack() {
    m_pending = -1;
    m_held = false;
    m_digest.clear();
}

void DocumentWatch::watchLines(Dataset *lines) {
    lines->beforePost = nullptr;
    lines->setWriteHold(this);
}

void DocumentWatch::watchHeader(Dataset *header) {
    header->setWriteHold(this);
}

void DocumentWatch::unwatch(Dataset *ds) {
    if (ds && ds->writeHold() == this)
        ds->setWriteHold(nullptr);
}

} // namespace mx
