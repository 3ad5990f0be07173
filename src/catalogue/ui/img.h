#pragma once
#include "picturefile.h"

namespace mx {

class Tfrdm;

// "图片": the floating picture of the catalogue's current sample (the list Aqkcsp).
class Tfrimg : public FloatingPicture {
    Q_OBJECT
public:
    Tfrimg(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
