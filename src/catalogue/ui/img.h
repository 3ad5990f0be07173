#pragma once
#include "picturefile.h"

namespace mx {

class Dataset;

// "图片": the floating picture of the current sample of a catalogue's rows.
class Tfrimg : public FloatingPicture {
    Q_OBJECT
public:
    Tfrimg(Dataset *rows, QWidget *owner);
};

} // namespace mx
