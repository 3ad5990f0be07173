#!/usr/bin/env python3
"""Writes the factory layouts of the export documents into resources/report0.

Run from the project root: python3 tests/exportprint/make_layouts.py
The files are plain layout JSON; the administrator may change them with the designer afterwards.
"""
import json, os, sys

W = 190.0  # content width of A4 portrait with 10 mm margins
GREY = "#e6e6e6"
FONT = "宋体"


class L:
    def __init__(self, title):
        self.title = title
        self.bands = []
        self.n = 0

    def name(self, p):
        self.n += 1
        return f"{p}{self.n}"

    def band(self, name, kind, height, dataset=None, stretch=False):
        b = {"name": name, "kind": kind, "height": height, "objects": []}
        if dataset:
            b["dataset"] = dataset
        if stretch:
            b["stretch"] = True
        self.bands.append(b)
        return b

    def text(self, b, x, y, w, h, text, size=9, bold=False, align="Left", valign="Center", frame=None,
             fill=None, fmt=None, wrap=False, stretch=False, family=FONT):
        o = {"name": self.name("Memo"), "kind": "Text", "rect": [x, y, w, h], "text": text,
             "font": {"family": family, "size": size}, "hAlign": align, "vAlign": valign}
        if bold:
            o["font"]["bold"] = True
        if frame:
            o["frame"] = {"sides": frame, "width": 0.2}
        if fill:
            o["fill"] = fill
        if fmt:
            o["format"] = fmt
        if wrap:
            o["wordWrap"] = True
        if stretch:
            o["stretch"] = True
        b["objects"].append(o)
        return o

    def line(self, b, x, y, w, h, width=0.3):
        b["objects"].append({"name": self.name("Line"), "kind": "Line", "rect": [x, y, w, h], "lineWidth": width})

    def rect(self, b, x, y, w, h, width=0.3):
        b["objects"].append({"name": self.name("Frame"), "kind": "Rectangle", "rect": [x, y, w, h],
                             "lineWidth": width})

    def picture(self, b, x, y, w, h, source, picture, frame=None, stretch=False):
        o = {"name": self.name("Picture"), "kind": "Picture", "rect": [x, y, w, h], "source": source,
             "picture": picture, "scale": "Fit"}
        if frame:
            o["frame"] = {"sides": frame, "width": 0.2}
        if stretch:
            o["stretch"] = True
        b["objects"].append(o)

    def save(self, path, landscape=False):
        # a band is as tall as what it holds
        for b in self.bands:
            need = max([o["rect"][1] + o["rect"][3] for o in b["objects"]] + [0])
            if b["kind"] != "MasterData":
                b["height"] = round(need + 1, 1)
        d = {"format": "marvix-report", "version": 1, "title": self.title,
             "page": {"paper": "A4", "width": 210, "height": 297, "landscape": landscape,
                      "margins": [10, 10, 10, 10]},
             "bands": self.bands}
        with open(path, "w", encoding="utf-8") as f:
            json.dump(d, f, ensure_ascii=False, indent=1)
            f.write("\n")


def F(ds, field):
    return f'[RMDBDataSet{ds}."{field}"]'


def N(ds, field, fmt):
    return f"[FORMATFLOAT('{fmt}',RMDBDataSet{ds}.\"{field}\")]"


def D(ds, field):
    return f"[FORMATDATETIME('yyyy-mm-dd',RMDBDataSet{ds}.\"{field}\")]"


def letterhead(l, b, title_cn, title_en):
    """Company letterhead with its logo from the options, then the document's title. 34 mm."""
    l.picture(b, 0, 0, 26, 20, "BlobField", F(3, "pic"))
    l.text(b, 28, 0, 134, 8, F(3, "name"), 16, True, "Center")
    l.text(b, 28, 8, 134, 5, F(3, "name1"), 10, True, "Center")
    l.text(b, 28, 13, 134, 4.5, F(3, "addr") + "  " + F(3, "addr1"), 8, align="Center")
    l.text(b, 28, 17.5, 134, 4.5,
           "TEL: " + F(3, "tel1") + "   FAX: " + F(3, "fax") + "   E-mail: " + F(3, "email") + "   " + F(3, "url"),
           8, align="Center")
    l.line(b, 0, 23, W, 0, 0.6)
    l.line(b, 0, 23.8, W, 0, 0.2)
    l.text(b, 0, 25, W, 8, f"{title_cn}  {title_en}", 15, True, "Center")
    return 34


def party_block(l, b, y, left_rows, right_rows, h=None):
    """A framed block: the customer (or maker) at the left, the document's references at the right.
    Each row is a caption and one field, each in its own box; a left row with a fourth item True
    takes two lines (an address)."""
    def height(row):
        return 9 if len(row) > 3 and row[3] else 5
    lh = sum(height(r) for r in left_rows)
    h = h or max(lh, 5 * len(right_rows)) + 2
    l.rect(b, 0, y, 108, h, 0.3)
    l.rect(b, 110, y, 80, h, 0.3)
    ry = y + 1
    for row in left_rows:
        label, value, bold = row[0], row[1], row[2]
        rh = height(row)
        va = "Top" if rh > 5 else "Center"
        l.text(b, 1.5, ry, 25, 5, label, 8)
        l.text(b, 26.5, ry, 80, rh, value, 9, bold, valign=va, wrap=rh > 5)
        ry += rh
    for i, (label, value) in enumerate(right_rows):
        l.text(b, 111.5, y + 1 + 5 * i, 36, 5, label, 8)
        l.text(b, 147.5, y + 1 + 5 * i, 41.5, 5, value, 9)
    return y + h + 2


def field_grid(l, b, y, cells, per_row=3):
    """Ruled cells of a caption and one field, per_row to a line."""
    w = W / per_row
    for i, (label, value) in enumerate(cells):
        x = (i % per_row) * w
        yy = y + (i // per_row) * 6
        l.text(b, x, yy, 28, 6, label, 7, fill=GREY, frame="LTRB")
        l.text(b, x + 28, yy, w - 28, 6, value, 8.5, frame="LTRB")
    return y + ((len(cells) + per_row - 1) // per_row) * 6 + 2


def columns(l, header_band, data_band, cols, row_h):
    """cols: (caption, width, text, align, format, wrap). Ruled cells, captions on grey."""
    x = 0.0
    for cap, w, txt, align, fmt, wrap in cols:
        l.text(header_band, x, 0, w, 9, cap, 8, True, "Center", frame="LTRB", fill=GREY, wrap=True)
        if txt.startswith("@picture"):
            l.text(data_band, x, 0, w, row_h, "", frame="LTRB", stretch=True)
            l.picture(data_band, x + 1, 1, w - 2, row_h - 2, "PathExpression", txt[len("@picture "):])
        else:
            l.text(data_band, x, 0, w, row_h, txt, 8, align=align, frame="LTRB", fmt=fmt, wrap=wrap, stretch=True,
                   valign="Center")
        x += w
    assert abs(x - W) < 0.01, (l.title, x)


def total_row(l, b, y, cols, values, label="合计 TOTAL:"):
    """values: index of column -> (text, format). The label spans the columns before the first value."""
    first = min(values)
    x = sum(c[1] for c in cols[:first])
    l.text(b, 0, y, x, 6, label, 9, True, "Right", frame="LTRB", fill=GREY)
    for i in range(first, len(cols)):
        w = cols[i][1]
        txt, fmt = values.get(i, ("", None))
        l.text(b, x, y, w, 6, txt, 8, True, "Right" if txt else "Center", frame="LTRB", fill=GREY, fmt=fmt)
        x += w
    return y + 6


def footer(l):
    b = l.band("PageFooter1", "PageFooter", 8)
    l.line(b, 0, 1, W, 0, 0.2)
    l.text(b, 0, 2, 95, 5, F(3, "name1"), 7)
    l.text(b, 95, 2, 95, 5, "第 [PAGE#] 页  共 [TOTALPAGES] 页   PAGE [PAGE#] OF [TOTALPAGES]", 8, align="Right")


def signature(l, b, y, left, right):
    # a long company or customer name goes on to a second line rather than being cut at the box
    l.text(b, 0, y, 90, 10, left, 9, True, valign="Top", wrap=True)
    l.text(b, 110, y, 80, 10, right, 9, True, valign="Top", wrap=True)
    l.line(b, 0, y + 16, 70, 0, 0.2)
    l.line(b, 110, y + 16, 70, 0, 0.2)
    l.text(b, 0, y + 17, 90, 4.5, "授权签字 AUTHORIZED SIGNATURE", 7)
    l.text(b, 110, y + 17, 80, 4.5, "授权签字 AUTHORIZED SIGNATURE", 7)
    return y + 22


PIC = "picture/[IIF(TRIM(RMDBDataSet1.\"splbh\")='','',TRIM(RMDBDataSet1.\"splbh\")+'/')][TRIM(RMDBDataSet1.\"gsbh\")].jpg"
SIZE = "[FORMATFLOAT('0.#',RMDBDataSet1.\"l\")]×[FORMATFLOAT('0.#',RMDBDataSet1.\"w\")]×[FORMATFLOAT('0.#',RMDBDataSet1.\"h\")]"
DESC = F(1, "spmc1") + "\n" + F(1, "spmc")


def customer_rows(ds=2):
    return [("客户 TO:", F(ds, "customername" if ds == 2 else "name"), True),
            ("地址 ADDR:", F(ds, "addr"), False, True),
            ("联系人 ATTN:", F(ds, "persondeal"), False),
            ("电话 TEL:", F(ds, "tel"), False),
            ("传真 FAX:", F(ds, "fax"), False)]


# ---------------------------------------------------------------- quotations (53)

def quotation(path, pictures):
    l = L("图片报价单" if pictures else "报价单")
    h = l.band("PageHeader1", "PageHeader", 60)
    y = letterhead(l, h, "报 价 单", "QUOTATION WITH PHOTOS" if pictures else "QUOTATION")
    y = party_block(l, h, y, customer_rows(),
                    [("报价单号 NO.:", F(2, "intno")), ("日期 DATE:", D(2, "billdate")),
                     ("币种 CURRENCY:", F(2, "hbzl")), ("价格条款 TERMS:", F(2, "trademeans")),
                     ("发运港 PORT:", F(2, "bgport")), ("负责人 SALES:", F(2, "employee"))])
    h["height"] = y
    ch = l.band("ColumnHeader1", "ColumnHeader", 9)
    if pictures:
        md = l.band("MasterData1", "MasterData", 32, "RMDBDataSet1", True)
        cols = [("图片\nPHOTO", 34, "@picture " + PIC, "", None, False),
                ("货号\nITEM NO.", 22, F(1, "sphh") + "\n" + F(1, "gsbh"), "Left", None, True),
                ("品名\nDESCRIPTION", 44, DESC, "Left", None, True),
                ("包装\nPACKING", 22, F(1, "spbzxh1") + "\n" + F(1, "spbzxh"), "Left", None, True),
                ("外箱(CM)\nCARTON", 22, SIZE, "Center", None, True),
                ("装箱数\nPCS/CTN", 14, F(1, "sl_s"), "Right", "0.#", False),
                ("体积\nCBM", 14, F(1, "sptj"), "Right", "0.000", False),
                ("单价\nPRICE", 18, F(1, "dj"), "Right", "0.00#", False)]
        columns(l, ch, md, cols, 32)
    else:
        md = l.band("MasterData1", "MasterData", 7, "RMDBDataSet1", True)
        cols = [("序号\nNO.", 8, "[LINE#]", "Center", None, False),
                ("货号\nITEM NO.", 18, F(1, "sphh"), "Left", None, True),
                ("品名\nDESCRIPTION", 40, DESC, "Left", None, True),
                ("包装\nPACKING", 18, F(1, "spbzxh1"), "Left", None, True),
                ("外箱(CM)\nCARTON", 22, SIZE, "Center", None, True),
                ("装箱数\nPCS/CTN", 12, F(1, "sl_s"), "Right", "0.#", False),
                ("体积\nCBM", 12, F(1, "sptj"), "Right", "0.000", False),
                ("毛/净重\nG.W./N.W.", 14, F(1, "spmz") + "/" + F(1, "spzz"), "Center", None, True),
                ("数量\nQTY", 14, F(1, "sl"), "Right", "0.#", False),
                ("单价\nPRICE", 14, F(1, "dj"), "Right", "0.00#", False),
                ("金额\nAMOUNT", 18, F(1, "amount"), "Right", "0.00", False)]
        columns(l, ch, md, cols, 7)
    s = l.band("Summary1", "Summary", 70)
    if pictures:
        y = total_row(l, s, 0, cols, {1: ("[COUNT()] ITEMS", None), 7: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")},
                      "合计")
    else:
        y = total_row(l, s, 0, cols, {1: ("[COUNT()] ITEMS", None), 8: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                      10: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")}, "合计")
    y += 2
    l.text(s, 0, y, 40, 5, "SAY TOTAL " + F(2, "hbzl"), 9, True)
    l.text(s, 40, y, W - 40, 5, "[AMOUNTWORDS]", 9, True, wrap=True)
    y += 7
    l.text(s, 0, y, W, 5, "条款 TERMS AND CONDITIONS:", 9, True)
    y += 5
    y = field_grid(l, s, y, [("价格条款 PRICE:", F(2, "trademeans")), ("发运港 PORT:", F(2, "bgport"))], 2)
    l.text(s, 0, y, 26, 5, "备注 REMARKS:", 8)
    l.text(s, 26, y, W - 26, 5, F(2, "remark"), 9, wrap=True)
    y += 8
    signature(l, s, y, "FOR AND ON BEHALF OF " + F(3, "name1"), "客户确认 ACCEPTED BY " + F(2, "customername"))
    footer(l)
    l.save(path)


# ---------------------------------------------------------------- shipping documents (51)

def ship_header(l, title_cn, title_en, left=None, right=None, particulars=None):
    h = l.band("PageHeader1", "PageHeader", 60)
    y = letterhead(l, h, title_cn, title_en)
    y = party_block(l, h, y, left or customer_rows(),
                    right or [("发票号 INVOICE NO.:", F(2, "hph")), ("日期 DATE:", D(2, "billdate")),
                              ("单号 REF. NO.:", F(2, "intno")), ("合同号 CONTRACT NO.:", F(2, "contract")),
                              ("信用证号 L/C NO.:", F(2, "zsh"))])
    if particulars:
        y = field_grid(l, h, y, particulars)
    h["height"] = y
    return h


SHIPPING = [("装运港 FROM:", F(2, "loadport")), ("目的港 TO:", F(2, "destport")), ("船名 VESSEL:", F(2, "bgport")),
            ("提单号 B/L NO.:", F(2, "custtake")), ("货柜号 CONTAINER:", F(2, "hjh")),
            ("货柜类型 TYPE:", F(2, "hjtype"))]


def marks_block(l, s, y, config_marks=False):
    ds = 4 if config_marks else 2
    l.text(s, 0, y, 62, 5, "正唛 SHIPPING MARKS:", 9, True)
    l.text(s, 0, y + 5, 62, 18, F(ds, "rmark"), 8, valign="Top", wrap=True, frame="LTRB")
    l.text(s, 64, y, 62, 5, "侧唛 SIDE MARKS:", 9, True)
    l.text(s, 64, y + 5, 62, 18, F(ds, "lmark"), 8, valign="Top", wrap=True, frame="LTRB")
    l.text(s, 128, y, 62, 5, "内盒唛 INNER BOX MARKS:", 9, True)
    l.text(s, 128, y + 5, 62, 18, F(ds, "nmark"), 8, valign="Top", wrap=True, frame="LTRB")
    return y + 25


def weights(l, s, y):
    return field_grid(l, s, y, [("总箱数 CARTONS:", N(2, "hjss", "0.#")), ("总数量 QUANTITY:", N(2, "hjsl", "0.#")),
                                ("毛重 G.W.(KG):", N(2, "hjmz", "0.00")), ("净重 N.W.(KG):", N(2, "hjzz", "0.00")),
                                ("体积 MEAS.(CU.FT):", N(2, "hjtj", "0.000")), ("币种 CURRENCY:", F(2, "hbzl"))])


def packing(path):
    l = L("装箱单")
    ship_header(l, "装 箱 单", "PACKING LIST", particulars=SHIPPING)
    ch = l.band("ColumnHeader1", "ColumnHeader", 9)
    md = l.band("MasterData1", "MasterData", 7, "RMDBDataSet1", True)
    cols = [("箱号\nC/NO.", 16, F(1, "djh"), "Center", None, True),
            ("货号\nITEM NO.", 20, F(1, "sphh"), "Left", None, True),
            ("品名\nDESCRIPTION", 38, DESC, "Left", None, True),
            ("包装\nPACKING", 20, F(1, "spbzxh1"), "Left", None, True),
            ("箱数\nCTNS", 12, F(1, "ss"), "Right", "0.#", False),
            ("装箱数\nPCS/CTN", 14, F(1, "sl_s"), "Right", "0.#", False),
            ("数量\nQTY", 16, F(1, "sl"), "Right", "0.#", False),
            ("毛重\nG.W.(KG)", 18, "[RMDBDataSet1.\"ss\"*RMDBDataSet1.\"spmz\"]", "Right", "0.00", False),
            ("净重\nN.W.(KG)", 18, "[RMDBDataSet1.\"ss\"*RMDBDataSet1.\"spzz\"]", "Right", "0.00", False),
            ("体积\nCU.FT", 18, "[RMDBDataSet1.\"ss\"*RMDBDataSet1.\"sptj\"]", "Right", "0.000", False)]
    columns(l, ch, md, cols, 7)
    s = l.band("Summary1", "Summary", 80)
    y = total_row(l, s, 0, cols, {4: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 6: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  7: ("[SUM(RMDBDataSet1.\"ss\"*RMDBDataSet1.\"spmz\")]", "0.00"),
                                  8: ("[SUM(RMDBDataSet1.\"ss\"*RMDBDataSet1.\"spzz\")]", "0.00"),
                                  9: ("[SUM(RMDBDataSet1.\"ss\"*RMDBDataSet1.\"sptj\")]", "0.000")})
    y += 2
    # the quantity as a figure too: the words stay empty where they cannot say it
    l.text(s, 0, y, W, 5, "SAY TOTAL " + F(4, "endigitsl") + " (" + N(2, "hjsl", "0.#") + ") PCS IN "
           + N(2, "hjss", "0.#") + " CARTONS ONLY", 9, True, wrap=True)
    y += 7
    y = weights(l, s, y)
    y = marks_block(l, s, y)
    signature(l, s, y, "FOR AND ON BEHALF OF " + F(3, "name1"), "")
    footer(l)
    l.save(path)


def priced_lines(l, cartons=False):
    ch = l.band("ColumnHeader1", "ColumnHeader", 9)
    md = l.band("MasterData1", "MasterData", 7, "RMDBDataSet1", True)
    first = ("箱号\nC/NO.", 16, F(1, "djh"), "Center", None, True) if cartons else ("序号\nNO.", 8, "[LINE#]", "Center", None, False)
    desc_w = 48 if cartons else 56
    cols = [first,
            ("货号\nITEM NO.", 22, F(1, "sphh"), "Left", None, True),
            ("品名\nDESCRIPTION", desc_w, DESC, "Left", None, True),
            ("箱数\nCTNS", 14, F(1, "ss"), "Right", "0.#", False),
            ("数量\nQTY", 18, F(1, "sl"), "Right", "0.#", False),
            ("单位\nUNIT", 12, F(1, "units"), "Center", None, False),
            ("单价\nUNIT PRICE", 24, F(1, "dj"), "Right", "0.00#", False),
            ("金额\nAMOUNT", 36, F(1, "amount"), "Right", "0.00", False)]
    columns(l, ch, md, cols, 7)
    return cols


def say_total(l, s, y):
    l.text(s, 0, y, 34, 5, "SAY TOTAL " + F(2, "hbzl"), 9, True)
    l.text(s, 34, y, W - 34, 5, F(4, "endigitje"), 9, True, wrap=True)
    return y + 7


def invoice(path):
    l = L("商业发票")
    ship_header(l, "商 业 发 票", "COMMERCIAL INVOICE",
                particulars=SHIPPING + [("价格条款 TERMS:", F(2, "trademeans")), ("付款方式 PAYMENT:", F(2, "paymeans")),
                                        ("币种 CURRENCY:", F(2, "hbzl"))])
    cols = priced_lines(l, cartons=True)
    s = l.band("Summary1", "Summary", 90)
    y = total_row(l, s, 0, cols, {3: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 4: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  7: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")})
    y += 2
    y = say_total(l, s, y)
    y = weights(l, s, y)
    l.text(s, 0, y, 26, 5, "备注 REMARKS:", 8)
    l.text(s, 26, y, W - 26, 5, F(2, "remark"), 9, wrap=True)
    y += 7
    y = marks_block(l, s, y)
    signature(l, s, y, "FOR AND ON BEHALF OF " + F(3, "name1"), "")
    footer(l)
    l.save(path)


def proforma(path):
    l = L("形式发票")
    ship_header(l, "形 式 发 票", "PROFORMA INVOICE")
    cols = priced_lines(l)
    s = l.band("Summary1", "Summary", 100)
    y = total_row(l, s, 0, cols, {3: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 4: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  7: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")})
    y += 2
    y = say_total(l, s, y)
    l.text(s, 0, y, W, 5, "条款 TERMS AND CONDITIONS:", 9, True)
    y += 5
    y = field_grid(l, s, y, [("价格条款 PRICE TERMS:", F(2, "trademeans")), ("付款方式 PAYMENT:", F(2, "paymeans")),
                             ("装运港 LOADING:", F(2, "loadport")), ("目的港 DESTINATION:", F(2, "destport")),
                             ("交货日期 SHIPMENT:", D(2, "outdate")), ("有效日期 VALIDITY:", D(2, "inviddate")),
                             ("受益人 BENEFICIARY:", F(3, "name1")), ("受益人地址 ADDR:", F(3, "addr1")),
                             ("开户银行 BANK:", F(4, "bankname")), ("银行帐号 A/C NO.:", F(4, "bankaccno")),
                             ("佣金率 COMMISSION %:", N(2, "yjl", "0.##")),
                             ("预付订金 DEPOSIT:", N(2, "preamount", "0.00")), ("备注 REMARKS:", F(2, "remark"))], 2)
    signature(l, s, y + 2, "FOR AND ON BEHALF OF " + F(3, "name1"), "买方确认 CONFIRMED BY " + F(2, "customername"))
    footer(l)
    l.save(path)


def contract(path):
    l = L("出口合同")
    ship_header(l, "销 售 合 同", "SALES CONTRACT",
                left=[("卖方 SELLER:", F(3, "name1"), True), ("地址 ADDR:", F(3, "addr1"), False),
                      ("买方 BUYER:", F(2, "customername"), True), ("地址 ADDR:", F(2, "addr"), False, True),
                      ("电话 TEL:", F(2, "tel"), False), ("传真 FAX:", F(2, "fax"), False)],
                right=[("合同号 NO.:", F(2, "contract")), ("单号 REF.:", F(2, "intno")),
                       ("日期 DATE:", D(2, "billdate"))])
    cols = priced_lines(l)
    s = l.band("Summary1", "Summary", 110)
    y = total_row(l, s, 0, cols, {3: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 4: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  7: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")})
    y += 2
    y = say_total(l, s, y)
    rows = ["1. 价格条款 TERMS OF PRICE: " + F(2, "trademeans"),
            "2. 包装 PACKING: EXPORT CARTONS, " + N(2, "hjss", "0.#") + " CARTONS, " + N(2, "hjtj", "0.000") + " CU.FT",
            "3. 装运港 PORT OF LOADING: " + F(2, "loadport") + "   目的港 DESTINATION: " + F(2, "destport"),
            "4. 装运期 TIME OF SHIPMENT: " + D(2, "outdate"),
            "5. 付款条件 TERMS OF PAYMENT: " + F(2, "paymeans"),
            "6. 保险 INSURANCE: TO BE COVERED BY THE " + "[IIF(COPY(RMDBDataSet2.\"trademeans\",1,3)='CIF','SELLER','BUYER')]",
            "7. 开户银行 BANK: " + F(4, "bankname") + "   帐号 A/C NO.: " + F(4, "bankaccno")]
    for i, t in enumerate(rows):
        l.text(s, 0, y + 5 * i, W, 5, t, 9, wrap=True)
    y += 5 * len(rows) + 2
    y = marks_block(l, s, y) + 2
    signature(l, s, y, "卖方 THE SELLER: " + F(3, "name1"), "买方 THE BUYER: " + F(2, "customername"))
    footer(l)
    l.save(path)


def customs(path):
    l = L("报关单")
    ship_header(l, "出口货物报关资料", "EXPORT CUSTOMS DATA",
                left=[("经营单位:", F(3, "name"), True), ("收货单位:", F(2, "customername"), True),
                      ("运抵港:", F(2, "destport"), False), ("装货港:", F(2, "loadport"), False)],
                right=[("发票号:", F(2, "hph")), ("合同协议号:", F(2, "contract")),
                       ("成交方式:", F(2, "trademeans")), ("结汇方式:", F(2, "paymeans")), ("日期:", D(2, "billdate"))],
                particulars=[("运输工具名称:", F(2, "bgport")), ("提运单号:", F(2, "custtake")),
                             ("集装箱号:", F(2, "hjh")), ("封条编号:", F(2, "hth")), ("车牌号码:", F(2, "cph")),
                             ("单号:", F(2, "intno"))])
    ch = l.band("ColumnHeader1", "ColumnHeader", 9)
    md = l.band("MasterData1", "MasterData", 7, "RMDBDataSet1", True)
    cols = [("项号", 10, "[LINE#]", "Center", None, False),
            ("商品编号\nCODE", 22, F(1, "gsbh"), "Left", None, True),
            ("货号\nITEM NO.", 20, F(1, "sphh"), "Left", None, True),
            ("商品名称、规格型号", 48, F(1, "spmc") + "\n" + F(1, "spbzxh"), "Left", None, True),
            ("箱数\nCTNS", 14, F(1, "ss"), "Right", "0.#", False),
            ("数量\nQTY", 18, F(1, "sl"), "Right", "0.#", False),
            ("单位", 10, F(1, "units"), "Center", None, False),
            ("单价", 20, F(1, "dj"), "Right", "0.00#", False),
            ("总价", 28, F(1, "amount"), "Right", "0.00", False)]
    columns(l, ch, md, cols, 7)
    s = l.band("Summary1", "Summary", 70)
    y = total_row(l, s, 0, cols, {4: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 5: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  8: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")}, "合计:")
    y += 2
    y = field_grid(l, s, y, [("币制:", F(2, "hbzl")), ("件数(箱):", N(2, "hjss", "0.#")), ("包装种类:", "纸箱"),
                             ("毛重(公斤):", N(2, "hjmz", "0.00")), ("净重(公斤):", N(2, "hjzz", "0.00")),
                             ("体积(立方英尺):", N(2, "hjtj", "0.000")), ("货柜类型:", F(2, "hjtype")),
                             ("总数量:", N(2, "hjsl", "0.#")), ("拖车行:", F(2, "tcport"))])
    y = say_total(l, s, y)
    l.text(s, 0, y + 1, 30, 5, "唛码及备注:", 9)
    l.text(s, 30, y + 1, 160, 18, F(2, "rmark"), 9, valign="Top", wrap=True)
    y += 22
    l.text(s, 0, y, 120, 5, "申报单位(签章): " + F(3, "name"), 9, True)
    footer(l)
    l.save(path)


# ---------------------------------------------------------------- order (10) and its sheets

def order(path):
    l = L("订货单")
    h = l.band("PageHeader1", "PageHeader", 60)
    y = letterhead(l, h, "订 货 单", "SALES ORDER")
    y = party_block(l, h, y, customer_rows(),
                    [("订单号 ORDER NO.:", F(2, "intno")), ("日期 DATE:", D(2, "billdate")),
                     ("合约号 CONTRACT:", F(2, "djh")), ("交货期 DELIVERY:", D(2, "outdate")),
                     ("负责人 SALES:", F(2, "employee")), ("币种 CURRENCY:", F(2, "hbzl"))])
    h["height"] = y
    ch = l.band("ColumnHeader1", "ColumnHeader", 9)
    md = l.band("MasterData1", "MasterData", 7, "RMDBDataSet1", True)
    cols = [("序号\nNO.", 8, "[LINE#]", "Center", None, False),
            ("货号\nITEM NO.", 20, F(1, "sphh"), "Left", None, True),
            ("品名\nDESCRIPTION", 44, DESC, "Left", None, True),
            ("包装\nPACKING", 20, F(1, "spbzxh1"), "Left", None, True),
            ("箱数\nCTNS", 13, F(1, "ss"), "Right", "0.#", False),
            ("装箱数\nPCS/CTN", 14, F(1, "sl_s"), "Right", "0.#", False),
            ("数量\nQTY", 16, F(1, "sl"), "Right", "0.#", False),
            ("单价\nPRICE", 16, F(1, "dj"), "Right", "0.00#", False),
            ("金额\nAMOUNT", 22, F(1, "amount"), "Right", "0.00", False),
            ("体积\nCU.FT", 17, "[RMDBDataSet1.\"ss\"*RMDBDataSet1.\"sptj\"]", "Right", "0.000", False)]
    columns(l, ch, md, cols, 7)
    s = l.band("Summary1", "Summary", 70)
    y = total_row(l, s, 0, cols, {4: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 6: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  8: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00"), 9: ("[SUM(RMDBDataSet1.\"ss\"*RMDBDataSet1.\"sptj\")]", "0.000")})
    y += 2
    l.text(s, 0, y, 34, 5, "SAY TOTAL " + F(2, "hbzl"), 9, True)
    l.text(s, 34, y, W - 34, 5, "[AMOUNTWORDS]", 9, True, wrap=True)
    y += 7
    y = field_grid(l, s, y, [("毛重 G.W.(KG):", N(2, "hjmz", "0.00")), ("净重 N.W.(KG):", N(2, "hjzz", "0.00")),
                             ("体积 MEAS.(CU.FT):", N(2, "hjtj", "0.000"))])
    l.text(s, 0, y, 26, 5, "备注 REMARKS:", 8)
    l.text(s, 26, y, W - 26, 5, F(2, "remark1"), 9, wrap=True)
    y += 9
    signature(l, s, y, "FOR AND ON BEHALF OF " + F(3, "name1"), "客户确认 ACCEPTED BY " + F(2, "customername"))
    footer(l)
    l.save(path)


def marks_with_pictures(l, s, y):
    """The marks of the sheet as the print stored them into the options row."""
    w = 62
    for i, (cap, field, pic) in enumerate([("正唛 FRONT MARK", "rmark", "rpicpath"), ("侧唛 SIDE MARK", "lmark", None),
                                          ("内盒唛 INNER BOX MARK", "nmark", "npicpath")]):
        x = i * (w + 2)
        l.text(s, x, y, w, 5, cap, 9, True, fill=GREY, frame="LTRB")
        l.text(s, x, y + 5, w, 18, F(4, field), 8, valign="Top", wrap=True, frame="LTRB")
        if pic:
            l.picture(s, x, y + 24, w, 22, "PathExpression", "[TRIM(RMDBDataSet4.\"" + pic + "\")]")
    return y + 48


def sheet(path, factory):
    l = L("厂家定货单" if factory else "客户订货单")
    h = l.band("PageHeader1", "PageHeader", 60)
    if factory:
        y = letterhead(l, h, "厂 家 定 货 单", "PURCHASE ORDER")
        rows = [("厂商 TO:", F(5, "name"), True), ("地址 ADDR:", F(5, "addr"), False, True),
                ("联系人 ATTN:", F(5, "persondeal"), False), ("电话 TEL:", F(5, "tel"), False),
                ("手机 MOBILE:", F(5, "movetel"), False)]
        y = party_block(l, h, y, rows,
                        [("订货单号 ORDER NO.:", F(2, "intno")), ("下单日期 DATE:", D(2, "billdate")),
                         ("交货日期 DELIVERY:", D(2, "outdate")), ("负责人 BUYER:", F(2, "employee"))])
    else:
        y = letterhead(l, h, "客 户 订 货 单", "CUSTOMER ORDER")
        y = party_block(l, h, y, customer_rows(5),
                        [("订货单号 ORDER NO.:", F(2, "intno")), ("订货日期 DATE:", D(2, "billdate")),
                         ("交货日期 DELIVERY:", D(2, "outdate")), ("负责人 SALES:", F(2, "employee")),
                         ("币种 CURRENCY:", F(2, "hbzl"))])
    h["height"] = y
    ch = l.band("ColumnHeader1", "ColumnHeader", 9)
    md = l.band("MasterData1", "MasterData", 26, "RMDBDataSet1", True)
    price = "dj_j" if factory else "dj"
    cols = [("图片\nPHOTO", 28, "@picture " + PIC, "", None, False),
            ("编号\nCODE", 18, F(1, "gsbh"), "Left", None, True),
            ("货号\nITEM NO.", 18, F(1, "sphh"), "Left", None, True),
            ("品名\nDESCRIPTION", 34, (F(1, "spmc") if factory else DESC), "Left", None, True),
            ("包装方式\nPACKING", 20, F(1, "spbzxh"), "Left", None, True),
            ("箱数\nCTNS", 12, F(1, "ss"), "Right", "0.#", False),
            ("每箱\nPCS/CTN", 12, F(1, "sl_s"), "Right", "0.#", False),
            ("总数量\nQTY", 14, F(1, "sl"), "Right", "0.#", False),
            (("厂价" if factory else "单价") + "\nPRICE", 14, F(1, price), "Right", "0.00#", False),
            ("金额\nAMOUNT", 20, F(1, "amount"), "Right", "0.00", False)]
    columns(l, ch, md, cols, 26)
    s = l.band("Summary1", "Summary", 120)
    y = total_row(l, s, 0, cols, {5: ("[SUM(RMDBDataSet1.\"ss\")]", "0.#"), 7: ("[SUM(RMDBDataSet1.\"sl\")]", "0.#"),
                                  9: ("[SUM(RMDBDataSet1.\"amount\")]", "0.00")})
    y += 2
    y = field_grid(l, s, y, [("毛重 G.W.(KG):", N(2, "hjmz", "0.00")), ("净重 N.W.(KG):", N(2, "hjzz", "0.00")),
                             ("体积 MEAS.(CU.FT):", N(2, "hjtj", "0.000"))])
    l.text(s, 0, y, 34, 5, "金额 SAY TOTAL " + ("RMB" if factory else F(2, "hbzl")), 9, True)
    l.text(s, 34, y, W - 34, 5, "[AMOUNTWORDS]", 9, True, wrap=True)
    y += 7
    note = F(1, "remark") if factory else F(2, "remark1")
    l.text(s, 0, y, 26, 5, "备注 REMARKS:", 8)
    l.text(s, 26, y, W - 26, 10, note, 9, valign="Top", wrap=True)
    y += 11
    y = marks_with_pictures(l, s, y)
    if factory:
        signature(l, s, y, "需方 BUYER: " + F(3, "name"), "供方 SUPPLIER: " + F(5, "name"))
    else:
        signature(l, s, y, "FOR AND ON BEHALF OF " + F(3, "name1"), "客户确认 ACCEPTED BY " + F(5, "name"))
    footer(l)
    l.save(path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "resources/report0"
    p = lambda n: os.path.join(root, n)
    quotation(p("bjdetail.rmf"), False)
    quotation(p("bjdetailpic.rmf"), True)
    packing(p("packing.rmf"))
    contract(p("contract.rmf"))
    proforma(p("proforma.rmf"))
    invoice(p("invoice.rmf"))
    customs(p("customs.rmf"))
    order(p("plandetail.rmf"))
    sheet(p("plandetail2.rmf"), False)
    sheet(p("plandetail3.rmf"), True)


if __name__ == "__main__":
    main()
