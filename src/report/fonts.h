#pragma once
// Fonts and text measuring of the renderer. All drawing happens in units of 0.01 mm so that a
// text wraps and measures the same on screen, on paper and in a PDF.
#include "report/layout.h"

#include <QFont>
#include <QStringList>

namespace mx::report {

inline constexpr double kUnitsPerMm = 100.0;

// The installed family for a layout's family name ("宋体" -> "AR PL UMing CN", "楷体_GB2312" -> "AR PL UKai CN", "黑体" -> "WenQuanYi Zen Hei" …).
QString mapFontFamily(const QString &family);
// A font sized in drawing units (pixel size = points in 0.01 mm), with a CJK fallback.
QFont makeFont(const FontStyle &style);

struct TextLines {
    QStringList lines;
    QVector<double> widths; // mm, per line
    double lineHeight = 0;  // mm
    double ascent = 0;      // mm
    double height() const { return lineHeight * lines.size(); }
};
// Breaks a text into lines for a width in mm (explicit line breaks always; words only when wrap).
TextLines layoutText(const QString &text, const FontStyle &font, double widthMm, bool wrap);

} // namespace mx::report
