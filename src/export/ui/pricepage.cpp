/*
 * The quote-pricing tab of an export editor. It reads the current line's factory price, carton
 * quantity and carton volume, plus the setup figures: currency, rate, container volume and costs,
 * sales rate and commission rate. It passes them to computeQuotePricing and spreads the result
 * over read-only boxes in yuan and in the foreign currency. showPage fills the inputs from the
 * editor and recalculates, and pickClick writes the foreign quote back into the line together with
 * the currency and rate. While the order header is posted nothing is calculated or written.
 * m_filling mutes the handlers while the page sets its own combo text, and m_currencyLookedUp
 * keeps the same currency name from being looked up twice.
 */
#include "pricepage.h"

#include "data/errors.h"
#include "data/format.h"
#include "admin/ui/admindialogs.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "export/shippingterms.h"
#include "exportdetail.h"
#include "shell/ui/prompts.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

namespace mx {

namespace {
// Formats with d decimals and no grouping, e.g. fixed(7.6, 2) gives "7.60" and fixed(12.0, 0)
// gives "12".
QString fixed(double v, int d) {
    return QString::number(v, 'f', d);
}
} // namespace

QuotePricePage::QuotePricePage(ExportEditor *editor) : QWidget(editor), m_editor(editor) {
    setObjectName(QStringLiteral("TabSheet2"));
    // One validator is shared by every numeric box. It admits digits and dots only, so an empty
    // text passes, and a text like "1.2.3" passes too and is left to the parsing in
    // computeQuotePricing.
    auto *numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    // Builds a named line edit with a starting text. Result boxes pass ro so they can only be
    // filled by calculateClick.
    auto line = [this](const QString &name, const QString &text, bool ro = false) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setReadOnly(ro);
        return e;
    };
    auto *setup = new QGroupBox(QStringLiteral("参数设置"), this);
    auto *g1 = new QGridLayout(setup);
    cbhbzl = new QComboBox(this);
    cbhbzl->setObjectName(QStringLiteral("cbhbzl"));
    cbhbzl->setEditable(true);
    // a name typed is looked up, never added to the list of the currencies
    cbhbzl->setInsertPolicy(QComboBox::NoInsert);
    cbhbzl->addItem(QStringLiteral("USD"));
    ehbhl = line(QStringLiteral("ehbhl"), QStringLiteral("7.60"));
    etjunit = line(QStringLiteral("etjunit"), QStringLiteral("立方米"));
    Cbhjtype = new QComboBox(this);
    Cbhjtype->setObjectName(QStringLiteral("Cbhjtype"));
    Cbhjtype->setEditable(true);
    Cbhjtype->addItems({QStringLiteral("20\"柜"), QStringLiteral("40\"柜"), QStringLiteral("40\"HQ"),
                        QStringLiteral("45\"柜")});
    // Index 1 is 40"柜, which agrees with the starting volume of 56 in epctj. This runs before
    // containerChanged is connected, so it sets nothing else.
    Cbhjtype->setCurrentIndex(1);
    epctj = line(QStringLiteral("epctj"), QStringLiteral("56"));
    epcyh = line(QStringLiteral("epcyh"), QStringLiteral("300"));
    epcbgh = line(QStringLiteral("epcbgh"), QStringLiteral("300"));
    epcbsh = line(QStringLiteral("epcbsh"), QStringLiteral("250"));
    epcqth = line(QStringLiteral("epcqth"), QStringLiteral("500"));
    // Read-only per-container cost total, written from the result's C.
    epchyhj = line(QStringLiteral("epchyhj"), QStringLiteral("0"), true);
    cbsprate = new QComboBox(this);
    cbsprate->setObjectName(QStringLiteral("cbsprate"));
    cbsprate->setEditable(true);
    for (int i = 1; i <= 10; ++i)
        cbsprate->addItem(QString::number(i));
    for (int i = 15; i <= 60; i += 5)
        cbsprate->addItem(QString::number(i));
    // Set before the change signals are connected, so building the page triggers no calculation.
    cbsprate->setCurrentText(QStringLiteral("8"));
    const QList<QPair<QString, QWidget *>> setupRows = {
        {QStringLiteral("货币种类"), cbhbzl},      {QStringLiteral("货币汇率"), ehbhl},
        {QStringLiteral("计量单位"), etjunit},     {QStringLiteral("货柜类型"), Cbhjtype},
        {QStringLiteral("每柜体积"), epctj},       {QStringLiteral("每柜运费"), epcyh},
        {QStringLiteral("报关费用"), epcbgh},      {QStringLiteral("保险费用"), epcbsh},
        {QStringLiteral("其它费用"), epcqth},      {QStringLiteral("每柜费用合计"), epchyhj},
        {QStringLiteral("销售点率 (%)"), cbsprate}};
    for (int i = 0; i < setupRows.size(); ++i) {
        g1->addWidget(new QLabel(setupRows[i].first, this), i, 0);
        g1->addWidget(setupRows[i].second, i, 1);
    }

    auto *product = new QGroupBox(QStringLiteral("产品资料"), this);
    auto *g2 = new QGridLayout(product);
    edj_j = line(QStringLiteral("edj_j"), {});
    esl_s = line(QStringLiteral("esl_s"), {});
    esptj = line(QStringLiteral("esptj"), {});
    g2->addWidget(new QLabel(QStringLiteral("出厂价格"), this), 0, 0);
    g2->addWidget(edj_j, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("每箱装量"), this), 1, 0);
    g2->addWidget(esl_s, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("外箱体积"), this), 2, 0);
    g2->addWidget(esptj, 2, 1);

    auto *results = new QGroupBox(QStringLiteral("计算结果"), this);
    auto *g3 = new QGridLayout(results);
    g3->addWidget(new QLabel(QStringLiteral("人民币"), this), 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("外币"), this), 0, 2);
    // Adds one result row with a yuan box and a foreign box, both starting at "0" and read-only.
    // Blue text marks the two quote rows, the unit quote and the per-container quote.
    auto pair = [&](int row, const QString &label, QLineEdit *&r, const QString &rn, QLineEdit *&w,
                    const QString &wn, bool blue = false) {
        r = line(rn, QStringLiteral("0"), true);
        w = line(wn, QStringLiteral("0"), true);
        if (blue)
            for (QLineEdit *e : {r, w}) {
                QPalette p = e->palette();
                p.setColor(QPalette::Text, Qt::blue);
                e->setPalette(p);
            }
        g3->addWidget(new QLabel(label, this), row, 0);
        g3->addWidget(r, row, 1);
        g3->addWidget(w, row, 2);
    };
    pair(1, QStringLiteral("每个费用"), Esphyr, QStringLiteral("Esphyr"), esphyw, QStringLiteral("esphyw"));
    pair(2, QStringLiteral("成本价"), espcbjr, QStringLiteral("espcbjr"), espcbjw, QStringLiteral("espcbjw"));
    pair(3, QStringLiteral("订货报价"), espdjr, QStringLiteral("espdjr"), espdjw, QStringLiteral("espdjw"),
         true);
    pair(4, QStringLiteral("每箱成本价"), epcscbjr, QStringLiteral("epcscbjr"), epcscbjw,
         QStringLiteral("epcscbjw"));
    pair(5, QStringLiteral("每柜成本价"), epccbjr, QStringLiteral("epccbjr"), epccbjw,
         QStringLiteral("epccbjw"));
    pair(6, QStringLiteral("每柜订货价"), epcdjr, QStringLiteral("epcdjr"), epcdjw, QStringLiteral("epcdjw"),
         true);
    epcss = line(QStringLiteral("epcss"), QStringLiteral("0"), true);
    g3->addWidget(new QLabel(QStringLiteral("每柜大约箱数"), this), 7, 0);
    g3->addWidget(epcss, 7, 1);

    auto *margin = new QGroupBox(QStringLiteral("毛利计算"), this);
    auto *g4 = new QGridLayout(margin);
    cbyjl = new QComboBox(this);
    cbyjl->setObjectName(QStringLiteral("cbyjl"));
    cbyjl->setEditable(true);
    cbyjl->addItems({"0.1", "0.2", "0.5", "0.8"});
    for (int i = 1; i <= 10; ++i)
        cbyjl->addItem(QString::number(i));
    cbyjl->setCurrentText(QStringLiteral("1"));
    g4->addWidget(new QLabel(QStringLiteral("佣金率 (%)"), this), 0, 0);
    g4->addWidget(cbyjl, 0, 1);
    // The margin rows repeat the unit cost and quote next to the totals, the margin and the margin
    // rate, so they are refilled from the same result fields.
    auto mpair = [&](int row, const QString &label, QLineEdit *&r, const QString &rn, QLineEdit *&w,
                     const QString &wn) {
        r = line(rn, QStringLiteral("0"), true);
        w = line(wn, QStringLiteral("0"), true);
        g4->addWidget(new QLabel(label, this), row, 0);
        g4->addWidget(r, row, 1);
        g4->addWidget(w, row, 2);
    };
    mpair(1, QStringLiteral("成本价"), Edit18, QStringLiteral("Edit18"), Edit19, QStringLiteral("Edit19"));
    mpair(2, QStringLiteral("订货报价"), Edit20, QStringLiteral("Edit20"), Edit21, QStringLiteral("Edit21"));
    mpair(3, QStringLiteral("总成本价"), Edit22, QStringLiteral("Edit22"), Edit23, QStringLiteral("Edit23"));
    mpair(4, QStringLiteral("毛利"), Edit24, QStringLiteral("Edit24"), Edit25, QStringLiteral("Edit25"));
    Edit26 = line(QStringLiteral("Edit26"), QStringLiteral("0"), true);
    g4->addWidget(new QLabel(QStringLiteral("毛利率 (%)"), this), 5, 0);
    g4->addWidget(Edit26, 5, 1);

    calcButton = new QPushButton(QStringLiteral("计算报价"), this);
    pickButton = new QPushButton(QStringLiteral("选取报价"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(setup, 0, 0, 2, 1);
    grid->addWidget(product, 0, 1);
    grid->addWidget(results, 1, 1);
    grid->addWidget(margin, 0, 2, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(calcButton);
    buttons->addWidget(pickButton);
    grid->addLayout(buttons, 2, 0, 1, 3);

    // The event filter gives these boxes the FocusOut handling in eventFilter, where the setup
    // boxes get their "0".
    for (QLineEdit *e : {edj_j, esl_s, esptj, ehbhl, epctj, epcyh, epcbgh, epcbsh, epcqth}) {
        e->setValidator(numbers);
        e->installEventFilter(this);
    }
    for (QComboBox *c : {cbsprate, cbyjl})
        c->lineEdit()->setValidator(numbers);
    KeyChain::installArrows(
        this, {cbhbzl, ehbhl, etjunit, Cbhjtype, epctj, epcyh, epcbgh, epcbsh, epcqth, cbsprate});

    // Each handler's error goes through the editor's guarded, so a failing calculation reaches the
    // error window instead of escaping the signal.
    auto guarded = [this](const std::function<void()> &f) { m_editor->guarded(f); };
    connect(calcButton, &QPushButton::clicked, this,
            [this, guarded] { guarded([this] { calculateClick(); }); });
    connect(pickButton, &QPushButton::clicked, this, [this, guarded] { guarded([this] { pickClick(); }); });
    // Changing the sales or commission rate recalculates at once, except while m_filling is set.
    for (QComboBox *c : {cbsprate, cbyjl})
        connect(c, &QComboBox::currentTextChanged, this, [this, guarded] {
            if (!m_filling)
                guarded([this] { calculateClick(); });
        });
    // the currency is looked up once it is chosen from the list or the box is left, not while a
    // name is being typed
    connect(cbhbzl, &QComboBox::activated, this, [this, guarded] {
        // The chosen name is recorded before the lookup, so a later focus-out on the same name
        // does not look it up again.
        m_currencyLookedUp = cbhbzl->currentText();
        guarded([this] { currencyChanged(); });
    });
    // FocusOut on the currency box is caught in eventFilter, which treats leaving the box like
    // pressing Return.
    cbhbzl->installEventFilter(this);
    connect(cbhbzl->lineEdit(), &QLineEdit::returnPressed, this, [this, guarded] {
        if (!m_filling)
            guarded([this] { currencyTyped(); });
    });
    // Not guarded, since containerChanged only copies a volume into epctj.
    connect(Cbhjtype, &QComboBox::currentTextChanged, this, [this] { containerChanged(); });
}

// True only when the header is open and its pass flag is set. Both calculateClick and pickClick
// stop on it.
bool QuotePricePage::posted() const {
    return m_editor->header()->isActive() && m_editor->header()->value(QStringLiteral("pass")).toBool();
}

void QuotePricePage::showPage() {
    Dataset *lines = m_editor->lines();
    // With no current line the page keeps whatever it showed before.
    if (!lines->isActive() || lines->isEmpty())
        return;
    // The editor's currency becomes the looked-up name, so leaving the box unchanged keeps the
    // editor's rate and does not replace it with the table's rate.
    m_filling = true;
    cbhbzl->setCurrentText(m_editor->currencyEdit->text());
    m_currencyLookedUp = cbhbzl->currentText();
    m_filling = false;
    // The rate comes from the editor's own field, not from the currency table.
    ehbhl->setText(m_editor->rateEdit->text());
    edj_j->setText(fixed(lines->value(QStringLiteral("dj_j")).toDouble(), 3));
    esl_s->setText(fixed(lines->value(QStringLiteral("sl_s")).toDouble(), 0));
    esptj->setText(fixed(lines->value(QStringLiteral("sptj")).toDouble(), 3));
    // Recalculates from the line just loaded. On a posted order this returns at once, and the
    // result boxes keep their earlier figures.
    calculateClick();
    ehbhl->setFocus();
}

QuotePricingInput QuotePricePage::input() const {
    QuotePricingInput in;
    in.P = edj_j->text();
    in.Q = esl_s->text();
    in.V = esptj->text();
    in.R = ehbhl->text();
    in.T = epctj->text();
    in.freight = epcyh->text();
    in.customs = epcbgh->text();
    in.insurance = epcbsh->text();
    in.other = epcqth->text();
    in.M = cbsprate->currentText();
    in.K = cbyjl->currentText();
    return in;
}

// Every result is a string produced by computeQuotePricing. This method only places the strings in
// their boxes.
void QuotePricePage::calculateClick() {
    if (posted())
        return;
    const QuotePricingResult r = computeQuotePricing(input());
    // On a refused input every result box is emptied before the message shows.
    if (r.refused) {
        // no figures of an earlier line stay behind for 选取报价 to write
        for (QLineEdit *e : resultBoxes())
            e->clear();
        inform(m_editor, r.message);
        return;
    }
    epchyhj->setText(r.C);
    epcss->setText(r.N);
    epccbjr->setText(r.containerCostR);
    epcscbjr->setText(r.cartonCostR);
    Esphyr->setText(r.feeR);
    espcbjr->setText(r.costR);
    espdjr->setText(r.priceR);
    epcdjr->setText(r.containerPriceR);
    epccbjw->setText(r.containerCostW);
    epcscbjw->setText(r.cartonCostW);
    espcbjw->setText(r.costW);
    espdjw->setText(r.priceW);
    epcdjw->setText(r.containerPriceW);
    esphyw->setText(r.feeW);
    // The margin block reuses the unit cost and quote and adds the totals, the margin and the
    // rate.
    Edit18->setText(r.costR);
    Edit19->setText(r.costW);
    Edit20->setText(r.priceR);
    Edit21->setText(r.priceW);
    Edit22->setText(r.totalCostR);
    Edit23->setText(r.totalCostW);
    Edit24->setText(r.marginR);
    Edit25->setText(r.marginW);
    Edit26->setText(r.marginRate);
}

void QuotePricePage::pickClick() {
    Dataset *lines = m_editor->lines();
    // Only a writable, unposted current line can take the quote.
    if (!lines->isActive() || lines->isEmpty() || posted() || !m_editor->lineWritable())
        return;
    if (!Prompts::current().confirm(m_editor, QStringLiteral("提示?"),
                                    QStringLiteral("是否将计算报价替换该产品单价?")))
        return;
    // worked out again at the rate and figures shown: a currency or rate changed since the last
    // 计算报价 would otherwise write the earlier rate's price under the new currency
    calculateClick();
    double price = 0;
    try {
        // An empty foreign quote, for instance after a refused calculation has cleared it, or one
        // that fails to parse, writes nothing, and the currency and rate also stay as they were.
        if (espdjw->text().trimmed().isEmpty())
            return;
        price = parseNumberText(espdjw->text());
    } catch (const ConvertError &) {
        return;
    }
    // The price goes into dj first, and then the editor takes this page's currency and rate, so
    // the line's price and the order's currency agree.
    m_editor->setCurrentLineFields({{QStringLiteral("dj"), price}});
    m_editor->currencyEdit->setText(cbhbzl->currentText());
    m_editor->rateEdit->setText(ehbhl->text());
}

void QuotePricePage::currencyChanged() {
    // Looked up through the editor's connection. If the name is not found, a message shows and the
    // rate box keeps its last value.
    const std::optional<double> rate = currencyRate(m_editor->dm().ADOCon, cbhbzl->currentText());
    if (!rate) {
        inform(m_editor, kNoSuchCurrency);
        return;
    }
    ehbhl->setText(fixed(*rate, 2));
}

void QuotePricePage::currencyTyped() {
    // MatchFixedString compares case-insensitively, so typing "usd" selects the "USD" item.
    // m_filling keeps that selection from starting another lookup.
    const int at = cbhbzl->findText(cbhbzl->currentText().trimmed(), Qt::MatchFixedString);
    if (at >= 0 && cbhbzl->itemText(at) != cbhbzl->currentText()) {
        m_filling = true;
        cbhbzl->setCurrentIndex(at);
        m_filling = false;
    }
    // The same name as the last lookup needs no second query, which keeps a rate typed by hand.
    if (cbhbzl->currentText() == m_currencyLookedUp)
        return;
    m_currencyLookedUp = cbhbzl->currentText();
    currencyChanged();
}

void QuotePricePage::containerChanged() {
    // A container type typed by hand and missing from this table leaves the volume box unchanged.
    static const QHash<QString, QString> volumes = {{QStringLiteral("20\"柜"), QStringLiteral("28")},
                                                    {QStringLiteral("40\"柜"), QStringLiteral("56")},
                                                    {QStringLiteral("40\"HQ"), QStringLiteral("68")},
                                                    {QStringLiteral("45\"柜"), QStringLiteral("75")}};
    const auto it = volumes.constFind(Cbhjtype->currentText());
    if (it != volumes.cend())
        epctj->setText(*it);
}

QList<QLineEdit *> QuotePricePage::resultBoxes() const {
    return {epchyhj, epcss,  epccbjr, epcscbjr, Esphyr, espcbjr, espdjr, epcdjr, epccbjw, epcscbjw, espcbjw,
            espdjw,  epcdjw, esphyw,  Edit18,   Edit19, Edit20,  Edit21, Edit22, Edit23,  Edit24,   Edit25,
            Edit26};
}

bool QuotePricePage::eventFilter(QObject *o, QEvent *e) {
    // The currency lookup runs only while the page is visible and not filling, so focus changes
    // from hiding the tab or from showPage do not query the table.
    if (e->type() == QEvent::FocusOut && o == cbhbzl && !m_filling && isVisible())
        runGuarded(m_editor, "Tfrbjdetail", [this] { currencyTyped(); });
    // The product boxes are not in this list and may stay empty when left.
    if (e->type() == QEvent::FocusOut) {
        // the rate, the container volume and the four costs are never left empty
        for (QLineEdit *x : {ehbhl, epctj, epcyh, epcbgh, epcbsh, epcqth})
            if (o == x && x->text().isEmpty())
                x->setText(QStringLiteral("0"));
    }
    // The base class's answer is returned, so focus events are observed here but never consumed.
    return QWidget::eventFilter(o, e);
}

} // namespace mx
