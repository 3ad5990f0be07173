#pragma once
#include "report/layout.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace mx::report {

class DesignerDocument;

// The property panel: the page setup when nothing is chosen, the band's settings when a band
// is, the object's when objects are (changes apply to every chosen object; position and size
// to a single one). Each edit is one undo step; typing in one field merges into one step.
class DesignerProperties : public QWidget {
    Q_OBJECT
public:
    explicit DesignerProperties(DesignerDocument *doc, QWidget *parent = nullptr);

    // Names a layout may use for a data band's source (the bound datasets).
    void setSourceNames(const QStringList &names);

    // Object page
    QLabel *objTitle;
    QLineEdit *objName;
    QDoubleSpinBox *objX, *objY, *objW, *objH;
    QCheckBox *objVisible, *objStretch, *objWrap;
    QPlainTextEdit *objText;
    QComboBox *fontFamily;
    QDoubleSpinBox *fontSize;
    QToolButton *fontBold, *fontItalic, *fontUnderline;
    QPushButton *fontColor;
    QComboBox *hAlign, *vAlign;
    QComboBox *numberFormat;
    QCheckBox *frameLeft, *frameTop, *frameRight, *frameBottom;
    QDoubleSpinBox *frameWidth;
    QPushButton *fillColor;
    QComboBox *pictureSource, *pictureScale;
    QLineEdit *picture;
    QDoubleSpinBox *lineWidth;
    QPushButton *lineColor;
    QComboBox *barcodeType;
    QCheckBox *barcodeText;

    // Band page
    QLabel *bandTitle;
    QLineEdit *bandName;
    QDoubleSpinBox *bandHeight;
    QComboBox *bandDataset;
    QLineEdit *bandMasterField, *bandDetailField, *bandCondition, *bandGroup;
    QCheckBox *bandStretch, *bandNewPage;

    // Page setup
    QLineEdit *pageTitle;
    QComboBox *paper;
    QDoubleSpinBox *paperW, *paperH;
    QCheckBox *landscape;
    QDoubleSpinBox *marginL, *marginT, *marginR, *marginB;

    // How colours are chosen; tests replace it. Returns an invalid colour on cancel.
    std::function<QColor(QWidget *parent, const QColor &initial)> pickColor;

public slots:
    void refresh();

private:
    QWidget *buildObjectPage();
    QWidget *buildBandPage();
    QWidget *buildPagePage();
    // Applies a change to every chosen object as one undo step.
    void applyToObjects(const QString &key, const std::function<void(ReportObject &)> &f,
                        bool mergeTyping = false);
    void applyToBand(const QString &key, const std::function<void(Band &)> &f, bool mergeTyping = false);
    void applyToPage(const QString &key, const std::function<void(Layout &)> &f, bool mergeTyping = false);
    void showRowsFor(ObjectKind kind);
    void setButtonColour(QPushButton *b, const QColor &c);

    DesignerDocument *m_doc;
    QStackedWidget *m_stack;
    QWidget *m_objectPage, *m_bandPage, *m_pagePage;
    QFormLayout *m_objForm, *m_bandForm, *m_pageForm;
    QWidget *m_fontRow, *m_frameRow, *m_fillRow, *m_lineRow;
    bool m_updating = false;
};

} // namespace mx::report
