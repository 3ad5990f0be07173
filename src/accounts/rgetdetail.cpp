/*
 * Lays out and fills the voucher of the money documents. buildLayout makes a portrait form with
 * three parts: a header (title, party, page number and the document's fields from AQoutlist),
 * ruled line columns over AQoutdetail, and a summary of four header figures, the remark and the
 * signature captions. Each Tfrrgetdetail installs its own copy of that layout. prepareMoneyVoucher
 * binds the sources, rewrites captions and bindings by object name for payments and transfers,
 * prepares the report to get the page count, and then fills in the page total, the operator and
 * the title. printMoneyVoucher wraps this for a dataset-backed editor.
 */
#include "rgetdetail.h"

#include "data/dm.h"
#include "domestic/rroutdetail.h"
#include "report/datasource.h"
#include "report/expr.h"
#include "shell/session.h"

namespace mx {

using namespace report;

namespace {

// The detail band and each line cell share this height, so the ruled cells fill the row exactly.
constexpr double kRowHeight = 6;

using docform::label;

QString fieldOf(const QString &source, const QString &field) {
    return QStringLiteral("[%1.\"%2\"]").arg(source, field);
}
QString headerField(const char *field) {
    return fieldOf(QStringLiteral("AQoutlist"), QString::fromLatin1(field));
}
QString lineField(const char *field) {
    return fieldOf(QStringLiteral("AQoutdetail"), QString::fromLatin1(field));
}

// The display format of the money line cells and of the four summary figures.
const QString kMoney = QStringLiteral("0.00");

Layout buildLayout() {
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    l.page.landscape = false;
    l.page.margins = QMarginsF(10, 10, 10, 10);
    const double W = l.page.contentWidth(); // 190

    // Two label rows fill the 32 mm header, at y 13 and y 20, below the 11 mm title.
    Band header = makeBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 32);
    header.objects << label(QStringLiteral("QRLabel15"), 0, 0, W, 11, QStringLiteral("收款单"),
                            HAlign::Center, 16, true);
    header.objects << label(QStringLiteral("QRLabel26"), 0, 13, 20, 6, QStringLiteral("客户名称:"));
    header.objects << label(QStringLiteral("QRDBText12"), 20, 13, 70, 6, headerField("customername"));
    header.objects << label(QStringLiteral("QRLabel12"), 92, 13, 18, 6, QStringLiteral("联系电话:"));
    header.objects << label(QStringLiteral("QRDBText13"), 110, 13, 40, 6, headerField("tel"));
    header.objects << label(QStringLiteral("QRLabel9"), 160, 13, 8, 6, QStringLiteral("第"), HAlign::Right);
    header.objects << label(QStringLiteral("QRSysData1"), 168, 13, 12, 6, QStringLiteral("[PAGE#]"),
                            HAlign::Center);
    header.objects << label(QStringLiteral("QRLabel10"), 180, 13, W - 180, 6, QStringLiteral("页"));
    header.objects << label(QStringLiteral("QRLabel16"), 0, 20, 20, 6, QStringLiteral("结帐编号:"));
    header.objects << label(QStringLiteral("QRDBText14"), 20, 20, 40, 6, headerField("djh"));
    header.objects << label(QStringLiteral("QRLabel11"), 62, 20, 12, 6, QStringLiteral("单号:"));
    header.objects << label(QStringLiteral("QRDBText11"), 74, 20, 30, 6, headerField("intno"));
    header.objects << label(QStringLiteral("QRLabel17"), 106, 20, 12, 6, QStringLiteral("日期:"));
    ReportObject date = label(QStringLiteral("QRDBText15"), 118, 20, 36, 6, headerField("billdate"));
    // Only the date gets a display format; the other header fields print as their values read.
    date.format = QStringLiteral("yyyy-mm-dd");
    header.objects << date;
    // 共  页 is a placeholder; prepareMoneyVoucher replaces it with the page count after preparing.
    header.objects << label(QStringLiteral("QRLabel22"), 156, 20, W - 156, 6, QStringLiteral("共  页"),
                            HAlign::Right);

    struct Column {
        const char *labelName, *caption, *textName, *field;
        double width;
        HAlign align;
        bool money;
    };
    // prepareMoneyVoucher finds these objects by name, so renaming one here breaks the
    // relabelling. The fixed widths add up to 154 mm, so the remark column gets 190 - 154 = 36 mm.
    const Column cols[] = {
        {"QRLabel1", "银行编号", "QRDBText1", "sphh", 26, HAlign::Left, false},
        {"QRLabel2", "银行名称", "QRDBText2", "spmc", 48, HAlign::Left, false},
        {"QRLabel3", "金额", "QRDBText3", "amount", 26, HAlign::Right, true},
        {"QRLabel4", "增减款项", "QRDBText4", "deduck", 26, HAlign::Right, true},
        {"QRLabel5", "累计结余", "QRDBText5", "rest", 28, HAlign::Right, true},
        {"QRLabel6", "备注", "QRDBText6", "remark", 0, HAlign::Center, false},
    };
    Band colHeader = makeBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    Band detail = makeBand(QStringLiteral("DetailBand1"), BandKind::MasterData, kRowHeight, QStringLiteral("AQoutdetail"));
    double x = 0;
    bool firstCol = true;
    for (const Column &c : cols) {
        const double w = c.width > 0 ? c.width : W - x;
        ReportObject cap =
            label(QString::fromLatin1(c.labelName), x, 0, w, 7, QString::fromUtf8(c.caption), HAlign::Center);
        // Caption cells are framed on all four sides. Line cells draw only their right and bottom
        // rules, plus a left rule on the first column, so neighbouring cells share a single rule.
        cap.frame.left = cap.frame.right = cap.frame.top = cap.frame.bottom = true;
        colHeader.objects << cap;
        ReportObject t =
            label(QString::fromLatin1(c.textName), x, 0, w, kRowHeight, lineField(c.field), c.align);
        if (c.money)
            t.format = kMoney;
        t.frame.right = true;
        t.frame.bottom = true;
        t.frame.left = firstCol;
        detail.objects << t;
        x += w;
        firstCol = false;
    }

    Band summary = makeBand(QStringLiteral("SummaryBand1"), BandKind::Summary, 34);
    struct Pair {
        const char *labelName, *caption, *textName, *field;
    };
    // The four figures are fields of the document's header, not sums computed over the lines.
    const Pair totals[] = {{"QRLabel19", "上期余额:", "QRDBText40", "balance"},
                           {"QRLabel24", "收款金额:", "QRDBText41", "amount"},
                           {"QRLabel27", "增减款项:", "QRDBText42", "deduck"},
                           {"QRLabel28", "结余:", "QRDBText43", "rest"}};
    // Each pair gets 190 / 4 = 47.5 mm: an 18 mm caption, a 27.5 mm value, and a 2 mm gap before
    // the next pair.
    const double pairW = W / 4;
    int n = 0;
    for (const Pair &p : totals) {
        summary.objects << label(QString::fromLatin1(p.labelName), n * pairW, 2, 18, 6,
                                 QString::fromUtf8(p.caption));
        ReportObject v =
            label(QString::fromLatin1(p.textName), n * pairW + 18, 2, pairW - 20, 6, headerField(p.field));
        v.format = kMoney;
        summary.objects << v;
        ++n;
    }
    summary.objects << label(QStringLiteral("QRLabel30"), 0, 10, 20, 6, QStringLiteral("附加说明:"));
    // The remark runs from y 10 to y 22, wrapping from the top. This keeps it above the signature
    // captions at y 25.
    ReportObject remark = label(QStringLiteral("QRDBText50"), 20, 10, W - 20, 12, headerField("remark"));
    remark.wordWrap = true;
    remark.vAlign = VAlign::Top;
    summary.objects << remark;
    summary.objects << label(QStringLiteral("QRLabel34"), 0, 25, 16, 6, QStringLiteral("制表人:"));
    // This object starts empty and is filled with the operator's name by prepareMoneyVoucher.
    summary.objects << label(QStringLiteral("QRLabel25"), 16, 25, 50, 6, QString());
    summary.objects << label(QStringLiteral("QRLabel33"), 110, 25, 20, 6, QStringLiteral("收款人："));

    l.bands << header << colHeader << detail << summary;
    return l;
}

} // namespace

Tfrrgetdetail::Tfrrgetdetail() {
    Qreport.setLayout(buildLayout());
}

void Tfrrgetdetail::setCaption(const QString &object, const QString &text) {
    docform::setObjectText(Qreport, object, text);
}

QString Tfrrgetdetail::caption(const QString &object) const {
    return docform::objectText(Qreport, object);
}

void Tfrrgetdetail::bindField(const QString &object, const QString &source, const QString &field) {
    // A data text is an ordinary text whose content is [source."field"], so rebinding one only
    // rewrites its text.
    setCaption(object, fieldOf(source, field));
}

int prepareMoneyVoucher(Tfrrgetdetail &form, DocKind kind, std::shared_ptr<DataSource> header,
                        std::shared_ptr<DataSource> lines, std::shared_ptr<DataSource> company,
                        const QString &operatorName) {
    Report &r = form.Qreport;
    r.data().bind(QStringLiteral("AQoutlist"), header);
    r.data().bind(QStringLiteral("AQoutdetail"), lines);
    r.data().bind(QStringLiteral("ATcompany"), company);

    const QString detail = QStringLiteral("AQoutdetail");
    // Receipt is the default: any kind other than Payment or Transfer keeps the layout's own
    // captions and bindings and puts 收款单 in the title.
    QString word = QStringLiteral("收款单");
    if (kind == DocKind::Payment) {
        word = QStringLiteral("付款单");
        form.setCaption(QStringLiteral("QRLabel26"), QStringLiteral("供应商名:"));
        form.setCaption(QStringLiteral("QRLabel24"), QStringLiteral("付款金额:"));
    } else if (kind == DocKind::Transfer) {
        word = QStringLiteral("转帐单");
        form.setCaption(QStringLiteral("QRLabel26"), QStringLiteral("转入银行:"));
        form.setCaption(QStringLiteral("QRLabel1"), QStringLiteral("转出银行编号:"));
        form.setCaption(QStringLiteral("QRLabel2"), QStringLiteral("转出银行名称:"));
        form.setCaption(QStringLiteral("QRLabel3"), QStringLiteral("转出金额:"));
        form.setCaption(QStringLiteral("QRLabel4"), QStringLiteral("转入金额:"));
        form.setCaption(QStringLiteral("QRLabel6"), QStringLiteral("汇率:"));
        // For a transfer, the 转入金额 column shows the line's pay field instead of deduck, the 汇率
        // column shows rebate instead of remark, and the summary figure QRDBText41 shows the
        // header's pay instead of amount.
        form.bindField(QStringLiteral("QRDBText4"), detail, QStringLiteral("pay"));
        form.bindField(QStringLiteral("QRDBText6"), detail, QStringLiteral("rebate"));
        form.setCaption(QStringLiteral("QRLabel24"), QStringLiteral("转入金额:"));
        form.bindField(QStringLiteral("QRDBText41"), QStringLiteral("AQoutlist"), QStringLiteral("pay"));
    }

    // All relabelling is done before prepare. The page total can only be filled in afterwards,
    // because prepare is what returns it.
    const int pages = r.prepare();
    form.setCaption(QStringLiteral("QRLabel22"), QStringLiteral("共  %1 页").arg(pages));
    form.setCaption(QStringLiteral("QRLabel25"), operatorName);
    form.setCaption(QStringLiteral("QRLabel15"),
                    defaultText(docform::currentValue(company.get(), "name")).trimmed() + word);
    r.setTitle(QStringLiteral("Marvix打印预览"));
    return pages;
}

void printMoneyVoucher(Tfrdm &dm, DocKind kind, Dataset *header, Dataset *lines,
                       const std::function<void(Tfrrgetdetail &)> &show) {
    // The company dataset is opened only when it is closed, so the title and the ATcompany fields
    // have a row to read.
    if (!dm.ATcompany->isActive())
        dm.ATcompany->open();
    Tfrrgetdetail form;
    prepareMoneyVoucher(form, kind, std::make_shared<DatasetSource>(header), std::make_shared<DatasetSource>(lines),
                        std::make_shared<DatasetSource>(dm.ATcompany), session().rmxm);
    // The form lives on this function's stack and cannot be copied, so show must use it before
    // returning. Without a show, the prepared form is simply discarded.
    if (show)
        show(form);
}

} // namespace mx
