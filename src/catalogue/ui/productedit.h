#pragma once
#include "sampleeditor.h"

namespace mx {

class TFrprovider;

// The manufacturer's sample editor, on the samples tab's own rows of the manufacturer window that
// opened it, always for the manufacturer chosen in that window.
class Tfrproductedit : public SampleEditor {
    Q_OBJECT
public:
    // The manufacturer window has disabled itself; newRecord starts a new sample, else its samples
    // tab's current row (rowKey) is shown.
    Tfrproductedit(Tfrdm &dm, TFrprovider *providerWindow, bool newRecord, const QString &rowKey);
    Dataset *list() const override;

protected:
    void loadManufacturer() override;
    void startManufacturer() override;
    GroupTreeView *groupTree() const override;
    void refreshList() override;
    QWidget *windowToEnable() const override;

private:
    QPointer<TFrprovider> m_provider;
};

} // namespace mx
