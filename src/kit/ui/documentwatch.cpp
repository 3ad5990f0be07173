#include "documentwatch.h"
#include "documenteditor.h"

#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QPointer>
#include <QWidget>

namespace mx {

DocumentWatch::DocumentWatch(Editor editor) : m_editor(std::move(editor)) {}

void DocumentWatch::guarded(const std::function<void()> &f) {
    if (gone)
        return; // closing: said already
    runGuarded(m_editor.window, m_editor.editorClass.toLatin1().constData(), [this, &f] {
        if (!m_editor.closing() && goneUnder())
            return;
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
    if (m_editor.docNo().isEmpty() || m_editor.stored())
        return false;
    documentGone();
    return true;
}

void DocumentWatch::documentGone(bool later) {
    if (gone && !later)
        return;
    gone = true;
    auto sayAndClose = [this] {
        m_editor.cancelEdits();
        inform(m_editor.window, kDocumentGone);
        m_editor.close();
    };
    if (later)
        QMetaObject::invokeMethod(m_editor.window, sayAndClose, Qt::QueuedConnection);
    else
        sayAndClose();
}

void DocumentWatch::watchLines(Dataset *lines) {
    QPointer<QWidget> window(m_editor.window);
    lines->beforePost = [this, window](Dataset &) {
        if (!window || m_editor.docNo().isEmpty())
            return;
        if (gone)
            throw Abort();
        if (!m_editor.stored()) {
            documentGone(true);
            throw Abort();
        }
    };
}

} // namespace mx
