#pragma once
#include "sampleeditor.h"

namespace mx {

// The catalogue's sample editor, on the rows of the catalogue that opened it (新增, 明细) or, to
// view, of its picture browser; it can start a new manufacturer and opens the FOB calculator.
class Tfrkcspdetail : public SampleEditor {
    Q_OBJECT
public:
    // The opener has disabled itself; newRecord starts a new sample, else the catalogue's current
    // row (rowKey) is shown; callerCode is the catalogue's own.
    Tfrkcspdetail(Tfrdm &dm, QWidget *opener, bool newRecord, const QString &rowKey, int callerCode = 0);
    Dataset *list() const override;
    // 保存, 添加, 新增 and 图片另存 off: the picture browser's view of a sample
    void viewOnly();

protected:
    void loadManufacturer() override;
    void startManufacturer() override;
    GroupTreeView *groupTree() const override;
    void refreshList() override;
    QWidget *windowToEnable() const override;
};

} // namespace mx
