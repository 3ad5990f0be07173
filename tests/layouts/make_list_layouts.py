#!/usr/bin/env python3
"""Writes the factory layouts of the customer list, the manufacturer list and the customer's sample
pictures into resources/report0.

Run from the project root: python3 tests/layouts/make_list_layouts.py
"""
import json, os, sys

GREY = "#e6e6e6"
FONT = "宋体"


class L:
    def __init__(self, title, landscape):
        self.title = title
        self.landscape = landscape
        self.W = 277.0 if landscape else 190.0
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

    def text(self, b, x, y, w, h, text, size=9, bold=False, align="Left", frame=False, fill=None, wrap=False,
             stretch=False, fmt=None, valign="Center"):
        o = {"name": self.name("Memo"), "kind": "Text", "rect": [x, y, w, h], "text": text,
             "font": {"family": FONT, "size": size}, "hAlign": align, "vAlign": valign}
        if bold:
            o["font"]["bold"] = True
        if frame:
            o["frame"] = {"sides": "LTRB", "width": 0.2}
        if fill:
            o["fill"] = fill
        if wrap:
            o["wordWrap"] = True
        if stretch:
            o["stretch"] = True
        if fmt:
            o["format"] = fmt
        b["objects"].append(o)
        return o

    def save(self, path):
        d = {"format": "marvix-report", "version": 1, "title": self.title,
             "page": {"paper": "A4", "width": 210, "height": 297, "landscape": self.landscape,
                      "margins": [10, 10, 10, 10]},
             "bands": self.bands}
        with open(path, "w", encoding="utf-8") as f:
            json.dump(d, f, ensure_ascii=False, indent=1)
            f.write("\n")


def F(field, ds=1):
    return f'[RMDBDataSet{ds}."{field}"]'


def header(l, title_cn, title_en):
    b = l.band("PageHeader1", "PageHeader", 27)
    l.text(b, 0, 0, l.W, 8, F("name", 3), 15, True, "Center")
    l.text(b, 0, 8, l.W, 5, F("addr", 3) + "   TEL: " + F("tel1", 3) + "   FAX: " + F("fax", 3), 8, align="Center")
    l.text(b, 0, 14, l.W, 7, f"{title_cn}  {title_en}", 13, True, "Center")
    l.text(b, 0, 21, 80, 5, "打印日期: [FORMATDATETIME('yyyy-mm-dd',DATE)]", 8)
    return b


def footer(l):
    b = l.band("PageFooter1", "PageFooter", 7)
    l.text(b, 0, 1, l.W, 5, "第 [PAGE#] 页  共 [TOTALPAGES] 页", 8, align="Right")


def table(l, cols, row_h=7):
    """cols: (caption, width, field); the last width 0 takes the rest of the line."""
    ch = l.band("ColumnHeader1", "ColumnHeader", 7)
    md = l.band("MasterData1", "MasterData", row_h, "RMDBDataSet1", True)
    x = 0.0
    for cap, w, field in cols:
        w = w or l.W - x
        l.text(ch, x, 0, w, 7, cap, 8.5, True, "Center", True, GREY)
        l.text(md, x, 0, w, row_h, F(field), 8.5, frame=True, wrap=True, stretch=True)
        x += w
    return md


def summary_count(l, caption):
    s = l.band("Summary1", "Summary", 8)
    l.text(s, 0, 1, l.W, 6, caption + " [COUNT()]", 9, True)


def customer(path):
    l = L("客户资料", True)
    header(l, "客 户 资 料", "CUSTOMERS")
    table(l, [("客户编号", 18, "intno"), ("客户号", 16, "id"), ("客户名", 50, "name"), ("电话", 26, "tel"),
              ("传真", 26, "fax"), ("手机", 26, "movetel"), ("联系人", 20, "persondeal"), ("地址", 60, "addr"),
              ("email", 0, "email")])
    summary_count(l, "记录数:")
    footer(l)
    l.save(path)


def provider(path):
    l = L("厂家资料", True)
    header(l, "厂 家 资 料", "MANUFACTURERS")
    table(l, [("厂家编号", 16, "id"), ("厂家名称", 44, "name"), ("电话1", 22, "tel"), ("电话2", 22, "tel2"),
              ("传真", 22, "fax"), ("手机1", 22, "movetel"), ("手机2", 22, "movetel2"), ("地址", 45, "addr"),
              ("联系人", 16, "persondeal"), ("E-mail", 24, "email"), ("网址", 0, "url")])
    summary_count(l, "厂家记录数:")
    footer(l)
    l.save(path)


PIC = "picture/[IIF(TRIM(RMDBDataSet1.\"splbh\")='','',TRIM(RMDBDataSet1.\"splbh\")+'/')][TRIM(RMDBDataSet1.\"gsbh\")].jpg"


def prodpic(path):
    """One framed block per marked sample: its picture and what identifies it."""
    l = L("客户样品图片", False)
    header(l, "样 品 图 片", "SAMPLE PICTURES")
    md = l.band("MasterData1", "MasterData", 66, "RMDBDataSet1")
    md["objects"].append({"name": l.name("Frame"), "kind": "Rectangle", "rect": [0, 0, 190, 64], "lineWidth": 0.3})
    md["objects"].append({"name": l.name("Picture"), "kind": "Picture", "rect": [2, 2, 80, 60],
                          "source": "PathExpression", "picture": PIC, "scale": "Fit"})
    md["objects"].append({"name": l.name("Line"), "kind": "Line", "rect": [84, 2, 0, 60], "lineWidth": 0.2})
    rows = [("公司编号 NO.:", F("gsbh")), ("货号 ITEM NO.:", F("sphh")), ("品名:", F("spmc")),
            ("DESCRIPTION:", F("spmc1")), ("包装 PACKING:", F("spbzxh") + " " + F("spbzxh1")),
            ("外箱 MEAS.(CM):", "[FORMATFLOAT('0.#',RMDBDataSet1.\"l\")]×[FORMATFLOAT('0.#',RMDBDataSet1.\"w\")]×"
                                "[FORMATFLOAT('0.#',RMDBDataSet1.\"h\")]"),
            ("装箱数 PCS/CTN:", "[FORMATFLOAT('0.#',RMDBDataSet1.\"sl_s\")]"),
            ("单价 PRICE:", F("hbzl") + " [FORMATFLOAT('0.00#',RMDBDataSet1.\"dj\")]"),
            ("备注 REMARK:", F("remark"))]
    for i, (cap, value) in enumerate(rows):
        l.text(md, 87, 3 + 6.4 * i, 32, 6, cap, 8.5)
        l.text(md, 119, 3 + 6.4 * i, 69, 6, value, 9, wrap=True)
    footer(l)
    l.save(path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "resources/report0"
    customer(os.path.join(root, "customer.rmf"))
    provider(os.path.join(root, "provider.rmf"))
    prodpic(os.path.join(root, "prodpic.rmf"))


if __name__ == "__main__":
    main()
