#pragma once
// Where the master windows and their dialogs open: centred on the main window (or on their screen),
// with the whole frame, title bar included, inside the screen's available area.
class QString;
class QWidget;

namespace mx {

// The main window a window belongs to: the top of its chain of owners (itself when it has none).
QWidget *ownerMainWindow(QWidget *w);

// Sizes w so that its frame fits the available area of the anchor's screen, then puts the frame's
// centre on the anchor's (nullptr: on the screen's), kept inside that area. Call before the window
// shows; it is done again once the real frame is known.
void placeCentred(QWidget *w, QWidget *anchor);

// A document editor's size as it opens: the size the last editor of its class was left at,
// maximised included, else its designed size grown to most of a large screen. Call before the
// window shows, after resizing it to its designed size; its size is kept each time it hides.
void sizeEditor(QWidget *w, const QString &editorClass);

} // namespace mx
