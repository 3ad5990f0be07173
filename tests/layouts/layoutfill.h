#pragma once
// What the layout tests share: a fresh program folder with the shipped layouts installed, and the
// text of a print as a reader gets it back from the PDF.
#include "../exportprint/pdftext.h"
#include "report/report.h"
#include "report/reportfiles.h"
#include "support/testhome.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace mx::test {

inline QString squeezed(QString s) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return s.remove(blanks);
}

class LayoutFolder : public ::testing::Test {
protected:
    TestHome home;
    Connection &c = home.dm().ADOCon;
    QStringList installed;

    void SetUp() override { installed = installFactoryLayouts(QStringLiteral(MX_SHIPPED_REPORT0)); }

    // The report printed to a PDF and read back; "<no pdftotext>" when the tool is missing. With
    // MX_LAYOUT_PNG_DIR set, the first page is also kept there as a picture.
    QString printed(report::Report &r, const QString &name) {
        const QString pdf = QDir(home.folder()).filePath(name + QStringLiteral(".pdf"));
        bool missing = false;
        const QString text = printedPdfText(r, pdf, &missing);
        if (missing)
            return QStringLiteral("<no pdftotext>");
        const QString pngDir = qEnvironmentVariable("MX_LAYOUT_PNG_DIR");
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (!pngDir.isEmpty() && !tool.isEmpty()) {
            QDir().mkpath(pngDir);
            QProcess::execute(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                     QDir(pngDir).filePath(name)});
        }
        return text;
    }
};

} // namespace mx::test
