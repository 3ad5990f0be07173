#pragma once
#include <QString>

namespace mx {

class Tfrdm;

// The five number formats of the options ("0." or "0,." followed by up to six zeros).
struct OptionFormats {
    QString amount;  // money amounts and balances
    QString qty;     // quantities, cartons, pieces, per-carton counts
    QString price;   // unit prices
    QString weight;  // gross and net weights
    QString volume;  // volumes
};

// Puts the option formats on the data module's numeric fields by kind; every other field keeps
// its design format.
void applyDisplayFormats(Tfrdm &dm, const OptionFormats &formats);

// Applies the options of the config row for the rest of the run: date separator ("-" only when
// the option is "-", else "."), short date format, the display formats, BarcodeFromCode and
// ImeName. Returns the background picture file named by the options (may be empty).
QString applyConfigOptions(Tfrdm &dm);

} // namespace mx
