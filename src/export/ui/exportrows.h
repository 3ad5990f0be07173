#pragma once
// What the export editors and lists write besides the commands of the rules folder: a new document,
// a new line, the customer looked up by code, a sample by code or barcode, the header saved by 退回,
// the closing housekeeping and the order reminder. No widgets here.
#include "export/exportdocs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mx {

class Connection;

// The editor window class, the list window class, the rights keys and the picker code of a kind.
struct ExportWindowInfo {
    QString editorClass; // Tfrbjdetail ...
    QString editorCaption;
    QString listClass; // Tfrbjlist ...
    QString listCaption;
    QString editorRights; // bjdetail ...
    QString listRights;   // bjlist ...
    int callerCode;       // 53, 10, 51
};
const ExportWindowInfo &exportWindow(ExportKind kind);
ExportKind exportKindOfBillType(const QString &billType); // "53", "10", "51"

// 新开单: the header stored at once with its number, today's date, unposted; returns the number.
QString createExportDocument(Connection &c, ExportKind kind, const QDate &today);

// 添加: one empty line under a new key of the whole line table; returns the key.
QString addExportLine(Connection &c, ExportKind kind, const QString &docNo);

// Closing: the lines the editor added to this document (`addedKeys`) that are still without a
// name, only while the document is unposted; another PC's editor's blank lines stay.
int deleteEmptyExportLines(Connection &c, ExportKind kind, const QString &docNo, const QStringList &addedKeys);

// Leaving the customer code: the customer whose code equals the text exactly; when found its key,
// code, name, contact, telephone, fax and address go into the header. Its currency and rate are
// read for the boxes, which the header takes at the next 刷新.
struct ExportCustomer {
    bool found = false;
    QString intno, id, name, persondeal, hbzl;
    double sprate = 0;
};
ExportCustomer lookupExportCustomer(Connection &c, ExportKind kind, const QString &docNo,
                                    const QString &code);

// The sample a line takes by company code, else by barcode (the code read back must equal the text):
// the line columns it fills, ss := 1 included; empty when no sample has the text.
QVariantMap sampleLineFields(Connection &c, ExportKind kind, const QString &code);

// The columns of a line that a picker may set (the line tables' own columns, key columns excluded).
const QStringList &pickableLineColumns(ExportKind kind);

// 退回 of a document opened new that nobody filled (no line names anything, picks a sample or
// holds a quantity or price): it goes with its lines, unposted only, so that no empty numbered
// document stays in every PC's list; an export order gives its number back, as its 作废 does.
// Returns whether it went.
bool discardUnfilledNewExportDoc(Connection &c, ExportKind kind, const QString &docNo);

// 退回: the header columns the operator changed (`columns`: customerid, customername, persondeal,
// billdate, remark, employee, hbzl, hbhl; the quotation's trademeans and bgport; the order's
// outdate and djh) from the boxes; the others are not written.
void saveExportHeader(Connection &c, ExportKind kind, const QString &docNo, const ExportBoxes &b,
                      const QStringList &columns);
// 退回 of a new quotation or shipping document left without lines: the header goes (its number
// stays used).
void deleteExportHeader(Connection &c, ExportKind kind, const QString &docNo);

// The order list's reminder entries.
void setOrderReminder(Connection &c, const QString &docNo, bool awake, double terms);

// Lines of a document (the editor's order).
int exportLineCount(Connection &c, ExportKind kind, const QString &docNo);
// Whether the document's header is still stored: another PC may have voided it.
bool isExportDocStored(Connection &c, ExportKind kind, const QString &docNo);

} // namespace mx
