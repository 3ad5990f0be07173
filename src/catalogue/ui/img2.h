#pragma once
#include "picturefile.h"

namespace mx {

// "图片": the floating picture of the current sample of its opener's sample list (the manufacturer's
// samples, a customer's samples, or the sample editors' own row).
class Tfrimg2 : public FloatingPicture {
    Q_OBJECT
public:
    Tfrimg2(Dataset *openerList, QWidget *owner);
};

} // namespace mx
