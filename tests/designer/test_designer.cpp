/*
 * Drives the report designer window through simulated mouse clicks and drags, keys, drag-and-drop
 * events and property-panel edits, then checks the `DesignerDocument` layout after each gesture,
 * in millimetres. Most tests build a `TestHome`, open a `ReportDesigner` on a path inside it with
 * the two-row `RMDBDataSet1` bound, and attach `Quiet` so message boxes and save prompts answer at
 * once. Undo and redo are stepped through to show that each gesture or property change is one
 * step. Saved files are reloaded with `Layout::load` and printed through `Report` to prove the
 * design prints its data. The last two tests open the shipped layouts over the data module's
 * datasets.
 */
#include "data/dm.h"
#include "report/engine.h"
#include "report/report.h"
#include "report/reportfiles.h"
#include "report/ui/designer.h"
#include "report/ui/designercanvas.h"
#include "report/ui/designerdoc.h"
#include "report/ui/designerprops.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;
using namespace mx::report;

namespace {

// The values A-1, B-2 and the two names are what the printed-text checks later search for. The
// amount column gives the panel test a numeric field to sum.
std::shared_ptr<TableSource> lines() {
    auto t = std::make_shared<TableSource>(
        QStringList{QStringLiteral("sphh"), QStringLiteral("spmc"), QStringLiteral("amount")});
    t->addRow({QStringLiteral("A-1"), QStringLiteral("陶瓷杯"), 10.5});
    t->addRow({QStringLiteral("B-2"), QStringLiteral("玻璃碗"), 20.0});
    return t;
}

// The source is bound as `RMDBDataSet1`. The data list shows it as a top-level item, and field
// expressions such as `[RMDBDataSet1."sphh"]` refer to it by that name.
DataBindings linesBound() {
    DataBindings b;
    b.bind(QStringLiteral("RMDBDataSet1"), lines());
    return b;
}

// Matches a top-level item by source name, then its children by field name. It returns `nullptr`
// when either is missing, which callers check with `QVERIFY` before use.
QTreeWidgetItem *fieldItem(QTreeWidget *tree, const QString &source, const QString &field) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (top->text(0) != source)
            continue;
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->text(0) == field)
                return top->child(j);
    }
    return nullptr;
}

// A designer whose dialogs answer without showing anything.
struct Quiet {
    // Collects every text the designer would have shown, so tests can require no message at all or
    // exactly one.
    QStringList told;
    void attach(ReportDesigner &d) {
        d.inform = [this](QWidget *, const QString &t) { told << t; };
        // Answering Discard lets a modified designer close without blocking and without writing
        // its file.
        d.askSave = [](QWidget *, const QString &) { return int(QMessageBox::Discard); };
    }
};

// Returns the object's rectangle in millimetres from the document, not canvas pixels. The result
// is dereferenced without a check, so the object must exist.
QRectF rectOf(ReportDesigner &d, const QString &object) {
    return d.document()->object(object)->rect;
}

} // namespace

class DesignerTest : public QObject {
    Q_OBJECT
private slots:
    void fieldObjectMovedResizedUndoneSavedAndPrinted();
    void keyboardMovesResizesAndDeletes();
    void propertyPanelTypingIsOneUndoStep();
    void droppedFieldBecomesATextObject();
    void objectsStayInsideTheirBands();
    void bandsKeepPrintingOrder();
    void missingFileOpensBlankAndUnreadableFileIsKept();
    void saveAsAndClosing();
    void previewGetsTheBoundData();
    void shippedLayoutsPrintTheirDocument();
    void screenshot();
};

// A text object is placed with the text tool, bound, moved and resized with the mouse, then undone
// and redone. It is then saved, reloaded and printed with the two bound rows.
void DesignerTest::fieldObjectMovedResizedUndoneSavedAndPrinted() {
    test::TestHome home;
    const QString path = home.folder() + QStringLiteral("/report/new.rmf");
    ReportDesigner d(path, linesBound());
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerCanvas *canvas = d.canvas();
    // Pixels per millimetre on the canvas. Every mouse position below is a millimetre offset
    // multiplied by this.
    const double ppm = canvas->pxPerMm();

    // a text object placed with the mouse in the data band
    d.actText->trigger();
    const QRectF band = canvas->bandRect(QStringLiteral("MasterData1"));
    // With the text tool active, a click 10 mm in and 1 mm down inside the data band creates one
    // text object there.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (band.topLeft() + QPointF(10 * ppm, 1 * ppm)).toPoint());
    QCOMPARE(d.document()->layout().band(QStringLiteral("MasterData1"))->objects.size(), 1);
    const QString memo = d.document()->layout().band(QStringLiteral("MasterData1"))->objects.first().name;
    QVERIFY(d.actSelect->isChecked()); // the tool goes back to choosing
    const QRectF placed = rectOf(d, memo);
    // The new object's default width is 30 mm, which the resize step later takes to 40.
    QCOMPARE(placed.width(), 30.0);

    // bound to a field from the data list
    QTreeWidgetItem *item = fieldItem(d.dataList(), QStringLiteral("RMDBDataSet1"), QStringLiteral("sphh"));
    QVERIFY(item);
    // Emitting the signal stands in for a real double-click. The field's expression must then
    // appear both on the object and in the panel's text box.
    emit d.dataList()->itemDoubleClicked(item, 0);
    QCOMPARE(d.document()->object(memo)->text, QStringLiteral("[RMDBDataSet1.\"sphh\"]"));
    QCOMPARE(d.properties()->objText->toPlainText(), QStringLiteral("[RMDBDataSet1.\"sphh\"]"));

    // moved 20 mm to the right with the mouse
    QPoint from = canvas->objectRect(memo).center().toPoint();
    QPoint to = from + QPoint(qRound(20 * ppm), 0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // The press, a short move and then the full move mimic a real drag.
    QTest::mouseMove(canvas, from + QPoint(5, 0));
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    const QRectF moved = rectOf(d, memo);
    // Half a millimetre of tolerance covers rounding 20 mm times `ppm` to whole pixels. The size
    // must not change during a move.
    QVERIFY2(qAbs(moved.left() - (placed.left() + 20)) <= 0.5, qPrintable(QString::number(moved.left())));
    QCOMPARE(moved.size(), placed.size());

    // resized by its bottom-right handle
    from = canvas->objectRect(memo).bottomRight().toPoint();
    to = from + QPoint(qRound(10 * ppm), 0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(5, 0));
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    const QRectF resized = rectOf(d, memo);
    // Dragging the bottom-right handle 10 mm right takes the width from 30 to 40 mm while the
    // top-left corner stays put.
    QVERIFY2(qAbs(resized.width() - 40) <= 0.5, qPrintable(QString::number(resized.width())));
    QCOMPARE(resized.topLeft(), moved.topLeft());

    // undo takes back one gesture at a time; redo brings them again
    d.actUndo->trigger();
    QCOMPARE(rectOf(d, memo), moved);
    d.actUndo->trigger();
    QCOMPARE(rectOf(d, memo), placed);
    d.actRedo->trigger();
    d.actRedo->trigger();
    QCOMPARE(rectOf(d, memo), resized);
    QVERIFY(!d.actRedo->isEnabled());
    QVERIFY(d.windowTitle().endsWith(QStringLiteral("*")));

    // After saving, the document is unmodified, `wasSaved()` reports true and no message was
    // shown.
    d.actSave->trigger();
    QVERIFY(QFile::exists(path));
    QVERIFY(!d.document()->isModified());
    QVERIFY(d.wasSaved());
    QVERIFY(q.told.isEmpty());

    // the file gives back the same layout, and it prints the field's values
    Layout reloaded;
    QVERIFY(Layout::load(path, &reloaded));
    // The reloaded file must equal the document's layout in full, not just the one object's
    // rectangle.
    QVERIFY(reloaded == d.document()->layout());
    Report r;
    QVERIFY(r.loadFromFile(path));
    r.data() = linesBound();
    QCOMPARE(r.prepare(), 1);
    const QString dump = r.dumpText();
    // The data band prints once per row, so each row's `sphh` value must appear in the dump after
    // a tab.
    QVERIFY2(dump.contains(QStringLiteral("\tA-1")) && dump.contains(QStringLiteral("\tB-2")),
             qPrintable(dump));
}

// Steps are cumulative from (10, 1, 30, 6). An arrow moves 1 mm, Ctrl+arrow moves 0.1 mm (11 to
// 10.9), and Shift+arrow grows or shrinks the width or height by 1 mm. Moves stop at the band's
// top (y 0) and bottom (y 3 plus height 5 gives 8 mm).
void DesignerTest::keyboardMovesResizesAndDeletes() {
    test::TestHome home;
    ReportDesigner d(home.folder() + QStringLiteral("/report/k.rmf"), linesBound());
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerDocument *doc = d.document();
    const QString memo = doc->addObject(ObjectKind::Text, QStringLiteral("MasterData1"), QRectF(10, 1, 30, 6),
                                        QStringLiteral("x"));
    d.canvas()->setFocus();

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QRectF expected;
    } steps[] = {
        {Qt::Key_Right, {}, QRectF(11, 1, 30, 6)},
        {Qt::Key_Down, {}, QRectF(11, 2, 30, 6)},
        {Qt::Key_Left, Qt::ControlModifier, QRectF(10.9, 2, 30, 6)},
        {Qt::Key_Right, Qt::ShiftModifier, QRectF(10.9, 2, 31, 6)},
        {Qt::Key_Up, Qt::ShiftModifier, QRectF(10.9, 2, 31, 5)},
        {Qt::Key_Up, {}, QRectF(10.9, 1, 31, 5)},
        {Qt::Key_Up, {}, QRectF(10.9, 0, 31, 5)},
        {Qt::Key_Up, {}, QRectF(10.9, 0, 31, 5)}, // the band's top stops it
        {Qt::Key_Down, {}, QRectF(10.9, 1, 31, 5)},
        {Qt::Key_Down, {}, QRectF(10.9, 2, 31, 5)},
        {Qt::Key_Down, {}, QRectF(10.9, 3, 31, 5)},
        {Qt::Key_Down, {}, QRectF(10.9, 3, 31, 5)}, // and its bottom (8 mm)
    };
    for (const Step &s : steps) {
        QTest::keyClick(d.canvas(), s.key, s.mods);
        const QRectF r = rectOf(d, memo);
        // The 0.1 mm steps are floating point, so each field is compared within a tiny tolerance
        // rather than exactly.
        QVERIFY2(
            qAbs(r.x() - s.expected.x()) < 1e-9 && qAbs(r.y() - s.expected.y()) < 1e-9 &&
                qAbs(r.width() - s.expected.width()) < 1e-9 && qAbs(r.height() - s.expected.height()) < 1e-9,
            qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }
    // Delete removes the selected object. Undo brings it back and selects it again.
    QTest::keyClick(d.canvas(), Qt::Key_Delete);
    QVERIFY(!doc->object(memo));
    d.actUndo->trigger();
    QVERIFY(doc->object(memo));
    QCOMPARE(doc->selectedObjects(), QStringList{memo});

    // Tab walks through the objects
    const QString other =
        doc->addObject(ObjectKind::Line, QStringLiteral("PageHeader1"), QRectF(0, 5, 50, 0));
    QCOMPARE(rectOf(d, other).height(), 0.0);
    QTest::keyClick(d.canvas(), Qt::Key_Tab);
    QCOMPARE(doc->selectedObjects(),
             QStringList{memo}); // layout order: the header's line, then the data band
    QTest::keyClick(d.canvas(), Qt::Key_Tab);
    QCOMPARE(doc->selectedObjects(), QStringList{other});

    // copy and paste give a second object with a name of its own
    d.actCopy->trigger();
    // Copy and paste of the selected header line adds a second object in the same band. The
    // selection moves to the copy, which has a different name.
    d.actPaste->trigger();
    QCOMPARE(doc->selectedObjects().size(), 1);
    QVERIFY(doc->selectedObjects().first() != other);
    QCOMPARE(doc->layout().band(QStringLiteral("PageHeader1"))->objects.size(), 2);

    // aligning to the first chosen object
    doc->select(
        {memo, doc->addObject(ObjectKind::Text, QStringLiteral("MasterData1"), QRectF(50, 3, 20, 4))});
    const QString second = doc->selectedObjects().last();
    doc->select({memo, second});
    d.actAlignLeft->trigger();
    QCOMPARE(rectOf(d, second).left(), rectOf(d, memo).left());
    d.actSameWidth->trigger();
    QCOMPARE(rectOf(d, second).width(), rectOf(d, memo).width());
}

// Property-panel edits apply to the object as they happen. Each property change undoes separately,
// while a whole run of typed characters undoes as one step.
void DesignerTest::propertyPanelTypingIsOneUndoStep() {
    test::TestHome home;
    ReportDesigner d(home.folder() + QStringLiteral("/report/p.rmf"), linesBound());
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerDocument *doc = d.document();
    const QString memo = doc->addObject(ObjectKind::Text, QStringLiteral("MasterData1"), QRectF(0, 0, 30, 6),
                                        QStringLiteral("合计"));
    DesignerProperties *p = d.properties();
    // The panel shows only the rows that fit the selected object's kind: text rows for a text
    // object, barcode rows hidden.
    QVERIFY(p->objText->isVisible());
    QVERIFY(!p->barcodeType->isVisible());

    p->objText->setFocus();
    p->objText->moveCursor(QTextCursor::End);
    QTest::keyClicks(p->objText, QStringLiteral(":[SUM(amount)]"));
    QCOMPARE(doc->object(memo)->text, QStringLiteral("合计:[SUM(amount)]"));
    p->numberFormat->setCurrentText(QStringLiteral("0.00"));
    p->fontBold->click();
    p->frameBottom->click();
    // Index 2 of the horizontal-alignment combo gives `HAlign::Right`.
    p->hAlign->setCurrentIndex(2);
    const ReportObject *o = doc->object(memo);
    QCOMPARE(o->format, QStringLiteral("0.00"));
    QVERIFY(o->font.bold);
    QVERIFY(o->frame.bottom && !o->frame.top);
    QCOMPARE(o->hAlign, HAlign::Right);

    // each property is one step, the typing one step as well
    for (int i = 0; i < 4; ++i)
        d.actUndo->trigger();
    QCOMPARE(doc->object(memo)->text, QStringLiteral("合计:[SUM(amount)]"));
    QVERIFY(doc->object(memo)->format.isEmpty());
    d.actUndo->trigger();
    QCOMPARE(doc->object(memo)->text, QStringLiteral("合计"));
    QCOMPARE(p->objText->toPlainText(), QStringLiteral("合计"));

    // a picture shows its own rows
    const QString pic =
        doc->addObject(ObjectKind::Picture, QStringLiteral("PageHeader1"), QRectF(0, 0, 20, 15));
    QCOMPARE(doc->selectedObjects(), QStringList{pic});
    QVERIFY(p->picture->isVisible());
    QVERIFY(!p->objText->isVisible());
    // The combo index is the enum's value, so the combo's item order must match `PictureSource`.
    p->pictureSource->setCurrentIndex(int(PictureSource::PathExpression));
    QTest::keyClicks(p->picture, QStringLiteral("picture/[gsbh].jpg"));
    QCOMPARE(doc->object(pic)->picture, QStringLiteral("picture/[gsbh].jpg"));
    QCOMPARE(doc->object(pic)->pictureSource, PictureSource::PathExpression);

    // a band's dataset is chosen among the bound ones
    doc->selectBand(QStringLiteral("MasterData1"));
    QVERIFY(p->bandDataset->isVisible());
    QCOMPARE(p->bandDataset->currentText(), QStringLiteral("RMDBDataSet1"));
    QVERIFY(p->bandDataset->findText(QStringLiteral("RMDBDataSet2")) >= 0);
    // The band height is set to 12 mm in the panel, which the next step relies on.
    p->bandHeight->setValue(12);
    QCOMPARE(doc->layout().band(QStringLiteral("MasterData1"))->height, 12.0);

    // a position typed below the band's bottom takes the band along
    doc->select({memo});
    // A top of 10 mm with a height of 6 puts the bottom at 16, past the band's 12 mm. The band
    // grows to 16 rather than the object being clamped.
    p->objY->setValue(10);
    QCOMPARE(doc->object(memo)->rect.top(), 10.0);
    QCOMPARE(doc->layout().band(QStringLiteral("MasterData1"))->height, 16.0);

    // a colour chosen with its button, then Enter in a field: the field is applied and no
    // colour is asked again
    int picks = 0;
    // Replacing `pickColor` avoids a real colour dialog, and `picks` counts how often the panel
    // asks for a colour.
    p->pickColor = [&picks](QWidget *, const QColor &) {
        ++picks;
        return QColor(Qt::red);
    };
    QTest::mouseClick(p->fontColor, Qt::LeftButton);
    QCOMPARE(picks, 1);
    QCOMPARE(doc->object(memo)->font.color, QColor(Qt::red));
    p->objX->setFocus();
    p->objX->selectAll();
    QTest::keyClicks(p->objX, QStringLiteral("3"));
    // Return in the X field applies 3 mm without triggering the colour button clicked earlier, so
    // `picks` stays at 1.
    QTest::keyClick(p->objX, Qt::Key_Return);
    QCOMPARE(doc->object(memo)->rect.left(), 3.0);
    QCOMPARE(picks, 1);
}

void DesignerTest::droppedFieldBecomesATextObject() {
    test::TestHome home;
    ReportDesigner d(home.folder() + QStringLiteral("/report/drop.rmf"), linesBound());
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerCanvas *canvas = d.canvas();
    const double ppm = canvas->pxPerMm();

    // the data list offers what it drags
    QTreeWidgetItem *item = fieldItem(d.dataList(), QStringLiteral("RMDBDataSet1"), QStringLiteral("amount"));
    QVERIFY(item);
    QMimeData mime;
    // The data list stores the field's expression at `Qt::UserRole + 1`. Putting it under
    // `kFieldMime` builds the same payload a real drag from the list carries.
    mime.setData(DesignerCanvas::kFieldMime, item->data(0, Qt::UserRole + 1).toString().toUtf8());
    QCOMPARE(QString::fromUtf8(mime.data(DesignerCanvas::kFieldMime)),
             QStringLiteral("[RMDBDataSet1.\"amount\"]"));

    const QPointF at = canvas->bandRect(QStringLiteral("PageHeader1")).topLeft() + QPointF(50 * ppm, 4 * ppm);
    // The canvas must accept the drag-enter for this mime type. The drop then creates the object.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
    const Band *header = d.document()->layout().band(QStringLiteral("PageHeader1"));
    QCOMPARE(header->objects.size(), 1);
    QCOMPARE(header->objects.first().text, QStringLiteral("[RMDBDataSet1.\"amount\"]"));
    // The drop point, 50 mm right and 4 mm down in the page header, becomes the new object's
    // top-left within half a millimetre, and the new object is selected.
    QVERIFY(qAbs(header->objects.first().rect.left() - 50) <= 0.5);
    QVERIFY(qAbs(header->objects.first().rect.top() - 4) <= 0.5);
    QCOMPARE(d.document()->selectedObjects(), QStringList{header->objects.first().name});
}

// What is drawn in a band is what prints there: nothing is left hanging below the bands.
void DesignerTest::objectsStayInsideTheirBands() {
    test::TestHome home;
    ReportDesigner d(home.folder() + QStringLiteral("/report/in.rmf"), linesBound());
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerDocument *doc = d.document();
    DesignerCanvas *canvas = d.canvas();
    const double ppm = canvas->pxPerMm();
    const QString memo = doc->addObject(ObjectKind::Text, QStringLiteral("MasterData1"), QRectF(10, 1, 30, 6),
                                        QStringLiteral("[RMDBDataSet1.\"sphh\"]"));

    // Moves the pointer 5 px diagonally before jumping to the target, so the gesture is a drag and
    // not a click.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(5, 5));
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    };
    struct Case {
        const char *name;
        QPointF by; // mm
        const char *band;
    } cases[] = {
        {"below every band: the last band, at its bottom", {0, 150}, "PageFooter1"},
        {"above every band: the first band, at its top", {0, -200}, "PageHeader1"},
        {"past the right margin: at the margin", {300, 0}, "PageHeader1"},
    };
    for (const Case &c : cases) {
        const QPoint from = canvas->objectRect(memo).center().toPoint();
        drag(from, from + (c.by * ppm).toPoint());
        const Band *b = doc->bandOf(memo);
        QVERIFY2(b && b->name == QLatin1String(c.band), c.name);
        const QRectF r = rectOf(d, memo);
        QVERIFY2(r.top() >= 0 && r.bottom() <= b->height + 1e-9, c.name);
        QVERIFY2(r.left() >= 0 && r.right() <= doc->layout().page.contentWidth() + 1e-9, c.name);
        QCOMPARE(r.size(), QSizeF(30, 6));
    }

    // a bottom edge dragged past the band takes the band along, in one undo step
    const QString band = doc->bandOf(memo)->name;
    const double before = doc->layout().band(band)->height;
    const QPoint corner = canvas->objectRect(memo).bottomRight().toPoint();
    // The bottom-right corner is dragged further down than the band's whole height plus 10 mm. The
    // band grows until its height equals the object's new bottom, and a single undo returns the
    // band to its earlier height.
    drag(corner, corner + QPoint(0, qRound((before + 10) * ppm)));
    QVERIFY(doc->layout().band(band)->height > before + 5);
    QVERIFY(qAbs(doc->layout().band(band)->height - rectOf(d, memo).bottom()) < 1e-9);
    d.actUndo->trigger();
    QCOMPARE(doc->layout().band(band)->height, before);

    // a picture placed by a click in the short data band makes the band as tall as the picture
    d.actPicture->trigger();
    const QRectF data = canvas->bandRect(QStringLiteral("MasterData1"));
    // A picture placed near the top of the short data band makes the band's height exactly the
    // picture's bottom edge.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (data.topLeft() + QPointF(100 * ppm, 1 * ppm)).toPoint());
    const QString pic = doc->selectedObjects().value(0);
    QCOMPARE(doc->object(pic)->kind, ObjectKind::Picture);
    QCOMPARE(doc->layout().band(QStringLiteral("MasterData1"))->height, rectOf(d, pic).bottom());

    // a double click on a text object puts the typing into its contents
    const QPoint at = canvas->objectRect(memo).center().toPoint();
    // `QTRY_VERIFY` keeps polling the event loop, because focus can reach the text box after the
    // double-click has been delivered.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
    QCOMPARE(doc->selectedObjects(), QStringList{memo});
    QTRY_VERIFY(d.properties()->objText->hasFocus());
    QTest::keyClicks(d.properties()->objText, QStringLiteral(" pcs"));
    QCOMPARE(doc->object(memo)->text, QStringLiteral("[RMDBDataSet1.\"sphh\"] pcs"));
    // and Enter does the same from the keyboard
    canvas->setFocus();
    QVERIFY(!d.properties()->objText->hasFocus());
    // With memo still selected, Return on the canvas moves focus to the text box just as the
    // double-click did.
    QTest::keyClick(canvas, Qt::Key_Return);
    QTRY_VERIFY(d.properties()->objText->hasFocus());
}

// Bands added in any order are placed by kind into printing order, around the blank layout's page
// header, data band and page footer. This works before the window is shown.
void DesignerTest::bandsKeepPrintingOrder() {
    test::TestHome home;
    ReportDesigner d(home.folder() + QStringLiteral("/report/b.rmf"), linesBound());
    Quiet q;
    q.attach(d);
    DesignerDocument *doc = d.document();
    doc->addBand(BandKind::Summary);
    doc->addBand(BandKind::ReportTitle);
    doc->addBand(BandKind::ColumnHeader);
    QStringList kinds;
    for (const Band &b : doc->layout().bands)
        kinds << bandKindName(b.kind);
    QCOMPARE(kinds, (QStringList{QStringLiteral("ReportTitle"), QStringLiteral("PageHeader"),
                                 QStringLiteral("ColumnHeader"), QStringLiteral("MasterData"),
                                 QStringLiteral("Summary"), QStringLiteral("PageFooter")}));
    // a band is chosen by its caption and deleted with its objects
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    doc->addObject(ObjectKind::Text, QStringLiteral("Summary1"), QRectF(0, 0, 30, 6), QStringLiteral("end"));
    // Clicking a band's caption selects the band, not an object. Delete then removes the band with
    // its one object, and undo restores both.
    QTest::mouseClick(d.canvas(), Qt::LeftButton, {},
                      d.canvas()->captionRect(QStringLiteral("Summary1")).center().toPoint());
    QCOMPARE(doc->selectedBand(), QStringLiteral("Summary1"));
    QTest::keyClick(d.canvas(), Qt::Key_Delete);
    QVERIFY(!doc->layout().band(QStringLiteral("Summary1")));
    d.actUndo->trigger();
    QCOMPARE(doc->layout().band(QStringLiteral("Summary1"))->objects.size(), 1);

    // the band's height follows its bottom edge
    const QRectF header = d.canvas()->bandRect(QStringLiteral("PageHeader1"));
    const double before = doc->layout().band(QStringLiteral("PageHeader1"))->height;
    // The page header's bottom edge in canvas pixels. Dragging it 5 mm lower grows the band's
    // height by about 5 mm.
    const QPoint edge(qRound(header.center().x()), qRound(header.bottom()));
    const QPoint lower = edge + QPoint(0, qRound(5 * d.canvas()->pxPerMm()));
    QTest::mousePress(d.canvas(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(d.canvas(), edge + QPoint(0, 4));
    QTest::mouseMove(d.canvas(), lower);
    QTest::mouseRelease(d.canvas(), Qt::LeftButton, {}, lower);
    QVERIFY(qAbs(doc->layout().band(QStringLiteral("PageHeader1"))->height - (before + 5)) <= 0.5);
}

void DesignerTest::missingFileOpensBlankAndUnreadableFileIsKept() {
    test::TestHome home;
    {
        // A path that does not exist opens the blank layout and creates no file. The block ends
        // this designer before the second one opens.
        ReportDesigner d(home.folder() + QStringLiteral("/report/none.rmf"), {});
        QVERIFY(!d.document()->existedOnOpen());
        QCOMPARE(d.document()->layout(), DesignerDocument::blankLayout());
        QVERIFY(!QFile::exists(home.folder() + QStringLiteral("/report/none.rmf")));
    }
    const QString bad = home.folder() + QStringLiteral("/report/bad.rmf");
    QDir().mkpath(home.folder() + QStringLiteral("/report"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a layout");
    f.close();
    ReportDesigner d(bad, {});
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // An unreadable file produces exactly one message, which may arrive after the window is shown,
    // hence the polling compare.
    QTRY_COMPARE(q.told.size(), 1);
    d.close();
    QVERIFY(!d.isVisible());
    QFile again(bad);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // After closing, the unreadable file still holds its original bytes, so opening it overwrote
    // nothing.
    QCOMPARE(again.readAll(), QByteArray("not a layout"));
}

void DesignerTest::saveAsAndClosing() {
    test::TestHome home;
    const QString path = home.folder() + QStringLiteral("/report/a.rmf");
    ReportDesigner d(path, linesBound());
    Quiet q;
    q.attach(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.document()->addObject(ObjectKind::Text, QStringLiteral("PageHeader1"), QRectF(0, 0, 40, 8),
                            QStringLiteral("报价单"));

    // Cancel keeps the designer open with its changes
    d.askSave = [](QWidget *, const QString &) { return int(QMessageBox::Cancel); };
    d.close();
    QVERIFY(d.isVisible());
    QVERIFY(d.document()->isModified());

    // 另存为 writes the new name (with the default extension) and keeps working on it
    const QString other = home.folder() + QStringLiteral("/report/b");
    // `QCOMPARE` returns from the function it sits in, so it is wrapped in a lambda of its own
    // while this one returns the new name. The prompt is offered the current path.
    d.askFileName = [&](QWidget *, const QString &current) {
        [&] { QCOMPARE(current, path); }();
        return other;
    };
    d.actSaveAs->trigger();
    // The name typed without an extension gets `.rmf`. The original path is never written, and the
    // document and title now follow the new file.
    QVERIFY(QFile::exists(other + QStringLiteral(".rmf")));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(d.document()->path(), other + QStringLiteral(".rmf"));
    QVERIFY(d.windowTitle().contains(QStringLiteral("b.rmf")));

    // Save on closing writes the file
    d.document()->addObject(ObjectKind::Line, QStringLiteral("PageHeader1"), QRectF(0, 9, 100, 0));
    // A Save answer writes on closing. The reloaded file holds both the earlier text and the line
    // added since.
    d.askSave = [](QWidget *, const QString &) { return int(QMessageBox::Save); };
    d.close();
    QVERIFY(!d.isVisible());
    Layout saved;
    QVERIFY(Layout::load(other + QStringLiteral(".rmf"), &saved));
    QCOMPARE(saved.band(QStringLiteral("PageHeader1"))->objects.size(), 2);
}

void DesignerTest::previewGetsTheBoundData() {
    test::TestHome home;
    ReportDesigner d(home.folder() + QStringLiteral("/report/v.rmf"), linesBound());
    Quiet q;
    q.attach(d);
    d.document()->addObject(ObjectKind::Text, QStringLiteral("MasterData1"), QRectF(0, 0, 30, 6),
                            QStringLiteral("[RMDBDataSet1.\"spmc\"]"));
    QString printed;
    // The replaced preview prints the layout and bindings it is handed into text. This shows the
    // preview receives the designer's unsaved layout and the bound rows.
    d.showPreview = [&](QWidget *, const Layout &layout, const DataBindings &data) {
        Report r;
        r.setLayout(layout);
        r.data() = data;
        r.prepare();
        printed = r.dumpText();
    };
    d.actPreview->trigger();
    QVERIFY2(printed.contains(QStringLiteral("陶瓷杯")) && printed.contains(QStringLiteral("玻璃碗")),
             qPrintable(printed));
    // The designer's path was never written, so a preview does not save.
    QVERIFY(!QFile::exists(d.document()->path())); // previewing saves nothing
}

// Each shipped layout prints its document over the datasets the print buttons bind: the header,
// the lines, the letterhead and the options, with no expression the engine cannot resolve.
void DesignerTest::shippedLayoutsPrintTheirDocument() {
    test::TestHome home;
    // Copies the shipped layouts into the test home, giving the `reportlst` rows and layout files
    // read below.
    installFactoryLayouts(QStringLiteral(MX_SOURCE_REPORT0));
    Connection &c = home.dm().ADOCon;
    for (const QString &kind : {QStringLiteral("bj"), QStringLiteral("outw")}) {
        c.exec(QStringLiteral("insert into %1list (intno, customername, billdate) values (:p1, :p2, :p3)")
                   .arg(kind),
               {{QStringLiteral("p1"), QStringLiteral("D0001")},
                {QStringLiteral("p2"), QStringLiteral("环球贸易公司")},
                {QStringLiteral("p3"), QDateTime(QDate(2026, 3, 5), QTime(0, 0))}});
        // Three lines per document, with `sl` of 24, 48 and 72 (sum 144) and amounts of 36 times
        // i. Both kinds share document number D0001.
        for (int i = 1; i <= 3; ++i)
            c.exec(QStringLiteral(
                       "insert into %1detail (intno, mainintno, gsbh, sphh, spmc, ss, sl, dj, amount) "
                       "values (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)")
                       .arg(kind),
                   {{QStringLiteral("p1"), QStringLiteral("L%1").arg(i)},
                    {QStringLiteral("p2"), QStringLiteral("D0001")},
                    {QStringLiteral("p3"), QStringLiteral("G%1").arg(i)},
                    {QStringLiteral("p4"), QStringLiteral("ART-%1").arg(i)},
                    {QStringLiteral("p5"), QStringLiteral("陶瓷杯")},
                    {QStringLiteral("p6"), 2.0},
                    {QStringLiteral("p7"), 24.0 * i},
                    {QStringLiteral("p8"), 1.5},
                    {QStringLiteral("p9"), 36.0 * i}});
    }

    QList<std::pair<QString, QString>> rows; // bill type, file
    // Layouts are taken in `reportfile` order. `reportid` is trimmed before it is compared.
    QSqlQuery q = c.exec(QStringLiteral("select reportid, reportfile from reportlst order by reportfile"));
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    // the data module's datasets as the print buttons point them; the letterhead and the
    // options come through their design datasets
    Tfrdm *dm = frdm();
    // The company row is renamed and `ATcompany` is reopened, so the letterhead prints the new
    // name. `Atconfig` is opened for the options.
    c.exec(QStringLiteral("update company set name=:p1"),
           {{QStringLiteral("p1"), QStringLiteral("宁波进出口有限公司")}});
    dm->ATcompany->close();
    dm->ATcompany->open();
    dm->Atconfig->open();
    int layouts = 0;
    for (const auto &[billType, file] : std::as_const(rows)) {
        // Bill type "53" selects the `bj` datasets and tables. Any other type uses the `outw`
        // ones.
        const bool quotation = billType == QLatin1String("53");
        Dataset *lines = quotation ? dm->AQbjdetail : dm->AQoutwdetail;
        Dataset *header = quotation ? dm->AQbjlist : dm->AQoutwlist;
        const QString kind = quotation ? QStringLiteral("bj") : QStringLiteral("outw");
        lines->close();
        lines->setSql(QStringLiteral("select * from %1detail where mainintno=:p1 order by intno").arg(kind));
        lines->setParam(QStringLiteral("p1"), QStringLiteral("D0001"));
        lines->open();
        header->close();
        header->setSql(QStringLiteral("select * from %1list").arg(kind));
        header->open();
        // Registers the lines dataset under 1 and the header under 2 before
        // `currentReportDatasets` gathers the bindings for the report.
        pointReportDataset(1, lines);
        pointReportDataset(2, header);
        Report r;
        QString error;
        QVERIFY2(r.loadFromFile(reportFilePath(file), &error), qPrintable(error));
        r.data() = currentReportDatasets();
        QCOMPARE(r.prepare(), 1);
        QStringList problems;
        // Warnings mentioning pictures in either language are tolerated. Any other warning fails
        // for that file.
        for (const QString &w : r.warnings())
            if (!w.contains(QStringLiteral("picture"), Qt::CaseInsensitive) &&
                !w.contains(QStringLiteral("图片")))
                problems << w;
        QVERIFY2(problems.isEmpty(), qPrintable(file + QLatin1Char(' ') + problems.join(QLatin1Char('\n'))));
        // MX_LAYOUT_SHOTS=<folder>: the printed pages, to look at
        if (const QString shots = qEnvironmentVariable("MX_LAYOUT_SHOTS"); !shots.isEmpty())
            r.renderPage(0, 100).save(QDir(shots).filePath(file + QStringLiteral(".png")));
        const QString dump = r.dumpText();
        QVERIFY2(dump.contains(QStringLiteral("环球贸易公司")), qPrintable(file));
        QVERIFY2(dump.contains(QStringLiteral("宁波进出口有限公司")), qPrintable(file));
        // Either the third line's article number or its `gsbh` value must print, so each layout
        // shows at least one line field.
        QVERIFY2(dump.contains(QStringLiteral("ART-3")) || dump.contains(QStringLiteral("G3")),
                 qPrintable(file));
        // every layout but the picture quotation sums the quantities (24 + 48 + 72)
        if (file != QLatin1String("bjdetailpic.rmf"))
            QVERIFY2(dump.contains(QStringLiteral("144")), qPrintable(file + QLatin1Char('\n') + dump));
        ++layouts;
    }
    // Exactly seven layouts must run, so a missing or extra `reportlst` row fails the test.
    QCOMPARE(layouts, 7);
}

// MX_DESIGNER_SHOT=<file.png>: the designer on a shipped layout, as a person sees it.
void DesignerTest::screenshot() {
    const QString shot = qEnvironmentVariable("MX_DESIGNER_SHOT");
    if (shot.isEmpty())
        QSKIP("MX_DESIGNER_SHOT not set");
    test::TestHome home;
    installFactoryLayouts(QStringLiteral(MX_SOURCE_REPORT0));
    // Called only for its effect of building the data module, so `currentReportDatasets` has
    // datasets to bind.
    home.dm();
    ReportDesigner d(reportFilePath(QStringLiteral("bjdetail.rmf")), currentReportDatasets());
    d.resize(1400, 860);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const Band *data = d.document()->layout().band(QStringLiteral("MasterData1"));
    // More than three objects in the data band guarantees that index 2 exists for the selection
    // below. The short wait lets the selection be painted before the grab.
    QVERIFY(data && data->objects.size() > 3);
    d.document()->select({data->objects.at(2).name});
    QTest::qWait(100);
    QVERIFY(d.grab().save(shot));
}

// Creates the application object the widgets need and runs the slots in declaration order.
QTEST_MAIN(DesignerTest)
#include "test_designer.moc"
