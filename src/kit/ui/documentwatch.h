#pragma once
// The watch every document editor keeps over its own document while another PC may void or
// delete it: a handler that finds the document gone says so once and closes the editor instead of
// running, and so does one whose write the engine refused for that; a cell typed into a line of a
// gone document is not written.
#include <QString>
#include <functional>

class QWidget;

namespace mx {

class Dataset;

class DocumentWatch {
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
    };
    explicit DocumentWatch(Editor editor);

    // the document went under the editor: nothing more is written
    bool gone = false;

    void guarded(const std::function<void()> &f);
    // Whether the document is gone, said and closed when it is.
    bool goneUnder();
    // Said once, closed, nothing written. `later` when called from inside a write of the line
    // dataset, which must unwind first.
    void documentGone(bool later = false);
    // The lines' writes ask first whether the document is still there.
    void watchLines(Dataset *lines);

private:
    Editor m_editor;
};

} // namespace mx
