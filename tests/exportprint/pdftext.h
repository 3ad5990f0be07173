#pragma once
// Reads a PDF's text back the way a customer's reader does (pdftotext, poppler-utils).
#include "report/export.h"
#include "report/report.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace mx::test {

// The PDF's text as pdftotext gives it, nothing mapped; *missing when the tool is not installed.
inline QString pdfText(const QString &pdf, bool *missing = nullptr, bool layout = true) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (missing)
        *missing = tool.isEmpty();
    if (tool.isEmpty())
        return {};
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes the report to a PDF and reads its text back.
inline QString printedPdfText(report::Report &r, const QString &pdf, bool *missing = nullptr) {
    QString error;
    if (!report::exportPdf(r, pdf, &error))
        return QStringLiteral("<no PDF: %1>").arg(error);
    return pdfText(pdf, missing);
}

} // namespace mx::test
