#include "img.h"

#include "data/dm.h"

namespace mx {

Tfrimg::Tfrimg(Tfrdm &dm, QWidget *owner) : FloatingPicture(dm.Aqkcsp, owner, QStringLiteral("frimg")) {}

} // namespace mx
